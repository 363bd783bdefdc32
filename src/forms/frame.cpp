/*
 * A frame control shown as a Qt group box. The constructor gives it the button-text colour and its
 * widget. Setting the caption updates the box title, the accessible texts and whatever follows the
 * shown text, and copying an element carries the caption across.
 */
#include "forms/frame.h"

#include "forms/accessibility.h"
#include "forms/control_widget.h"
#include "forms/label.h"

#include <QGroupBox>

namespace corvimo::forms {

Frame::Frame(const ControlSite& site) : Control(site, ControlKind::Frame) {
  foreColor_ = kSysColorButtonText;
  SetWidget(new detail::ControlWidget<QGroupBox>(this, ParentWidgetForNew()));
}

void Frame::SetCaption(const QString& caption) {
  caption_ = caption;
  if (auto* box = qobject_cast<QGroupBox*>(Widget())) box->setTitle(caption);
  UpdateAccessibleTexts();
  ShownTextChanged();
}

QString Frame::ShownText() const { return ShownCaption(caption_); }

QString Frame::OwnAccessibleName() const { return detail::AccessibleText(ShownText()); }

void Frame::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  SetCaption(static_cast<const Frame&>(other).caption_);
}

}  // namespace corvimo::forms
