#include "forms/option_button.h"

#include "forms/control_widget.h"

#include <QRadioButton>

namespace corvimo::forms {
namespace {
// The whole control answers a click, not only its box and caption.
class RadioWidget : public detail::ControlWidget<QRadioButton> {
 public:
  using detail::ControlWidget<QRadioButton>::ControlWidget;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
}  // namespace

OptionButton::OptionButton(const ControlSite& site) : Control(site, ControlKind::OptionButton) {
  foreColor_ = kSysColorButtonText;
  auto* radio = new RadioWidget(this, ParentWidgetForNew());
  radio->setAutoExclusive(true);
  QObject::connect(radio, &QRadioButton::toggled, [this](bool on) {
    if (on) Fire(Click);
  });
  SetWidget(radio);
}

void OptionButton::SetCaption(const QString& caption) {
  caption_ = caption;
  if (auto* radio = qobject_cast<QRadioButton*>(Widget())) {
    radio->setText(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

bool OptionButton::Value() const {
  auto* radio = qobject_cast<QRadioButton*>(Widget());
  return radio != nullptr && radio->isChecked();
}

void OptionButton::SetValue(bool selected) {
  auto* radio = qobject_cast<QRadioButton*>(Widget());
  if (radio == nullptr || radio->isChecked() == selected) return;
  if (selected) {
    radio->setChecked(true);
    return;
  }
  // A group may be left with no selection, as code has always been able to
  // leave it.
  radio->setAutoExclusive(false);
  radio->setChecked(false);
  radio->setAutoExclusive(true);
}

void OptionButton::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  SetCaption(static_cast<const OptionButton&>(other).caption_);
}

}  // namespace corvimo::forms
