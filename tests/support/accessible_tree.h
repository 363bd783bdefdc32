#pragma once

#include "forms/control.h"
#include "forms/form.h"
#include "support/printers.h"

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <vector>

// A window as assistive technology reads it: the tree of Qt's accessible
// interfaces under the window, which is what Qt's bridge hands to the
// accessibility bus (AT-SPI), each object with its role, name and state.
// The checks look only at what the operator can see: the name of a control
// must be what its caption, or the caption of its label, shows.
namespace corvimo::test {

struct AccessibleNode {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString description;
  QAccessible::State state;
  // The toolkit's control whose widget this is; nullptr for the window and
  // for the parts Qt makes inside a control (a list's entries, a tab).
  forms::Control* control = nullptr;
  // Where it is, for messages: "FormBoltHole > picAgent(2) > txtParam(0)".
  QString path;
};

// Every object of the window's tree, depth first in the order of the tree.
std::vector<AccessibleNode> AccessibleTree(const forms::Form& form);

// The object of a control in the tree; a failure when it is not there.
AccessibleNode NodeOf(const forms::Form& form, const forms::Control* control);

// "txtParam(0)", "cmdNext".
QString ControlName(const forms::Control* control);
QString RoleName(QAccessible::Role role);

// Checks every object of the window that the operator can see:
//   - a control has the role of its kind (a box is editable text, a picture
//     box a picture, a panel with a name or a layout filler, ...), and the
//     window that of a dialog or an alert;
//   - it has a name, unless its role needs none (a layout filler, a
//     separator, a scroll bar) or it is one of the decorative pictures
//     listed ("picType", "Image1(1)");
//   - no name holds an access-key mark ("&M");
//   - a disabled control reads disabled, a locked box read-only.
// Each fault is reported with the object's path.
void ExpectWellDescribed(const forms::Form& form, const QStringList& decorative = {});

}  // namespace corvimo::test
