/*
 * Draws a Line control with a mouse-transparent child widget that covers the line's bounding box,
 * padded by the pen width. The ends are kept in twips of the container; SetEnds and Move change
 * them. ApplyGeometry converts the ends to pixels, sizes the Stroke widget and gives it the ends
 * relative to its own top-left. paintEvent then draws between those ends with a flat-capped pen in
 * the line's colour and width.
 */
#include "forms/line.h"

#include "forms/control_widget.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace corvimo::forms {

// Paints the line; lets every mouse event through to what lies below.
class Line::Stroke : public QWidget, public detail::WidgetLink {
 public:
  Stroke(Line* line, QWidget* parent) : QWidget(parent), detail::WidgetLink(line) {
    // Mouse events pass to whatever lies under the box, which is larger than the stroke itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  // Ends in the widget's own pixel coordinates, set by ApplyGeometry.
  QPoint start;
  QPoint end;

 protected:
  void paintEvent(QPaintEvent*) override {
    // With no owner the widget paints nothing.
    if (owner_ == nullptr) return;
    const auto* line = static_cast<const Line*>(owner_);
    QPainter painter(this);
    painter.setPen(QPen(ToQColor(line->borderColor_), line->borderWidth_, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(start, end);
  }
};

Line::Line(const ControlSite& site) : Control(site, ControlKind::Line) {
  SetWidget(new Stroke(this, ParentWidgetForNew()));
}

void Line::SetEnds(int x1, int y1, int x2, int y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  ApplyGeometry();
}

void Line::Move(int left, int top, int width, int height) {
  // Shifts both ends so the box's top-left lands at left, top, then places the second end from the
  // first by width and height in the old directions. A line from (100,500) to (400,200) moved to
  // 0,0,600,300 becomes (0,300) to (600,0).
  const int dx = left - std::min(x1_, x2_);
  const int dy = top - std::min(y1_, y2_);
  const bool rightward = x2_ >= x1_;
  const bool downward = y2_ >= y1_;
  x1_ += dx;
  y1_ += dy;
  x2_ = x1_ + (rightward ? width : -width);
  y2_ = y1_ + (downward ? height : -height);
  // The base control gets the normalized box of the new ends.
  Control::Move(std::min(x1_, x2_), std::min(y1_, y2_), std::abs(x2_ - x1_), std::abs(y2_ - y1_));
}

void Line::ApplyGeometry() {
  auto* stroke = dynamic_cast<Stroke*>(Widget());
  if (stroke == nullptr) return;
  const QPoint origin = PixelOriginInParent();
  const QPoint a(TwipsToPixelsX(x1_), TwipsToPixelsY(y1_));
  const QPoint b(TwipsToPixelsX(x2_), TwipsToPixelsY(y2_));
  // Padding by the pen width on each side keeps a wide or diagonal stroke from being clipped at
  // the widget edge.
  const int pad = borderWidth_;
  const QRect box = QRect(a, b).normalized().adjusted(-pad, -pad, pad, pad);
  stroke->setGeometry(box.translated(origin));
  // Relative to the padded box's top-left, which becomes the widget's origin.
  stroke->start = a - box.topLeft();
  stroke->end = b - box.topLeft();
  stroke->update();
}

void Line::SetBorderColor(OleColor color) {
  borderColor_ = color;
  if (Widget() != nullptr) Widget()->update();
}

void Line::SetBorderWidth(int width) {
  // Widths below 1 become 1.
  borderWidth_ = std::max(1, width);
  ApplyGeometry();
}

void Line::ApplyColors() {
  // The colour is read at paint time, so a repaint is enough.
  if (Widget() != nullptr) Widget()->update();
}

void Line::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& model = static_cast<const Line&>(other);
  borderColor_ = model.borderColor_;
  borderWidth_ = model.borderWidth_;
  // SetEnds comes last so the geometry is applied with the copied width.
  SetEnds(model.x1_, model.y1_, model.x2_, model.y2_);
}

}  // namespace corvimo::forms
