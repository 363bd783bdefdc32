#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "forms/control.h"
#include "forms/form.h"
#include "operator/window_access.h"

// The scripted operator inside the agent's own process: windows found by
// their form names, controls by name and index, worked through the real
// widgets (window_actions.h).
namespace corvimo::scripted {

class WidgetWindows : public QObject, public WindowAccess {
 public:
  WidgetWindows() = default;

  bool PageReady(int page) override;
  bool WindowActive(const QString& formName, bool select) override;
  QString SelectedWindow() override;
  QString DescribeActiveWindow() override;
  std::optional<MessageBoxSeen> ActiveMessageBox() override;
  bool Click(const ControlRef& control, const QString& formName) override;
  bool Fill(FillKind kind, const ControlRef& control, const QString& text) override;
  bool PressKey(OperatorKey key) override;
  bool ClickKeypadKey(const QString& name) override;
  QStringList KeyboardTags() override;
  bool ClickKeyboardKey(const QString& tag) override;
  int KeyboardTextLength() override;

  // The wizard as last seen active, and the window the steps act on: for a
  // test's own work on the forms.
  forms::Form* Wizard();
  forms::Form* Current();

 private:
  void SetCurrent(forms::Form* form);
  forms::Control* Find(forms::Form& form, const ControlRef& control) const;
  // Clicks the control once the current step has returned.
  void ClickLater(forms::Control* control);

  // The wizard as last seen active (a message box that closes need not give
  // the activation back on every platform) and the window the steps act on.
  forms::Form* wizard_ = nullptr;
  QPointer<QWidget> wizardWidget_;
  forms::Form* current_ = nullptr;
  QPointer<QWidget> currentWidget_;
};

}  // namespace corvimo::scripted
