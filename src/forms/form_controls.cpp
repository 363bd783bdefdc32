// The controls a form holds (added, found, contained, removed with what
// they hold) and its default and cancel buttons, which Enter and Esc press.
#include "forms/form.h"

#include "automation/error.h"
#include "forms/command_button.h"

#include <algorithm>

namespace corvimo::forms {

bool Form::HandleDialogKey(Control* focused, int qtKey) {
  if (!EventsEnabled()) return false;
  if (qtKey == Qt::Key_Escape) {
    CommandButton* button = cancelButton_;
    if (button == nullptr || !button->CanBePressed()) return false;
    button->PerformClick();
    return true;
  }
  if (focused != nullptr && focused->Kind() == ControlKind::CommandButton) {
    static_cast<CommandButton*>(focused)->PerformClick();
    return true;
  }
  CommandButton* button = defaultButton_;
  if (button == nullptr || !button->CanBePressed()) return false;
  // Enter presses the default button as a click would: the focus moves to
  // it first, so the box being edited finishes its LostFocus work before
  // the button runs.
  button->PressAfterFocus();
  return true;
}

void Form::SetDefaultButton(CommandButton* button, bool isDefault) {
  if (isDefault) {
    CommandButton* previous = defaultButton_;
    defaultButton_ = button;
    if (previous != nullptr && previous != button) previous->ShowAsDefault(false);
    button->ShowAsDefault(true);
  } else if (defaultButton_ == button) {
    defaultButton_ = nullptr;
    button->ShowAsDefault(false);
  }
}

void Form::SetCancelButton(CommandButton* button, bool isCancel) {
  if (isCancel) {
    cancelButton_ = button;
  } else if (cancelButton_ == button) {
    cancelButton_ = nullptr;
  }
}

std::vector<Control*> Form::Controls() const {
  std::vector<Control*> list;
  list.reserve(controls_.size());
  for (const auto& control : controls_) list.push_back(control.get());
  return list;
}

Control* Form::FindControl(const QString& name, int index) const {
  for (const auto& control : controls_) {
    if (control->Index() == index && control->Name().compare(name, Qt::CaseInsensitive) == 0)
      return control.get();
  }
  return nullptr;
}

void Form::CheckContainer(Control* container) const {
  if (container == nullptr) return;
  if (&container->Parent() != this || !container->IsContainer()) {
    automation::Raise(automation::errc::InvalidProcedureCall, name_,
                      QStringLiteral("Only a picture box or frame of the same form can hold controls"));
  }
}

void Form::Adopt(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

void Form::CollectHeld(Control* container, std::vector<Control*>& held) const {
  for (const auto& control : controls_) {
    if (control->container_ != container) continue;
    CollectHeld(control.get(), held);
    held.push_back(control.get());
  }
}

void Form::RemoveControl(Control* control) {
  // A container goes with what it holds, the innermost first, so that no
  // control is left pointing at a container that is gone.
  std::vector<Control*> removed;
  if (control->IsContainer()) CollectHeld(control, removed);
  removed.push_back(control);
  for (Control* gone : removed) {
    if (gone->leaveArray_) gone->leaveArray_();
    if (static_cast<Control*>(defaultButton_) == gone) defaultButton_ = nullptr;
    if (static_cast<Control*>(cancelButton_) == gone) cancelButton_ = nullptr;
    const auto it =
        std::find_if(controls_.begin(), controls_.end(), [gone](const auto& c) { return c.get() == gone; });
    if (it != controls_.end()) controls_.erase(it);
  }
}

void Form::CopyElement(Control& to, const Control& from) { to.CopyFrom(from); }

void Form::RaiseAlreadyLoaded(const QString& name, int index) {
  automation::Raise(kErrAlreadyLoaded, name,
                    QStringLiteral("Object '%1(%2)' already loaded").arg(name).arg(index));
}

}  // namespace corvimo::forms
