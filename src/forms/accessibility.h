#pragma once

#include <QString>

// The windows as assistive technology meets them: through Qt's accessibility
// interfaces in the process, and through the Linux accessibility bus
// (AT-SPI) from outside, where a screen reader or a tool that drives the
// windows finds each control by its role, name and state.
//
// Qt describes most controls itself (buttons, options, check boxes, boxes,
// labels, frames, tabs, scroll bars); the toolkit gives them their names
// (Control::SetLabels) and describes what Qt cannot know:
//   - a window is a dialog, and a window that waits for an answer to what it
//     says (Form::SetAlert, the message box) an alert;
//   - a picture box that holds controls is a panel, named by its heading
//     when the window gives it one and otherwise a mere layout (filler), and
//     a picture box that holds none is a picture, named by what it shows or
//     left unnamed when it only decorates;
//   - a line is a separator;
//   - a list is named by its label, and its value is the entry shown (Qt's
//     own list on Linux names itself by that entry).
namespace corvimo::forms {

// Switches Qt's bridge to the accessibility bus on whenever the bus is
// there. Call it before the QApplication is created. Qt connects a program
// to the bus only when the desktop says that assistive technology is
// wanted, which a session without a desktop (a virtual display, a control
// cabinet) never says; a measuring agent is driven and read through the bus
// as well, so it connects whenever a bus runs in the session, and stays off
// the bus where none runs. A setting of QT_LINUX_ACCESSIBILITY_ALWAYS_ON
// made outside is kept.
void PrepareAccessibilityBridge();

namespace detail {

// The window's accessible role (a QAccessible::Role), kept on a form's
// window widget by the form.
inline constexpr char kWindowRoleProperty[] = "corvimoAccessibleRole";

// Makes Qt ask the toolkit first for the accessible interface of a widget.
// The first form created installs it (the QApplication exists by then).
void InstallAccessibleFactory();

// A shown text as a name reads it: line breaks as spaces, no runs of
// blanks, no blanks at the ends.
QString AccessibleText(const QString& shown);

}  // namespace detail
}  // namespace corvimo::forms
