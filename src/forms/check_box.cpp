/*
 * Maps a Qt check box's three states to 0, 1 and 2 and fires Click on every state change, by the
 * operator or by code, through stateChanged. Grayed needs tristate, which only SetValue turns on;
 * any other state turns it back off, so the operator toggles between checked and cleared only.
 */
#include "forms/check_box.h"

#include "automation/error.h"
#include "forms/control_widget.h"

#include <QCheckBox>

namespace corvimo::forms {

CheckBox::CheckBox(const ControlSite& site) : ToggleControl(site, ControlKind::CheckBox) {
  foreColor_ = kSysColorButtonText;
  auto* check = new detail::WholeAreaButton<QCheckBox>(this, ParentWidgetForNew());
  QObject::connect(check, &QCheckBox::stateChanged, [this, check](int state) {
    // The operator toggles between cleared and checked only; grayed is set
    // by code.
    if (state != Qt::PartiallyChecked) check->setTristate(false);
    Fire(Click);
  });
  SetWidget(check);
}

int CheckBox::Value() const {
  auto* check = qobject_cast<QCheckBox*>(Widget());
  if (check == nullptr) return kUnchecked;
  switch (check->checkState()) {
    case Qt::Checked:
      return kChecked;
    case Qt::PartiallyChecked:
      return kGrayed;
    default:
      return kUnchecked;
  }
}

void CheckBox::SetValue(int value) {
  if (value < kUnchecked || value > kGrayed) {
    automation::Raise(380, Name(), QStringLiteral("Invalid property value"));
  }
  auto* check = qobject_cast<QCheckBox*>(Widget());
  // An unchanged value returns here, so no Click fires; a changed one fires Click through the
  // stateChanged connection.
  if (check == nullptr || Value() == value) return;
  if (value == kGrayed) {
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
  } else {
    check->setCheckState(value == kChecked ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace corvimo::forms
