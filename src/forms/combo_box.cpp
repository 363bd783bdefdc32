#include "forms/combo_box.h"

#include "automation/error.h"
#include "forms/control_widget.h"

#include <QComboBox>
#include <QLineEdit>

namespace corvimo::forms {
namespace {
using ComboWidget = detail::ControlWidget<QComboBox>;
}  // namespace

// The edit box of a drop-down combo. Keys and focus reach it through the
// combo box, which holds the focus; only a mouse press arrives here first,
// and it goes through the control so that MouseDown and the focus come
// before the edit box acts.
class ComboBox::Edit : public QLineEdit, public detail::WidgetLink {
 public:
  explicit Edit(ComboBox* owner) : detail::WidgetLink(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (owner_ == nullptr) return QLineEdit::mousePressEvent(event);
    static_cast<ComboBox*>(owner_)->HandleMousePress(
        event, [this](QMouseEvent* e) { QLineEdit::mousePressEvent(e); });
  }
};

ComboBox::ComboBox(const ControlSite& site) : Control(site, ControlKind::ComboBox) {
  backColor_ = kSysColorWindow;
  foreColor_ = kSysColorWindowText;
  auto* combo = new ComboWidget(this, ParentWidgetForNew());
  combo->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(combo, &QComboBox::activated, [this] { Fire(Click); });
  SetWidget(combo);
  InstallEditor();
}

void ComboBox::InstallEditor() {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  if (style_ == ComboStyle::DropDownList) {
    combo->setEditable(false);
    return;
  }
  combo->setEditable(true);
  auto* edit = new Edit(this);
  // The combo box takes the focus, after MouseDown. Set before the edit
  // box becomes the combo's: once the combo is the edit box's focus proxy,
  // a focus policy set on the edit box is set on the combo too, and would
  // take the combo out of the Tab order.
  edit->setFocusPolicy(Qt::NoFocus);
  combo->setLineEdit(edit);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  // Only the operator's edits are a Change; picking an entry also sets the
  // text, and that is a Click.
  QObject::connect(edit, &QLineEdit::textEdited, [this] { Fire(Change); });
}

void ComboBox::SetStyle(ComboStyle style) {
  if (style == style_) return;
  style_ = style;
  InstallEditor();
  UpdateAccessibleTexts();
}

void ComboBox::AddItem(const QString& text, int index) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  if (index != -1) CheckIndex(index, true);
  const int before = combo->currentIndex();
  const QString editText = combo->isEditable() ? combo->currentText() : QString();
  const QSignalBlocker block(combo);
  combo->insertItem(index == -1 ? combo->count() : index, text);
  // Qt chooses the first entry of a new list; an entry is only chosen when
  // the operator or code chooses it.
  if (before == -1) {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(editText);
  }
}

void ComboBox::RemoveItem(int index) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  CheckIndex(index, false);
  const bool wasChosen = combo->currentIndex() == index;
  const QSignalBlocker block(combo);
  combo->removeItem(index);
  if (wasChosen) combo->setCurrentIndex(-1);
}

void ComboBox::Clear() {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  const QSignalBlocker block(combo);
  combo->clear();
  if (combo->isEditable()) combo->setEditText(QString());
}

int ComboBox::ListCount() const {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  return combo != nullptr ? combo->count() : 0;
}

QString ComboBox::List(int index) const {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr || index < 0 || index >= combo->count()) return {};
  return combo->itemText(index);
}

void ComboBox::SetList(int index, const QString& text) {
  CheckIndex(index, false);
  if (auto* combo = qobject_cast<QComboBox*>(Widget())) combo->setItemText(index, text);
}

long ComboBox::ItemData(int index) const {
  CheckIndex(index, false);
  auto* combo = qobject_cast<QComboBox*>(Widget());
  return combo != nullptr ? static_cast<long>(combo->itemData(index).toLongLong()) : 0;
}

void ComboBox::SetItemData(int index, long data) {
  CheckIndex(index, false);
  if (auto* combo = qobject_cast<QComboBox*>(Widget()))
    combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

int ComboBox::ListIndex() const {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  return combo != nullptr ? combo->currentIndex() : -1;
}

void ComboBox::SetListIndex(int index) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  if (index != -1) CheckIndex(index, false);
  if (index == combo->currentIndex()) return;
  combo->setCurrentIndex(index);
  Fire(Click);
}

QString ComboBox::Text() const {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return {};
  if (combo->isEditable()) return combo->currentText();
  return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

void ComboBox::SetText(const QString& text) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  if (!combo->isEditable()) {
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0) automation::Raise(383, Name(), QStringLiteral("'Text' property is read-only"));
    SetListIndex(index);
    return;
  }
  if (combo->currentText() == text) return;
  combo->setEditText(text);
  Fire(Change);
}

void ComboBox::CheckIndex(int index, bool allowEnd) const {
  const int limit = ListCount() + (allowEnd ? 1 : 0);
  if (index < 0 || index >= limit) automation::Raise(380, Name(), QStringLiteral("Invalid property value"));
}

void ComboBox::ApplyColors() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, ToQColor(backColor_));
  }
  palette.setColor(QPalette::Active, QPalette::Text, ToQColor(foreColor_));
  palette.setColor(QPalette::Inactive, QPalette::Text, ToQColor(foreColor_));
  widget->setPalette(palette);
}

void ComboBox::CopyFrom(const Control& other) {
  const auto& model = static_cast<const ComboBox&>(other);
  SetStyle(model.style_);
  Control::CopyFrom(other);
  for (int i = 0; i < model.ListCount(); ++i) AddItem(model.List(i));
}

void ComboBox::ApplyAccessibleTexts(const QString& name, const QString& description) {
  Control::ApplyAccessibleTexts(name, description);
  // The edit box of a combo is the list's own text: it has the list's name.
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (combo != nullptr && combo->lineEdit() != nullptr && combo->lineEdit()->accessibleName() != name)
    combo->lineEdit()->setAccessibleName(name);
}

void ComboBox::DetachWidget() {
  if (auto* combo = qobject_cast<QComboBox*>(Widget())) {
    if (combo->lineEdit() != nullptr) detail::DetachWidget(combo->lineEdit());
  }
  Control::DetachWidget();
}

}  // namespace corvimo::forms
