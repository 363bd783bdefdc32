#include "forms/check_box.h"

#include "automation/error.h"
#include "forms/control_widget.h"

#include <QCheckBox>

namespace corvimo::forms {
namespace {
// The whole control answers a click, not only its box and caption.
class CheckWidget : public detail::ControlWidget<QCheckBox> {
 public:
  using detail::ControlWidget<QCheckBox>::ControlWidget;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
}  // namespace

CheckBox::CheckBox(const ControlSite& site) : Control(site, ControlKind::CheckBox) {
  foreColor_ = kSysColorButtonText;
  auto* check = new CheckWidget(this, ParentWidgetForNew());
  QObject::connect(check, &QCheckBox::stateChanged, [this, check](int state) {
    // The operator toggles between cleared and checked only; grayed is set
    // by code.
    if (state != Qt::PartiallyChecked) check->setTristate(false);
    Fire(Click);
  });
  SetWidget(check);
}

void CheckBox::SetCaption(const QString& caption) {
  caption_ = caption;
  if (auto* check = qobject_cast<QCheckBox*>(Widget())) {
    check->setText(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

int CheckBox::Value() const {
  auto* check = qobject_cast<QCheckBox*>(Widget());
  if (check == nullptr) return kUnchecked;
  switch (check->checkState()) {
    case Qt::Checked:
      return kChecked;
    case Qt::PartiallyChecked:
      return kGrayed;
    default:
      return kUnchecked;
  }
}

void CheckBox::SetValue(int value) {
  if (value < kUnchecked || value > kGrayed) {
    automation::Raise(380, Name(), QStringLiteral("Invalid property value"));
  }
  auto* check = qobject_cast<QCheckBox*>(Widget());
  if (check == nullptr || Value() == value) return;
  if (value == kGrayed) {
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
  } else {
    check->setCheckState(value == kChecked ? Qt::Checked : Qt::Unchecked);
  }
}

void CheckBox::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  SetCaption(static_cast<const CheckBox&>(other).caption_);
}

}  // namespace corvimo::forms
