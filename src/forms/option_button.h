#pragma once

#include "forms/control.h"

#include <QString>

#include <functional>

// An option button. The option buttons of one container (the form, a frame
// or a picture box) form a group: selecting one clears the others. Click runs
// when the button becomes selected, by the operator or by code.
namespace corvimo::forms {

class OptionButton : public Control {
 public:
  explicit OptionButton(const ControlSite& site);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Value() const;
  void SetValue(bool selected);

  std::function<void()> Click;

 protected:
  bool CanTakeFocus() const override { return true; }
  void CopyFrom(const Control& other) override;

 private:
  QString caption_;
};

}  // namespace corvimo::forms
