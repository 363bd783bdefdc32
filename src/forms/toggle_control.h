#pragma once

#include "forms/control.h"

#include <QString>

#include <functional>

// What a check box and an option button have in common: a caption beside the
// box, the keyboard focus on a click, and Click when the value changes.
namespace corvimo::forms {

class ToggleControl : public Control {
 public:
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  std::function<void()> Click;

 protected:
  // The subclass installs a QAbstractButton as its widget.
  using Control::Control;

  bool CanTakeFocus() const override { return true; }
  void CopyFrom(const Control& other) override;
  // The access key clicks the control after the focus has moved to it.
  bool OnAccessKey() override;
  QString ShownText() const override;
  QString OwnAccessibleName() const override;

 private:
  QString caption_;
};

}  // namespace corvimo::forms
