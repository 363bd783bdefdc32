#include "forms/accessibility.h"

#include "forms/control.h"
#include "forms/control_widget.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace corvimo::forms {
namespace {

// The widgets of the toolkit's own controls, with the control behind them;
// nullptr for any other widget and for a widget whose control is gone.
Control* OwnerOf(QObject* object) {
  auto* link = dynamic_cast<detail::WidgetLink*>(object);
  return link != nullptr ? link->Owner() : nullptr;
}

bool HoldsControls(const QWidget* widget) {
  for (const QObject* child : widget->children()) {
    if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) return true;
  }
  return false;
}

// A form's window: a dialog, or an alert. Qt takes a plain top-level widget
// for the client area of some window.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Dialog) {}

  QAccessible::Role role() const override {
    const QVariant role = widget()->property(detail::kWindowRoleProperty);
    return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Dialog;
  }
};

// A picture box: a panel when it holds controls, a picture when it does not.
// A panel without a name only lays controls out; assistive technology passes
// over such a filler.
class PictureAccessible : public QAccessibleWidget {
 public:
  explicit PictureAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

  QAccessible::Role role() const override {
    if (!HoldsControls(widget())) return QAccessible::Graphic;
    return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Pane;
  }
};

// A drop-down list or combo. Qt's own list on Linux answers the entry shown
// for its name, so a list could not be told from another one showing the
// same entry; here the name is the label's, and the entry is the value. The
// children are Qt's: the list of entries and, in a combo, its edit box.
class ComboAccessible : public QAccessibleWidget {
 public:
  explicit ComboAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

  int childCount() const override { return Combo()->lineEdit() != nullptr ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
    if (index == 1 && Combo()->lineEdit() != nullptr)
      return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == Combo()->view()) return 0;
    if (Combo()->lineEdit() != nullptr && child->object() == Combo()->lineEdit()) return 1;
    return -1;
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        return Combo()->currentText();
      case QAccessible::Value:
        return Combo()->currentText();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = Combo()->view()->isVisible();
    state.editable = Combo()->isEditable();
    return state;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      if (Combo()->view()->isVisible()) {
        Combo()->hidePopup();
      } else {
        Combo()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction()) return {QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }
};

QAccessibleInterface* AccessibleFactory(const QString& /*className*/, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (widget->isWindow() && widget->property(detail::kWindowRoleProperty).isValid())
    return new WindowAccessible(widget);
  const Control* control = OwnerOf(object);
  if (control == nullptr) return nullptr;
  switch (control->Kind()) {
    case ControlKind::PictureBox:
      return new PictureAccessible(widget);
    case ControlKind::Line:
      return new QAccessibleWidget(widget, QAccessible::Separator);
    case ControlKind::ComboBox:
      return qobject_cast<QComboBox*>(widget) != nullptr ? new ComboAccessible(widget) : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

void PrepareAccessibilityBridge() {
  if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

namespace detail {

void InstallAccessibleFactory() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(AccessibleFactory);
}

QString AccessibleText(const QString& shown) { return QString(shown).replace(u'\n', u' ').simplified(); }

}  // namespace detail
}  // namespace corvimo::forms
