/*
 * Wraps a vertical QScrollBar and turns its signals into Change and Scroll. A value change while
 * the thumb is held runs Scroll; any other change runs Change and records the value in
 * lastChangeValue_. Releasing the thumb runs Change only when the value differs from that record.
 */
#include "forms/vscroll_bar.h"

#include "automation/error.h"
#include "forms/control_widget.h"

#include <QScrollBar>

namespace corvimo::forms {
namespace {
using BarWidget = detail::ControlWidget<QScrollBar>;
QScrollBar* Bar(QWidget* widget) { return qobject_cast<QScrollBar*>(widget); }
}  // namespace

VScrollBar::VScrollBar(const ControlSite& site) : Control(site, ControlKind::VScrollBar) {
  auto* bar = new BarWidget(this, Qt::Vertical, ParentWidgetForNew());
  // Default range 0 to 32767, with steps of 1.
  bar->setRange(0, 32767);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  QObject::connect(bar, &QScrollBar::valueChanged, [this, bar](int value) {
    if (bar->isSliderDown()) {
      Fire(Scroll);
      return;
    }
    lastChangeValue_ = value;
    Fire(Change);
  });
  QObject::connect(bar, &QScrollBar::sliderReleased, [this, bar] {
    // Example: dragging from 10 to 20 runs Scroll at each step, then one Change on release, since
    // 20 differs from 10.
    if (bar->value() == lastChangeValue_) return;
    lastChangeValue_ = bar->value();
    Fire(Change);
  });
  SetWidget(bar);
}

int VScrollBar::Min() const { return Bar(Widget())->minimum(); }
int VScrollBar::Max() const { return Bar(Widget())->maximum(); }
int VScrollBar::Value() const { return Bar(Widget())->value(); }
int VScrollBar::SmallChange() const { return Bar(Widget())->singleStep(); }
int VScrollBar::LargeChange() const { return Bar(Widget())->pageStep(); }

void VScrollBar::SetMin(int min) { Bar(Widget())->setMinimum(min); }
// A maximum below the value moves the value down, which is a Change.
void VScrollBar::SetMax(int max) { Bar(Widget())->setMaximum(max); }

void VScrollBar::SetValue(int value) {
  if (value < Min() || value > Max())
    automation::Raise(380, Name(), QStringLiteral("Invalid property value"));
  Bar(Widget())->setValue(value);
}

// Steps below 1 become 1.
void VScrollBar::SetSmallChange(int change) { Bar(Widget())->setSingleStep(std::max(1, change)); }
void VScrollBar::SetLargeChange(int change) { Bar(Widget())->setPageStep(std::max(1, change)); }

void VScrollBar::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& model = static_cast<const VScrollBar&>(other);
  // Signals are blocked, so copying runs neither Change nor Scroll; lastChangeValue_ is synced by
  // hand below.
  const QSignalBlocker block(Widget());
  Bar(Widget())->setRange(model.Min(), model.Max());
  Bar(Widget())->setSingleStep(model.SmallChange());
  Bar(Widget())->setPageStep(model.LargeChange());
  Bar(Widget())->setValue(model.Value());
  lastChangeValue_ = model.Value();
}

}  // namespace corvimo::forms
