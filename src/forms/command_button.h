#pragma once

#include "forms/control.h"

#include <QString>

#include <functional>

// A push button. Its caption marks an access key with "&" ("&&" shows one
// "&") and may break into lines with CR LF. The default button is pressed by
// Enter, the cancel button by Esc; a form has at most one of each.
namespace corvimo::forms {

class CommandButton : public Control {
 public:
  explicit CommandButton(const ControlSite& site);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool isCancel);

  // Runs Click as a press of the button would, when the button is enabled.
  void PerformClick();
  // Shown and enabled, with its window: a press would reach it.
  bool CanBePressed() const;

  std::function<void()> Click;

 protected:
  bool CanTakeFocus() const override { return true; }
  void ApplyColors() override;
  void CopyFrom(const Control& other) override;
  void OnPressCompletedEarly() override { PerformClick(); }
  bool OnAccessKey() override;
  QString ShownText() const override;
  QString OwnAccessibleName() const override;

 private:
  friend class Form;
  void ShowAsDefault(bool isDefault);
  // A press by key (Enter on the default button, the access key) as a
  // click makes it: the focus moves to the button first, so that the box
  // being edited finishes its LostFocus work; then the button runs if it
  // can still be pressed.
  void PressAfterFocus();

  QString caption_;
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace corvimo::forms
