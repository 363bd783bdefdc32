#pragma once

#include "forms/control.h"
#include "forms/device_context.h"

#include <QImage>

#include <functional>
#include <memory>

// A picture box: a panel that holds other controls, shows a picture and keeps
// what is drawn on it. It shows, from the back: its background colour, its
// Picture at the top left, and the drawing (PaintPicture, and whatever a
// library paints through hDC()). Cls erases the drawing. When a Paint handler
// is set, every repaint erases the drawing and runs Paint to draw it again.
// A picture box can be moved into another container (SetContainer).
namespace corvimo::forms {

namespace detail {
class DeviceContext;
}

class PictureBox : public Control {
 public:
  explicit PictureBox(const ControlSite& site);
  ~PictureBox() override;

  Border BorderStyle() const { return border_; }
  void SetBorderStyle(Border border);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);

  // The inner area, inside the border, in twips.
  int ScaleWidth() const;
  int ScaleHeight() const;

  void Cls();
  // Draws an image onto the drawing (its transparent parts stay clear);
  // place and size in twips, a size of -1 keeps the image's own.
  void PaintPicture(const QImage& image, int left, int top, int width = -1, int height = -1);
  // The device context of the drawing, for a graphics library written in
  // C; valid while the picture box exists.
  corvimo_dc* hDC();
  // What has been drawn so far (without background and Picture).
  QImage Drawing();
  // The memory the kept drawing takes, in bytes: none until something draws
  // on the box, so a panel that only holds controls costs no image.
  qsizetype DrawingBytes() const { return canvas_.sizeInBytes(); }

  std::function<void()> Paint;
  std::function<void()> Click;

 protected:
  bool CanTakeFocus() const override { return true; }
  QWidget* ChildHost() const override { return Widget(); }
  QPoint ChildOrigin() const override;
  void ApplyGeometry() override;
  void ApplyColors() override;
  void CopyFrom(const Control& other) override;

 private:
  class Surface;
  void PaintSurface(QPainter& painter, const QRect& inner);
  // The inner area in pixels, at least one by one.
  QSize InnerSize() const;
  // The kept drawing, made (transparent, the inner size) on first use.
  QImage& Canvas();
  // Gives a kept drawing the box's new size, its pixels where they were.
  void FitCanvas();
  int FramePixels() const;

  Border border_ = Border::FixedSingle;
  QImage picture_;
  // What has been drawn; null until the first drawing call.
  QImage canvas_;
  bool painting_ = false;
  std::unique_ptr<detail::DeviceContext> dc_;
};

}  // namespace corvimo::forms
