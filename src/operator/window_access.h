#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How the scripted operator reaches the agent's windows. The script's steps
// (scripted_operator.h) are the same whoever runs them; only finding a
// window or a control, clicking, typing, pressing a key and reading a text
// differ between the agent's own process (the widgets themselves) and
// another process (the accessibility bus, with input through the X server).
//
// Controls are named as the script names them: the form's control name and,
// in a control array, the index ("txtParam", 2). Each back end finds them in
// its own way. Every query answers what is on the screen now; a step that
// finds nothing to act on yet answers false and is tried again later.
namespace corvimo::scripted {

// The windows of the agent by their form names.
inline const QString kWizardForm = QStringLiteral("FormBoltHole");
inline const QString kReportForm = QStringLiteral("FormInspectionRpt");
inline const QString kMessageBoxForm = QStringLiteral("frmMessageBox");
inline const QString kKeypadForm = QStringLiteral("FormKeypad");
inline const QString kKeyboardForm = QStringLiteral("FormKeyboard");

// A message box as an operator reads it ("Title": text [Yes] [No]), and which
// box it is, to tell a box from the next one with the same text.
struct MessageBoxSeen {
  QString id;
  QString text;
};

// A control of the window the steps act on (or of the named form).
struct ControlRef {
  QString name;
  int index = -1;  // -1: not an array
};

// How a text goes into a box: "enter" selects what the box holds, types and
// leaves the box with Tab (so its lost-focus handling runs); "type" types
// where the box's cursor is; "replace" erases the box first, then types.
enum class FillKind { Enter, Type, Replace };

enum class OperatorKey { Tab, Return, Escape, Space, Backspace };

class WindowAccess {
 public:
  virtual ~WindowAccess() = default;

  // Called once before every round of steps: a back end that reads the
  // screen from afar takes its look here.
  virtual void Refresh() {}
  // Called once a step is done and told: a back end that holds its input
  // back until then sends it now, so what the step says comes before what
  // the agent does about it. False when the input could not be sent.
  virtual bool SendInput() { return true; }

  // The wizard shows that page and waits for input (no hourglass, Cancel
  // usable, no window in front); the steps act on the wizard from then on.
  virtual bool PageReady(int page) = 0;
  // The active window is the visible window of that form; with `select` the
  // steps act on it from then on.
  virtual bool WindowActive(const QString& formName, bool select = false) = 0;
  // The form name of the window the steps were told to act on, while it is
  // still open; empty otherwise.
  virtual QString SelectedWindow() = 0;
  // The active window for a message: its form name, the wizard with its page.
  virtual QString DescribeActiveWindow() = 0;
  // The message box in front; nothing when no message box is the active
  // window.
  virtual std::optional<MessageBoxSeen> ActiveMessageBox() = 0;

  // A click in the middle of a usable control of the window the steps act on
  // (a message box's button when `formName` is given). The click may open a
  // modal window: the step does not wait in it.
  virtual bool Click(const ControlRef& control, const QString& formName = {}) = 0;
  virtual bool Fill(FillKind kind, const ControlRef& control, const QString& text) = 0;
  // A key pressed and released where the focus is.
  virtual bool PressKey(OperatorKey key) = 0;

  // Keys of the numeric keypad by their control names (cmdSeven, cmdPeriod,
  // cmdClear, cmdEnter, ...) and of the touch keyboard by the characters on
  // them (its tags: "Q", "7&", "SHIFT", "SPACE", "DELETE", "ENTER").
  virtual bool ClickKeypadKey(const QString& name) = 0;
  virtual QStringList KeyboardTags() = 0;
  virtual bool ClickKeyboardKey(const QString& tag) = 0;
  // How many characters the touch keyboard's box shows.
  virtual int KeyboardTextLength() = 0;
};

}  // namespace corvimo::scripted
