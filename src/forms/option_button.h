#pragma once

#include "forms/toggle_control.h"

// An option button. The option buttons of one container (the form, a frame
// or a picture box) form a group: selecting one clears the others. Click runs
// when the button becomes selected, by the operator or by code.
namespace corvimo::forms {

class OptionButton : public ToggleControl {
 public:
  explicit OptionButton(const ControlSite& site);

  bool Value() const;
  void SetValue(bool selected);
};

}  // namespace corvimo::forms
