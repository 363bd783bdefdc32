// Who labels whom among a form's controls, and the accessible name and
// description of a control that follow from its labels.
#include "forms/control.h"

#include "forms/accessibility.h"

#include <QStringList>
#include <algorithm>

namespace corvimo::forms {

void Control::SetLabels(std::vector<Control*> labels) {
  for (Control* label : labels_) {
    if (label != descriptionLabel_) std::erase(label->labelled_, this);
  }
  labels_ = std::move(labels);
  for (Control* label : labels_) {
    if (std::find(label->labelled_.begin(), label->labelled_.end(), this) == label->labelled_.end())
      label->labelled_.push_back(this);
  }
  UpdateAccessibleTexts();
}

void Control::SetDescriptionLabel(Control* label) {
  if (descriptionLabel_ != nullptr &&
      std::find(labels_.begin(), labels_.end(), descriptionLabel_) == labels_.end()) {
    std::erase(descriptionLabel_->labelled_, this);
  }
  descriptionLabel_ = label;
  if (label != nullptr &&
      std::find(label->labelled_.begin(), label->labelled_.end(), this) == label->labelled_.end()) {
    label->labelled_.push_back(this);
  }
  UpdateAccessibleTexts();
}

void Control::ShownTextChanged() {
  // A copy: naming a control never changes who labels whom, but a control
  // may label itself (a title that is its own caption).
  const std::vector<Control*> named = labelled_;
  for (Control* control : named) control->UpdateAccessibleTexts();
}

void Control::UpdateAccessibleTexts() {
  if (widget_ == nullptr) return;
  QStringList parts;
  for (const Control* label : labels_) {
    // A label's closing colon ("X:") is punctuation, not part of the name.
    QString text = detail::AccessibleText(label->ShownText());
    if (text.endsWith(u':')) text = text.chopped(1).trimmed();
    if (!text.isEmpty()) parts << text;
  }
  const QString name = parts.isEmpty() ? OwnAccessibleName() : parts.join(u' ');
  const QString description =
      descriptionLabel_ != nullptr ? detail::AccessibleText(descriptionLabel_->ShownText()) : QString();
  ApplyAccessibleTexts(name, description);
}

void Control::ApplyAccessibleTexts(const QString& name, const QString& description) {
  // Set only on a change: each setting tells assistive technology that the
  // name changed.
  if (widget_->accessibleName() != name) widget_->setAccessibleName(name);
  if (widget_->accessibleDescription() != description) widget_->setAccessibleDescription(description);
}

}  // namespace corvimo::forms
