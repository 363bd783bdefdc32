/*
 * Implements the picture box as a QFrame surface that paints, inside its frame, the Picture and
 * then a lazily made transparent canvas that holds the drawing. Drawing goes through a
 * DeviceContext built on three callbacks: the canvas, a repaint request held back while Paint
 * runs, and the widget's font. dc_->End is called before the canvas is resized, cleared, read or
 * drawn to the screen. With a Paint handler set, each repaint clears the canvas and runs the
 * handler again. Border changes resize the canvas and re-place the children, whose origin is
 * inside the frame.
 */
#include "forms/picture_box.h"

#include "forms/control_widget.h"
#include "forms/device_context_impl.h"
#include "forms/form.h"

#include <QFrame>
#include <QPainter>

namespace corvimo::forms {

class PictureBox::Surface : public detail::ControlWidget<QFrame> {
 public:
  Surface(PictureBox* owner, QWidget* parent) : detail::ControlWidget<QFrame>(owner, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The frame is drawn first, then PaintSurface paints inside contentsRect so nothing covers the
    // border.
    QFrame::paintEvent(event);
    if (owner_ == nullptr) return;
    QPainter painter(this);
    static_cast<PictureBox*>(owner_)->PaintSurface(painter, contentsRect());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Tested before the base handler runs; Click needs a left-button release inside the box.
    const bool inside = rect().contains(event->position().toPoint());
    detail::ControlWidget<QFrame>::mouseReleaseEvent(event);
    if (owner_ != nullptr && inside && event->button() == Qt::LeftButton) {
      auto* box = static_cast<PictureBox*>(owner_);
      box->Fire(box->Click);
    }
  }
};

PictureBox::PictureBox(const ControlSite& site) : Control(site, ControlKind::PictureBox) {
  // A picture box is opaque by default.
  backColorSet_ = true;
  dc_ = std::make_unique<detail::DeviceContext>(
      [this]() -> QImage& { return Canvas(); },
      [this] {
        // Held back while Paint runs, because the repaint under way already shows that drawing.
        if (!painting_ && Widget() != nullptr) Widget()->update();
      },
      [this] { return Widget() != nullptr ? Widget()->font() : QFont(); });
  auto* surface = new Surface(this, ParentWidgetForNew());
  SetWidget(surface);
  // Gives the box the sunken frame it starts with.
  SetBorderStyle(Border::FixedSingle);
}

PictureBox::~PictureBox() { dc_->End(); }

int PictureBox::FramePixels() const {
  auto* frame = qobject_cast<QFrame*>(Widget());
  return frame != nullptr ? frame->frameWidth() : 0;
}

void PictureBox::SetBorderStyle(Border border) {
  border_ = border;
  if (auto* frame = qobject_cast<QFrame*>(Widget())) {
    if (border == Border::FixedSingle) {
      frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      // A Panel frame of line width 2 makes frameWidth 2 pixels, which sets the inner area and the
      // child origin.
      frame->setLineWidth(2);
    } else {
      frame->setFrameStyle(QFrame::NoFrame);
    }
  }
  // The inner area changed, so a kept drawing is resized.
  FitCanvas();
  // Children are placed inside the border.
  for (Control* control : form_.Controls()) {
    if (control->Container() == this)
      control->Move(control->Left(), control->Top(), control->Width(), control->Height());
  }
}

QPoint PictureBox::ChildOrigin() const { return {FramePixels(), FramePixels()}; }

// Width less the frame on both sides, never negative: 1500 twips with a 2-pixel frame at 15 twips
// per pixel gives 1500 - 60 = 1440.
int PictureBox::ScaleWidth() const { return std::max(0, Width() - 2 * PixelsToTwipsX(FramePixels())); }
int PictureBox::ScaleHeight() const { return std::max(0, Height() - 2 * PixelsToTwipsY(FramePixels())); }

void PictureBox::ApplyGeometry() {
  Control::ApplyGeometry();
  FitCanvas();
}

QSize PictureBox::InnerSize() const {
  QWidget* widget = Widget();
  // At least one by one, so a collapsed box still gets a usable image; an empty size when there is
  // no widget.
  return widget != nullptr ? widget->contentsRect().size().expandedTo(QSize(1, 1)) : QSize();
}

QImage& PictureBox::Canvas() {
  // Most picture boxes are panels that hold controls or show a Picture; an
  // image the size of the box, kept for each, would cost memory for nothing.
  // It comes into being with the first drawing.
  if (canvas_.isNull() && Widget() != nullptr) {
    canvas_ = QImage(InnerSize(), QImage::Format_ARGB32_Premultiplied);
    // Transparent, so the background and Picture show where nothing is drawn.
    canvas_.fill(Qt::transparent);
  }
  return canvas_;
}

void PictureBox::FitCanvas() {
  if (canvas_.isNull() || dc_ == nullptr || Widget() == nullptr) return;
  const QSize size = InnerSize();
  // Same size: the drawing stays as it is.
  if (canvas_.size() == size) return;
  // Any painting on the old image must end before it is replaced.
  dc_->End();
  QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter copy(&canvas);
  // Old pixels keep their place: shrinking crops the right and bottom, growing adds a transparent
  // area.
  copy.drawImage(0, 0, canvas_);
  copy.end();
  canvas_ = canvas;
}

void PictureBox::SetPicture(const QImage& picture) {
  picture_ = picture;
  Refresh();
}

void PictureBox::Cls() {
  dc_->End();
  if (!canvas_.isNull()) canvas_.fill(Qt::transparent);
  Refresh();
}

void PictureBox::PaintPicture(const QImage& image, int left, int top, int width, int height) {
  QPainter& painter = dc_->Painter();
  // With the painter not active, nothing is drawn.
  if (!painter.isActive()) return;
  // A negative size keeps the image's own pixel size; place and given sizes go from twips to
  // pixels.
  const int w = width < 0 ? image.width() : TwipsToPixelsX(width);
  const int h = height < 0 ? image.height() : TwipsToPixelsY(height);
  painter.drawImage(QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), w, h), image);
  // Inside Paint the repaint under way shows it; elsewhere a repaint is asked for.
  if (!painting_) Refresh();
}

corvimo_dc* PictureBox::hDC() { return dc_->Handle(); }

QImage PictureBox::Drawing() {
  dc_->End();
  // The kept drawing, or the null image when there is no widget.
  if (!canvas_.isNull() || Widget() == nullptr) return canvas_;
  // Nothing drawn yet: an empty drawing, which the box need not keep.
  QImage empty(InnerSize(), QImage::Format_ARGB32_Premultiplied);
  empty.fill(Qt::transparent);
  return empty;
}

void PictureBox::PaintSurface(QPainter& painter, const QRect& inner) {
  painter.setClipRect(inner);
  if (!picture_.isNull()) painter.drawImage(inner.topLeft(), picture_);
  if (Paint && EventsEnabled()) {
    // Drawn afresh on every repaint, as a box without a kept drawing is.
    dc_->End();
    if (!canvas_.isNull()) canvas_.fill(Qt::transparent);
    painting_ = true;
    // The handler may destroy the box; the weak pointer shows whether this object still lives
    // before any member is touched.
    std::weak_ptr<int> life = Life();
    Fire(Paint);
    if (life.expired()) return;
    // Reset only when the box has survived the handler.
    painting_ = false;
  }
  dc_->End();
  // The drawing sits over the Picture.
  if (!canvas_.isNull()) painter.drawImage(inner.topLeft(), canvas_);
}

void PictureBox::ApplyColors() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  // The background is set in every colour group so it doesn't change when the window is inactive
  // or the box disabled; the text colour only in the active group.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, ToQColor(backColor_));
  }
  palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(foreColor_));
  widget->setPalette(palette);
  // Makes Qt fill the background from the Window colour.
  widget->setAutoFillBackground(true);
}

void PictureBox::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& model = static_cast<const PictureBox&>(other);
  picture_ = model.picture_;
  // SetBorderStyle also refits the canvas and re-places the children.
  SetBorderStyle(model.border_);
}

}  // namespace corvimo::forms
