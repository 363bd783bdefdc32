/*
 * Implements a drawing surface for C callers on top of a QPainter that draws onto an image
 * supplied by a callback. Each C entry in kOps checks its handle, maps it back to its
 * DeviceContext and forwards to a member, catching every exception. The pen, fill, text colour,
 * font and current point are kept in members; Painter() begins painting lazily and reapplies pen
 * and fill on each drawing call. Every drawing call reports a change afterwards, even when the
 * image is null and nothing was drawn.
 */
#include "forms/device_context_impl.h"

#include "forms/colors.h"

#include <QFontMetrics>

namespace corvimo::forms::detail {
namespace {

// Only the low three bytes reach ToQColor; the top byte of the value is masked off.
QColor Color(corvimo_color color) { return ToQColor(static_cast<OleColor>(color & 0x00FFFFFFu)); }

QString Utf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

// Windows-style rectangle: the right and bottom edges lie outside.
QRect Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // For example, (10, 20, 30, 25) gives a rectangle from (10,20) to (29,24), 20 wide and 5 high;
  // normalized() makes reversed edges give a positive size.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
}

// No exception may leave a drawing call into C code.
template <class F>
void Guard(corvimo_dc* dc, F&& draw) {
  // A null handle does nothing, so the size queries below leave their default QSize, whose width
  // and height are -1.
  if (dc == nullptr) return;
  try {
    draw(*DeviceContext::From(dc));
  } catch (...) {
  }
}

// Positional aggregate initialisation: after the leading struct size, the lambdas must stay in the
// order of the corvimo_dc_ops fields.
const corvimo_dc_ops kOps = {
    sizeof(corvimo_dc_ops),
    [](corvimo_dc* dc, int32_t* width, int32_t* height) {
      QSize size;
      Guard(dc, [&](DeviceContext& c) { size = c.Size(); });
      if (width != nullptr) *width = size.width();
      if (height != nullptr) *height = size.height();
    },
    [](corvimo_dc* dc, corvimo_color color, int32_t width) {
      Guard(dc, [&](DeviceContext& c) { c.SetPen(Color(color), width); });
    },
    [](corvimo_dc* dc, corvimo_color color) {
      Guard(dc, [&](DeviceContext& c) { c.SetFill(Color(color)); });
    },
    [](corvimo_dc* dc) { Guard(dc, [](DeviceContext& c) { c.SetNoFill(); }); },
    [](corvimo_dc* dc, corvimo_color color) {
      Guard(dc, [&](DeviceContext& c) { c.SetTextColor(Color(color)); });
    },
    [](corvimo_dc* dc, const char* face, int32_t pointSize, int32_t bold) {
      Guard(dc, [&](DeviceContext& c) { c.SetFont(Utf8(face), pointSize, bold != 0); });
    },
    [](corvimo_dc* dc, int32_t x, int32_t y) {
      Guard(dc, [&](DeviceContext& c) { c.MoveTo(QPoint(x, y)); });
    },
    [](corvimo_dc* dc, int32_t x, int32_t y) {
      Guard(dc, [&](DeviceContext& c) { c.LineTo(QPoint(x, y)); });
    },
    [](corvimo_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
      Guard(dc, [&](DeviceContext& c) { c.Ellipse(Box(left, top, right, bottom)); });
    },
    [](corvimo_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
      Guard(dc, [&](DeviceContext& c) { c.Rectangle(Box(left, top, right, bottom)); });
    },
    [](corvimo_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, corvimo_color color) {
      Guard(dc, [&](DeviceContext& c) { c.FillRect(Box(left, top, right, bottom), Color(color)); });
    },
    [](corvimo_dc* dc, int32_t x, int32_t y, corvimo_color color) {
      Guard(dc, [&](DeviceContext& c) { c.SetPixel(QPoint(x, y), Color(color)); });
    },
    [](corvimo_dc* dc, int32_t x, int32_t y, const char* text) {
      Guard(dc, [&](DeviceContext& c) { c.TextOut(QPoint(x, y), Utf8(text)); });
    },
    [](corvimo_dc* dc, const char* text, int32_t* width, int32_t* height) {
      QSize size;
      Guard(dc, [&](DeviceContext& c) { size = c.TextExtent(Utf8(text)); });
      if (width != nullptr) *width = size.width();
      if (height != nullptr) *height = size.height();
    },
    [](corvimo_dc* dc) { Guard(dc, [](DeviceContext& c) { c.Clear(); }); },
};

}  // namespace

// The handle's ops point at kOps and its self pointer at this object, which is why copying is
// deleted. The pen starts black and 1 wide.
DeviceContext::DeviceContext(std::function<QImage&()> target, std::function<void()> changed,
                             std::function<QFont()> baseFont)
    : handle_{{&kOps}, this},
      target_(std::move(target)),
      changed_(std::move(changed)),
      baseFont_(std::move(baseFont)),
      pen_(Qt::black, 1) {}

DeviceContext::~DeviceContext() { End(); }

// Valid only for handles made by Handle(): base is the first member of HandleBlock, so its address
// is the block's.
DeviceContext* DeviceContext::From(corvimo_dc* dc) { return reinterpret_cast<HandleBlock*>(dc)->self; }

const corvimo_dc_ops& DeviceContext::Ops() { return kOps; }

QPainter& DeviceContext::Painter() {
  // A null image leaves the painter inactive; callers check isActive() and skip drawing.
  if (!painter_.isActive()) {
    QImage& image = target_();
    if (!image.isNull()) painter_.begin(&image);
  }
  // Pen and fill are set on every call, so changes made after begin() take effect on the next
  // drawing.
  painter_.setPen(pen_);
  painter_.setBrush(brush_);
  return painter_;
}

void DeviceContext::End() {
  if (painter_.isActive()) painter_.end();
}

QSize DeviceContext::Size() { return target_().size(); }

// A width of 0 or below becomes 1.
void DeviceContext::SetPen(QColor color, int width) { pen_ = QPen(color, std::max(1, width)); }
void DeviceContext::SetFill(QColor color) { brush_ = QBrush(color); }
void DeviceContext::SetNoFill() { brush_ = Qt::NoBrush; }

void DeviceContext::SetFont(const QString& face, int pointSize, bool bold) {
  fontFace_ = face;
  fontPoints_ = pointSize;
  fontBold_ = bold;
}

QFont DeviceContext::CurrentFont() {
  // Built from the base font each time, so a change there applies at once; an empty face or a size
  // of 0 or less keeps the base font's value, while bold always overrides.
  QFont font = baseFont_();
  if (!fontFace_.isEmpty()) font.setFamily(fontFace_);
  if (fontPoints_ > 0) font.setPointSize(fontPoints_);
  font.setBold(fontBold_);
  return font;
}

void DeviceContext::LineTo(QPoint point) {
  QPainter& painter = Painter();
  if (painter.isActive()) painter.drawLine(current_, point);
  // The current point moves even when nothing could be drawn.
  current_ = point;
  Changed();
}

void DeviceContext::Ellipse(const QRect& box) {
  QPainter& painter = Painter();
  if (painter.isActive()) painter.drawEllipse(box);
  Changed();
}

void DeviceContext::Rectangle(const QRect& box) {
  QPainter& painter = Painter();
  if (painter.isActive()) painter.drawRect(box);
  Changed();
}

void DeviceContext::FillRect(const QRect& box, QColor color) {
  QPainter& painter = Painter();
  if (painter.isActive()) painter.fillRect(box, color);
  Changed();
}

void DeviceContext::SetPixel(QPoint point, QColor color) {
  QPainter& painter = Painter();
  if (painter.isActive()) {
    // A pixel uses its own colour with a 1-wide pen, then the drawing pen is restored.
    painter.setPen(QPen(color, 1));
    painter.drawPoint(point);
    painter.setPen(pen_);
  }
  Changed();
}

void DeviceContext::TextOut(QPoint point, const QString& text) {
  QPainter& painter = Painter();
  if (painter.isActive()) {
    painter.setFont(CurrentFont());
    painter.setPen(textColor_);
    const QFontMetrics metrics(painter.font());
    // The point given is the top of the text, while drawText takes the baseline: with an ascent of
    // 11, (5,0) draws at baseline (5,11).
    painter.drawText(point + QPoint(0, metrics.ascent()), text);
    painter.setPen(pen_);
  }
  Changed();
}

QSize DeviceContext::TextExtent(const QString& text) {
  // Measured without a painter, so this works on a null image too.
  const QFontMetrics metrics(CurrentFont());
  return {metrics.horizontalAdvance(text), metrics.height()};
}

void DeviceContext::Clear() {
  // Painting ends before the image is filled directly; the next drawing call begins again.
  End();
  target_().fill(Qt::transparent);
  Changed();
}

}  // namespace corvimo::forms::detail
