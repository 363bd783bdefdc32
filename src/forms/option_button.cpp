/*
 * Backs an option button with a QRadioButton whose auto-exclusivity groups it with the other radio
 * buttons of the same parent widget. Value reads the checked state; SetValue checks it, or clears
 * it without selecting another. Click fires from the toggled signal only when the button turns on.
 */
#include "forms/option_button.h"

#include "forms/control_widget.h"

#include <QRadioButton>

namespace corvimo::forms {

OptionButton::OptionButton(const ControlSite& site) : ToggleControl(site, ControlKind::OptionButton) {
  foreColor_ = kSysColorButtonText;
  auto* radio = new detail::WholeAreaButton<QRadioButton>(this, ParentWidgetForNew());
  radio->setAutoExclusive(true);
  QObject::connect(radio, &QRadioButton::toggled, [this](bool on) {
    if (on) Fire(Click);
  });
  SetWidget(radio);
}

bool OptionButton::Value() const {
  auto* radio = qobject_cast<QRadioButton*>(Widget());
  return radio != nullptr && radio->isChecked();
}

void OptionButton::SetValue(bool selected) {
  auto* radio = qobject_cast<QRadioButton*>(Widget());
  // No change means no toggled signal and so no Click.
  if (radio == nullptr || radio->isChecked() == selected) return;
  if (selected) {
    radio->setChecked(true);
    return;
  }
  // A group may be left with no selection, as code has always been able to
  // leave it.
  radio->setAutoExclusive(false);
  radio->setChecked(false);
  radio->setAutoExclusive(true);
}

}  // namespace corvimo::forms
