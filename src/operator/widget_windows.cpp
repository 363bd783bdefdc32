/*
 * Works the agent's windows from inside its own process, as a WindowAccess back end. Every lookup
 * starts from ActiveForm() and checks the form's name and visibility, and actions go to the
 * controls' widgets as clicks and key presses. The wizard and the form a step selected are kept as
 * raw form pointers beside QPointer guards on their widgets, and each read first drops a pointer
 * whose widget is gone. Clicks on a script's controls are put off to a zero-delay timer so a modal
 * window they open does not hold the step, while keypad and keyboard keys are clicked at once.
 */
#include "operator/widget_windows.h"

#include <QTimer>

#include "forms/event_loop.h"
#include "forms/text_box.h"
#include "operator/operator_input.h"
#include "operator/window_actions.h"

namespace corvimo::scripted {

namespace {

// The active window when it is the visible window of that name.
forms::Form* ActiveNamed(const QString& name) {
  forms::Form* form = ActiveForm();
  return form != nullptr && form->Name() == name && form->Visible() ? form : nullptr;
}

Qt::Key QtKey(OperatorKey key) {
  switch (key) {
    case OperatorKey::Tab:
      return Qt::Key_Tab;
    case OperatorKey::Return:
      return Qt::Key_Return;
    case OperatorKey::Escape:
      return Qt::Key_Escape;
    case OperatorKey::Space:
      return Qt::Key_Space;
    case OperatorKey::Backspace:
      return Qt::Key_Backspace;
  }
  // Reached only for a value that is none of the enumerators.
  return Qt::Key_unknown;
}

}  // namespace

forms::Form* WidgetWindows::Wizard() {
  forms::Form* active = ActiveForm();
  // The wizard is remembered while it is active, so it is still found while a message box or
  // another form is above it.
  if (active != nullptr && active->Name() == kWizardForm) {
    wizard_ = active;
    wizardWidget_ = active->Widget();
  }
  // Once the wizard's widget is destroyed, the remembered form is dropped and null is returned.
  if (wizardWidget_.isNull()) wizard_ = nullptr;
  return wizard_;
}

// Returns the form a step selected while its widget lives, otherwise the active form, and with no
// form active the remembered wizard.
forms::Form* WidgetWindows::Current() {
  if (currentWidget_.isNull()) current_ = nullptr;
  if (current_ != nullptr) return current_;
  forms::Form* active = ActiveForm();
  return active != nullptr ? active : Wizard();
}

void WidgetWindows::SetCurrent(forms::Form* form) {
  current_ = form;
  currentWidget_ = form != nullptr ? form->Widget() : nullptr;
}

bool WidgetWindows::PageReady(int page) {
  forms::Form* form = Wizard();
  if (form == nullptr || !forms::ModalForms().empty() || !form->Visible() || !form->Enabled() ||
      form->MousePointer() != forms::PointerShape::Default || VisiblePanel(*form) != page ||
      !Usable(form->FindControl(QStringLiteral("cmdCancel")))) {
    return false;
  }
  // The wizard of a ready page becomes the form that later click and text steps act on.
  SetCurrent(form);
  return true;
}

bool WidgetWindows::WindowActive(const QString& formName, bool select) {
  forms::Form* form = ActiveNamed(formName);
  if (form == nullptr) return false;
  // Only with select is the form made current for the steps after it.
  if (select) SetCurrent(form);
  return true;
}

QString WidgetWindows::SelectedWindow() {
  if (currentWidget_.isNull()) current_ = nullptr;
  return current_ != nullptr ? current_->Name() : QString();
}

QString WidgetWindows::DescribeActiveWindow() {
  forms::Form* form = ActiveForm();
  if (form == nullptr) return QStringLiteral("none");
  QString window = form->Name();
  if (form->Name() == kWizardForm) window += QStringLiteral(", page %1").arg(VisiblePanel(*form));
  return window;
}

std::optional<MessageBoxSeen> WidgetWindows::ActiveMessageBox() {
  forms::Form* box = ActiveNamed(kMessageBoxForm);
  if (box == nullptr) return std::nullopt;
  // The id is the form object's address in hex, so two boxes alive at once are told apart even
  // when their text matches.
  return MessageBoxSeen{QString::number(reinterpret_cast<quintptr>(box), 16), DescribeMessageBox(*box)};
}

forms::Control* WidgetWindows::Find(forms::Form& form, const ControlRef& control) const {
  forms::Control* found = form.FindControl(control.name, control.index);
  return Usable(found) ? found : nullptr;
}

bool WidgetWindows::Click(const ControlRef& control, const QString& formName) {
  // With no form name the click goes to the selected form, and a named form must be the active
  // one.
  forms::Form* form = formName.isEmpty() ? Current() : ActiveNamed(formName);
  if (form == nullptr) return false;
  forms::Control* found = Find(*form, control);
  if (found == nullptr) return false;
  // True means the control was found; the click itself comes later.
  ClickLater(found);
  return true;
}

void WidgetWindows::ClickLater(forms::Control* control) {
  // From a timer of its own: the click may not return before a modal
  // window it opens is closed again by a later step.
  QPointer<QWidget> widget = control->Widget();
  // The control pointer is used only while its guarded widget still exists.
  QTimer::singleShot(0, this, [control, widget] {
    if (!widget.isNull()) scripted::Click(control);
  });
}

bool WidgetWindows::Fill(FillKind kind, const ControlRef& control, const QString& text) {
  forms::Form* form = Current();
  if (form == nullptr) return false;
  forms::Control* found = Find(*form, control);
  if (found == nullptr) return false;
  if (kind == FillKind::Enter) return Enter(found, text);
  if (kind == FillKind::Replace) {
    // Erased the way an operator does it: to the end, then backspace.
    found->SetFocus();
    // Keys go to the widget's focus proxy when it has one, otherwise to the widget itself.
    QWidget* box = found->Widget()->focusProxy() != nullptr ? found->Widget()->focusProxy() : found->Widget();
    input::KeyClick(box, Qt::Key_End);
    // Backspace is pressed 24 times after End, so at most 24 characters are erased.
    for (int i = 0; i < 24; ++i) input::KeyClick(box, Qt::Key_Backspace);
  }
  return Type(found, text);
}

bool WidgetWindows::PressKey(OperatorKey key) { return scripted::PressKey(QtKey(key)); }

// Clicked at once, not put off. False when the keypad is not active or the click fails.
bool WidgetWindows::ClickKeypadKey(const QString& name) {
  forms::Form* keypad = ActiveNamed(kKeypadForm);
  return keypad != nullptr && scripted::Click(keypad->FindControl(name));
}

QStringList WidgetWindows::KeyboardTags() {
  QStringList tags;
  forms::Form* keyboard = ActiveNamed(kKeyboardForm);
  if (keyboard == nullptr) return tags;
  // Indices are walked from 0 until FindControl finds none, so keys past a missing index are not
  // seen, and unusable keys are skipped.
  for (int i = 0;; ++i) {
    forms::Control* key = keyboard->FindControl(QStringLiteral("cmdKey"), i);
    if (key == nullptr) break;
    if (Usable(key)) tags << key->Tag();
  }
  return tags;
}

bool WidgetWindows::ClickKeyboardKey(const QString& tag) {
  forms::Form* keyboard = ActiveNamed(kKeyboardForm);
  if (keyboard == nullptr) return false;
  for (int i = 0;; ++i) {
    forms::Control* key = keyboard->FindControl(QStringLiteral("cmdKey"), i);
    if (key == nullptr) return false;
    if (Usable(key) && key->Tag() == tag) return scripted::Click(key);
  }
}

// Zero when the keyboard is not active or txtValue is missing or not a text box, so no DELETE is
// pressed.
int WidgetWindows::KeyboardTextLength() {
  forms::Form* keyboard = ActiveNamed(kKeyboardForm);
  if (keyboard == nullptr) return 0;
  auto* value = dynamic_cast<forms::TextBox*>(keyboard->FindControl(QStringLiteral("txtValue")));
  return value != nullptr ? static_cast<int>(value->Text().size()) : 0;
}

}  // namespace corvimo::scripted
