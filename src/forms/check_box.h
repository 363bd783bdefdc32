#pragma once

#include "forms/toggle_control.h"

// A check box with the value 0 (cleared), 1 (checked) or 2 (grayed). Click
// runs whenever the value changes, by the operator or by code.
namespace corvimo::forms {

inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGrayed = 2;

class CheckBox : public ToggleControl {
 public:
  explicit CheckBox(const ControlSite& site);

  int Value() const;
  // Raises 380 for a value other than 0, 1 or 2.
  void SetValue(int value);
};

}  // namespace corvimo::forms
