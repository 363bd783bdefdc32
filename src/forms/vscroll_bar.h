#pragma once

#include "forms/control.h"

#include <functional>

// A vertical scroll bar. Change runs when the value changes, by code, by the
// arrows and the track, or when the operator lets go of the thumb; Scroll
// runs while the thumb is dragged.
namespace corvimo::forms {

class VScrollBar : public Control {
 public:
  explicit VScrollBar(const ControlSite& site);

  int Min() const;
  void SetMin(int min);
  int Max() const;
  void SetMax(int max);
  int Value() const;
  // Raises 380 for a value outside Min .. Max.
  void SetValue(int value);
  int SmallChange() const;
  void SetSmallChange(int change);
  int LargeChange() const;
  void SetLargeChange(int change);

  std::function<void()> Change;
  std::function<void()> Scroll;

 protected:
  bool HasFont() const override { return false; }
  bool CanTakeFocus() const override { return true; }
  bool WheelChangesValue() const override { return true; }
  void CopyFrom(const Control& other) override;

 private:
  int lastChangeValue_ = 0;
};

}  // namespace corvimo::forms
