#pragma once

#include "forms/control.h"

#include <QString>

#include <functional>

// A check box with the value 0 (cleared), 1 (checked) or 2 (grayed). Click
// runs whenever the value changes, by the operator or by code.
namespace corvimo::forms {

inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGrayed = 2;

class CheckBox : public Control {
 public:
  explicit CheckBox(const ControlSite& site);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int Value() const;
  // Raises 380 for a value other than 0, 1 or 2.
  void SetValue(int value);

  std::function<void()> Click;

 protected:
  bool CanTakeFocus() const override { return true; }
  void CopyFrom(const Control& other) override;

 private:
  QString caption_;
};

}  // namespace corvimo::forms
