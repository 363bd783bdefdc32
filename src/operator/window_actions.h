#pragma once

#include <QString>

#include "forms/control.h"
#include "forms/form.h"

// What an operator does to a window: a mouse click in the middle of a control,
// keys typed where the focus is, waiting for a window to come to the front.
// Every action goes through the real widgets, exactly as a person's input
// arrives; no window has a back door for it. Each answers false when it can't
// be done (no control, no widget, no window with the focus).
namespace corvimo::scripted {

// The form whose window is active, or nullptr.
forms::Form* ActiveForm();
// Waits, processing events, until the form's window is the active window.
bool WaitForActive(forms::Form& form, int timeoutMs = 2000);
// A left click in the middle of the control.
bool Click(forms::Control* control);
// Gives the control the focus and types the text into it key by key.
bool Type(forms::Control* control, const QString& text);
// Fills an entry box as an operator does: focus, the whole text selected
// (Home, Shift+End), the new text typed, and Tab to leave the box, so its
// lost-focus handling runs.
bool Enter(forms::Control* control, const QString& text);
// A key pressed and released where the focus of the active window is.
bool PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The index of the one visible panel of a control array ("picAgent": the
// page now shown); -1 when none is visible.
int VisiblePanel(const forms::Form& form, const QString& arrayName = QStringLiteral("picAgent"));
// A control the operator can use: there, visible and enabled.
bool Usable(const forms::Control* control);
// What a message box ("frmMessageBox") says, read off the window as an
// operator reads it: the title in quotes, the text on one line and the
// buttons left to right, e.g.
//   "Bolt Circle": The machine reported status 5 ... [Yes] [No]
QString DescribeMessageBox(const forms::Form& box);

}  // namespace corvimo::scripted
