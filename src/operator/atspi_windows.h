#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "operator/atspi_tree.h"
#include "operator/window_access.h"

// The scripted operator in another process than the agent: the agent's
// windows as the accessibility bus shows them, worked with real mouse clicks
// and keys through the X server, so the windows' key filters, lost-focus and
// change handling run as for a person.
//
// The script names controls by their form names; the bus shows roles, names
// that follow the window's language, and places on the screen. A window is
// known by its role and what it holds (the message box is an alert, the
// keypad holds the digit keys, the touch keyboard the letter keys, the
// report window its tabs, the wizard its pages); a control by its role and
// its place in the reading order of the showing page (top to bottom, then
// left to right), which is the same in every language.
namespace corvimo::scripted {

class AtspiWindows : public WindowAccess {
 public:
  // The windows of the program of that application name (and process id,
  // when given) on the accessibility bus.
  explicit AtspiWindows(QString program, qint64 pid = 0);
  ~AtspiWindows() override;

  void Refresh() override;
  bool SendInput() override;
  bool PageReady(int page) override;
  bool WindowActive(const QString& formName, bool select) override;
  QString SelectedWindow() override;
  QString DescribeActiveWindow() override;
  std::optional<MessageBoxSeen> ActiveMessageBox() override;
  bool Click(const ControlRef& control, const QString& formName) override;
  bool Fill(FillKind kind, const ControlRef& control, const QString& text) override;
  bool PressKey(OperatorKey key) override;
  bool ClickKeypadKey(const QString& name) override;
  QStringList KeyboardTags() override;
  bool ClickKeyboardKey(const QString& tag) override;
  int KeyboardTextLength() override;

  // Why the windows cannot be reached (no accessibility bus); empty when
  // they can.
  const QString& Problem() const { return problem_; }

 private:
  struct Seen;
  // The window of that form name when it is open and showing.
  const atspi::Window* Open(const QString& formName) const;
  const atspi::Window* Active() const;
  const atspi::Window* TargetInFront(const QString& formName) const;
  // The wizard's page shown now; -1 when none can be told.
  int PageShown(const atspi::Window& wizard) const;
  const atspi::Node* Find(const atspi::Window& window, const ControlRef& control) const;
  // Holds a click in the middle of the node back until SendInput.
  bool ClickNode(const atspi::Node& node);
  void Later(std::function<bool()> input) { input_.push_back(std::move(input)); }

  QString program_;
  qint64 pid_ = 0;
  QString problem_;
  atspi::Bus bus_;
  std::unique_ptr<Seen> seen_;
  QString selected_;                          // the form the steps act on, by name
  int page_ = -1;                             // the wizard page the script last waited for
  std::vector<std::function<bool()>> input_;  // held back until SendInput
};

}  // namespace corvimo::scripted
