/*
 * Wraps a Qt push button that runs Click when pressed while enabled. Default and Cancel are stored
 * here and handed to the form, which keeps at most one of each; ShowAsDefault, open to the form,
 * changes the flag and the look without going back to it. A press by key (the access key) moves
 * the focus first and clicks only if the button can still be pressed.
 */
#include "forms/command_button.h"

#include "forms/accessibility.h"
#include "forms/control_widget.h"
#include "forms/form.h"
#include "forms/label.h"

#include <QPushButton>

#include <algorithm>

namespace corvimo::forms {
namespace {

using ButtonWidget = detail::ControlWidget<QPushButton>;

QString ButtonText(const QString& caption) {
  // Only CR LF becomes a line break; the & marks stay for Qt to show the access key.
  return QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool HasLetterOrDigit(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

}  // namespace

CommandButton::CommandButton(const ControlSite& site) : Control(site, ControlKind::CommandButton) {
  auto* button = new ButtonWidget(this, ParentWidgetForNew());
  // Off, so Qt does not make a focused button the Enter target; Enter goes to the button the form
  // marks default.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] {
    if (Enabled()) Fire(Click);
  });
  SetWidget(button);
}

void CommandButton::SetCaption(const QString& caption) {
  caption_ = caption;
  if (auto* button = qobject_cast<QPushButton*>(Widget())) button->setText(ButtonText(caption));
  UpdateAccessibleTexts();
  ShownTextChanged();
}

QString CommandButton::ShownText() const { return forms::ShownCaption(caption_); }

QString CommandButton::OwnAccessibleName() const {
  // A key that shows a symbol in place of a caption too long for it keeps
  // the caption as its tool tip: that is what the key is.
  const QString shown = detail::AccessibleText(ShownText());
  // A caption of ">>" has no letter or digit, so a tool tip of "Next page" becomes the name.
  if (!HasLetterOrDigit(shown) && !ToolTipText().isEmpty()) return detail::AccessibleText(ToolTipText());
  return shown;
}

void CommandButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  form_.SetDefaultButton(this, isDefault);
}

void CommandButton::SetCancel(bool isCancel) {
  cancel_ = isCancel;
  form_.SetCancelButton(this, isCancel);
}

void CommandButton::ShowAsDefault(bool isDefault) {
  default_ = isDefault;
  if (auto* button = qobject_cast<QPushButton*>(Widget())) button->setDefault(isDefault);
}

void CommandButton::PerformClick() {
  if (Widget() == nullptr || !Widget()->isEnabled()) return;
  Fire(Click);
}

void CommandButton::PressAfterFocus() {
  // The focus move runs the LostFocus of the box that was left, which may unload, hide or disable
  // the button; hence both checks.
  if (!TakeFocusForPress(Qt::ShortcutFocusReason)) return;
  if (CanBePressed()) PerformClick();
}

bool CommandButton::OnAccessKey() {
  PressAfterFocus();
  return true;
}

bool CommandButton::CanBePressed() const {
  return Widget() != nullptr && Widget()->isVisible() && Widget()->isEnabled();
}

void CommandButton::ApplyColors() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  // With neither colour changed, the palette stays untouched.
  if (!backColorSet_ && foreColor_ == kSysColorButtonText) return;  // the style's own look
  QPalette palette = widget->palette();
  if (backColorSet_) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::Button, ToQColor(backColor_));
    }
  }
  palette.setColor(QPalette::Active, QPalette::ButtonText, ToQColor(foreColor_));
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, ToQColor(foreColor_));
  widget->setPalette(palette);
}

void CommandButton::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& model = static_cast<const CommandButton&>(other);
  SetCaption(model.caption_);
}

}  // namespace corvimo::forms
