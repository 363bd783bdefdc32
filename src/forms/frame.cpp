#include "forms/frame.h"

#include "forms/control_widget.h"

#include <QGroupBox>

namespace corvimo::forms {

Frame::Frame(const ControlSite& site) : Control(site, ControlKind::Frame) {
  foreColor_ = kSysColorButtonText;
  SetWidget(new detail::ControlWidget<QGroupBox>(this, ParentWidgetForNew()));
}

void Frame::SetCaption(const QString& caption) {
  caption_ = caption;
  if (auto* box = qobject_cast<QGroupBox*>(Widget())) box->setTitle(caption);
}

void Frame::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  SetCaption(static_cast<const Frame&>(other).caption_);
}

}  // namespace corvimo::forms
