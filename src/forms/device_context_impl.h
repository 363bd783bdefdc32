#pragma once

#include "forms/device_context.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>

#include <functional>

// The device context behind a corvimo_dc handle: a QPainter on an image,
// begun at the first drawing call and ended whenever the image is shown or
// resized.
namespace corvimo::forms::detail {

class DeviceContext {
 public:
  // target: the image to draw on; changed: called after each drawing call;
  // baseFont: the font text starts with.
  DeviceContext(std::function<QImage&()> target, std::function<void()> changed,
                std::function<QFont()> baseFont);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  corvimo_dc* Handle() { return &handle_.base; }
  // The painter on the target, begun with the current pen, fill and font.
  QPainter& Painter();
  // Ends painting so that the image can be read, shown or replaced.
  void End();

  static DeviceContext* From(corvimo_dc* dc);
  static const corvimo_dc_ops& Ops();

  void SetPen(QColor color, int width);
  void SetFill(QColor color);
  void SetNoFill();
  void SetTextColor(QColor color) { textColor_ = color; }
  void SetFont(const QString& face, int pointSize, bool bold);
  void MoveTo(QPoint point) { current_ = point; }
  void LineTo(QPoint point);
  void Ellipse(const QRect& box);
  void Rectangle(const QRect& box);
  void FillRect(const QRect& box, QColor color);
  void SetPixel(QPoint point, QColor color);
  void TextOut(QPoint point, const QString& text);
  QSize TextExtent(const QString& text);
  void Clear();
  QSize Size();

 private:
  struct HandleBlock {
    corvimo_dc base;  // first, so a corvimo_dc* is the block's address
    DeviceContext* self;
  };
  void Changed() { changed_(); }
  QFont CurrentFont();

  HandleBlock handle_;
  std::function<QImage&()> target_;
  std::function<void()> changed_;
  std::function<QFont()> baseFont_;
  QPainter painter_;
  QPen pen_;
  QBrush brush_ = Qt::NoBrush;
  QColor textColor_ = Qt::black;
  QString fontFace_;
  int fontPoints_ = 0;
  bool fontBold_ = false;
  QPoint current_;
};

}  // namespace corvimo::forms::detail
