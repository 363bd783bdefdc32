#pragma once

#include "forms/control.h"
#include "forms/form.h"
#include "operator/window_actions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

// Answers the windows that the code under test shows modally (message box,
// keypad, keyboard, report), in the order they appear:
//
//   test::ModalAnswers answers;
//   answers.Then([](forms::Form& box) { test::Click(box.FindControl("cmdButton", 2)); });
//   EXPECT_EQ(ShowMessage("Save?", 4), 7);
//
// Each answer runs inside the modal wait once the window is active. If the
// window is still shown modally when the fallback time has passed since it
// appeared, or a modal window appears with no answer left, the window is
// unloaded (hidden if it refuses) and the test fails: nothing hangs. An
// answer still unused when the object goes fails the test too: the window it
// was written for never appeared, so whatever the answer checks went
// unchecked.
namespace corvimo::test {

class ModalAnswers {
 public:
  explicit ModalAnswers(int fallbackMs = 5000);
  ~ModalAnswers();
  ModalAnswers(const ModalAnswers&) = delete;
  ModalAnswers& operator=(const ModalAnswers&) = delete;

  ModalAnswers& Then(std::function<void(forms::Form&)> answer);

  // Answers used so far, and those still waiting for their window.
  int Answered() const { return answered_; }
  int Pending() const { return static_cast<int>(answers_.size()) - answered_; }
  // Captions of the modal windows seen, in order.
  const QStringList& Captions() const { return captions_; }

 private:
  void OnModalShown(forms::Form& form);

  int fallbackMs_;
  int observerId_;
  int answered_ = 0;
  unsigned shows_ = 0;
  std::vector<std::function<void(forms::Form&)>> answers_;
  QStringList captions_;
  std::vector<std::unique_ptr<QTimer>> fallbacks_;
};

// Closes a modal window the test gives up on: unloads it, and hides it if it
// refuses to go, so that its modal wait returns.
void CloseModalWindow(forms::Form& form);

// The scripted operator's window actions (operator/window_actions.h), as a
// test uses them: an action that can't be done fails the test.
using scripted::WaitForActive;
// A mouse click in the middle of the control, as the operator makes it.
void Click(forms::Control* control);
// Gives the control the focus and types the text into it key by key.
void Type(forms::Control* control, const QString& text);
// A key pressed and released where the focus of the active window is.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace corvimo::test
