/*
 * Shared caption, access-key and copy behavior of toggle controls, kept in caption_ and shown on
 * the subclass's QAbstractButton.
 */
#include "forms/toggle_control.h"

#include "forms/accessibility.h"
#include "forms/label.h"

#include <QAbstractButton>

namespace corvimo::forms {

void ToggleControl::SetCaption(const QString& caption) {
  caption_ = caption;
  if (auto* button = qobject_cast<QAbstractButton*>(Widget())) {
    // caption_ keeps the text as given; only the button shows "\r\n" as "\n".
    button->setText(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  UpdateAccessibleTexts();
  ShownTextChanged();
}

QString ToggleControl::ShownText() const { return ShownCaption(caption_); }

QString ToggleControl::OwnAccessibleName() const { return detail::AccessibleText(ShownText()); }

bool ToggleControl::OnAccessKey() {
  // If the focus can't be taken, nothing is clicked, but the key is still reported handled.
  if (!TakeFocusForPress(Qt::ShortcutFocusReason)) return true;
  auto* button = qobject_cast<QAbstractButton*>(Widget());
  if (button != nullptr && button->isVisible() && button->isEnabled()) button->click();
  return true;
}

void ToggleControl::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  // Elements of one array are all of one kind.
  SetCaption(static_cast<const ToggleControl&>(other).caption_);
}

}  // namespace corvimo::forms
