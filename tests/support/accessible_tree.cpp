/*
 * Flattens a form's Qt accessible tree and checks it against the form's controls. AccessibleTree
 * maps each control's widget to its control. Walk then visits the interfaces depth first from the
 * form's widget, recording each one's role, name, description, state, matching control and a
 * readable path. NodeOf and ExpectWellDescribed rebuild the whole tree on every call.
 * ExpectWellDescribed checks the first node as the window, then checks every node's role against
 * RolesOf, its state against the control, and its name against the naming rules.
 */
#include "support/accessible_tree.h"

#include "forms/forms.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace corvimo::test {
namespace {

// Preorder: a node is pushed before its children, so the window comes first and each path extends
// its parent's path.
void Walk(QAccessibleInterface* iface, const std::map<const QObject*, forms::Control*>& controls,
          const QString& parentPath, int depth, std::vector<AccessibleNode>& nodes) {
  // A null or invalid interface is skipped together with everything under it.
  if (iface == nullptr || !iface->isValid()) return;
  // A cycle in the tree would be a fault of its own; a bound keeps the walk
  // finite whatever the tree is.
  ASSERT_LT(depth, 32) << "the tree is deeper than any window: " << parentPath.toStdString();
  AccessibleNode node;
  node.role = iface->role();
  node.name = iface->text(QAccessible::Name);
  node.description = iface->text(QAccessible::Description);
  node.state = iface->state();
  const auto found = controls.find(iface->object());
  node.control = found != controls.end() ? found->second : nullptr;
  // A node's step in the path is, in order of preference, the control's name, then the Qt object's
  // name, then the role and name, for example "PushButton 'OK'".
  QString step;
  if (node.control != nullptr) {
    step = ControlName(node.control);
  } else if (iface->object() != nullptr && !iface->object()->objectName().isEmpty()) {
    step = iface->object()->objectName();
  } else {
    step = QStringLiteral("%1 '%2'").arg(RoleName(node.role), node.name);
  }
  node.path = parentPath.isEmpty() ? step : parentPath + QStringLiteral(" > ") + step;
  nodes.push_back(node);
  const QString path = node.path;
  for (int i = 0; i < iface->childCount(); ++i) Walk(iface->child(i), controls, path, depth + 1, nodes);
}

// Linear scan of all the form's controls: true as soon as one of them has this control as its
// container.
bool HoldsControls(const forms::Form& form, const forms::Control* container) {
  for (const forms::Control* control : form.Controls()) {
    if (control->Container() == container) return true;
  }
  return false;
}

// The roles a control of each kind may have.
QList<QAccessible::Role> RolesOf(const forms::Form& form, const forms::Control& control) {
  switch (control.Kind()) {
    case forms::ControlKind::CommandButton:
      return {QAccessible::PushButton};
    case forms::ControlKind::TextBox:
      return {QAccessible::EditableText};
    case forms::ControlKind::Label:
      return {QAccessible::StaticText};
    case forms::ControlKind::OptionButton:
      return {QAccessible::RadioButton};
    case forms::ControlKind::CheckBox:
      return {QAccessible::CheckBox};
    case forms::ControlKind::ComboBox:
      return {QAccessible::ComboBox};
    case forms::ControlKind::Frame:
      return {QAccessible::Grouping};
    case forms::ControlKind::PictureBox:
      // A panel is named by its heading or only lays controls out.
      if (HoldsControls(form, &control)) return {QAccessible::Pane, QAccessible::Client};
      return {QAccessible::Graphic};
    case forms::ControlKind::Line:
      return {QAccessible::Separator};
    case forms::ControlKind::VScrollBar:
      return {QAccessible::ScrollBar};
    case forms::ControlKind::TabStrip:
      // The strip holds Qt's tab list and the framed area.
      return {QAccessible::Client};
    case forms::ControlKind::Timer:
    case forms::ControlKind::ImageList:
      // These kinds get an empty role list, so any node matched to one of them fails the role
      // check.
      break;
  }
  return {};
}

// Roles that assistive technology presents without a name: what only lays
// out others, and parts that say what they are by their role and value.
bool NeedsNoName(QAccessible::Role role) {
  return role == QAccessible::Client || role == QAccessible::Separator || role == QAccessible::ScrollBar ||
         role == QAccessible::LayeredPane;
}

}  // namespace

QString ControlName(const forms::Control* control) {
  if (control == nullptr) return QStringLiteral("(none)");
  // A negative index means the control is not a member of a control array, and its bare name is
  // used. Otherwise the name is "Name(Index)".
  if (control->Index() < 0) return control->Name();
  return QStringLiteral("%1(%2)").arg(control->Name()).arg(control->Index());
}

QString RoleName(QAccessible::Role role) {
  const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
  const char* key = roles.valueToKey(role);
  // valueToKey gives null for a value the enum does not name, and the number is then used instead.
  return key != nullptr ? QString::fromLatin1(key) : QString::number(role);
}

std::vector<AccessibleNode> AccessibleTree(const forms::Form& form) {
  std::map<const QObject*, forms::Control*> controls;
  for (forms::Control* control : form.Controls()) {
    // Controls without a widget cannot appear in the tree, so they are left out of the map.
    if (control->Widget() != nullptr) controls[control->Widget()] = control;
  }
  std::vector<AccessibleNode> nodes;
  Walk(QAccessible::queryAccessibleInterface(form.Widget()), controls, QString(), 0, nodes);
  return nodes;
}

AccessibleNode NodeOf(const forms::Form& form, const forms::Control* control) {
  for (const AccessibleNode& node : AccessibleTree(form)) {
    if (node.control == control) return node;
  }
  ADD_FAILURE() << ControlName(control).toStdString() << " is not in the accessible tree of "
                << form.Name().toStdString();
  return {};
}

void ExpectWellDescribed(const forms::Form& form, const QStringList& decorative) {
  const std::vector<AccessibleNode> nodes = AccessibleTree(form);
  ASSERT_FALSE(nodes.empty()) << form.Name().toStdString() << " has no accessible tree";
  // Matches "&" followed by a character other than "&" or whitespace. So "&&", a literal
  // ampersand, passes, and so does a trailing "&"; "&Measure" fails.
  const QRegularExpression accessKey(QStringLiteral("&[^&\\s]"));

  const AccessibleNode& window = nodes.front();
  EXPECT_TRUE(window.role == QAccessible::Dialog || window.role == QAccessible::AlertMessage)
      << window.path.toStdString() << ": the window is a " << RoleName(window.role).toStdString();
  EXPECT_EQ(window.name, form.Caption()) << "the window is named by its caption";

  for (const AccessibleNode& node : nodes) {
    const std::string where = node.path.toStdString();
    const forms::Control* control = node.control;
    if (control != nullptr) {
      const QList<QAccessible::Role> roles = RolesOf(form, *control);
      EXPECT_TRUE(roles.contains(node.role)) << where << ": role " << RoleName(node.role).toStdString();
      // For a picture box that is not a graphic, having a name must go with the Pane role, and
      // having none with Client.
      if (control->Kind() == forms::ControlKind::PictureBox && node.role != QAccessible::Graphic) {
        EXPECT_EQ(node.role == QAccessible::Pane, !node.name.isEmpty())
            << where << ": a panel with a name is a pane, one without only lays out";
      }
      if (!control->Widget()->isVisible()) {
        EXPECT_TRUE(node.state.invisible) << where << ": hidden, yet it reads as shown";
      }
      if (!control->Enabled()) {
        EXPECT_TRUE(node.state.disabled) << where << ": disabled, yet it reads enabled";
      }
      // Only the direction "enabled widget reads enabled" is checked here. The reverse is tested
      // above through the control's own Enabled flag.
      if (control->Widget()->isEnabled()) {
        EXPECT_FALSE(node.state.disabled) << where << ": reads disabled";
      }
      if (const auto* box = dynamic_cast<const forms::TextBox*>(control)) {
        EXPECT_EQ(node.state.readOnly, box->Locked()) << where << ": read-only state";
      }
    }
    // Hidden nodes have already had their role and state checked; only the name rules are skipped
    // for them.
    if (node.state.invisible) continue;
    EXPECT_FALSE(accessKey.match(node.name).hasMatch())
        << where << ": the name '" << node.name.toStdString() << "' reads an access-key mark";
    if (NeedsNoName(node.role)) continue;
    // The decorative list is matched against ControlName, so an array member must be listed as
    // "Image1(1)".
    if (control != nullptr && decorative.contains(ControlName(control))) continue;
    EXPECT_FALSE(node.name.trimmed().isEmpty())
        << where << ": a " << RoleName(node.role).toStdString() << " without a name";
  }
}

}  // namespace corvimo::test
