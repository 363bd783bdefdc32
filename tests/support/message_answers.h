#pragma once

#include "forms/form.h"
#include "text/frm_message_box.h"

#include <QString>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>

// Answers for a message box, to hand to ModalAnswers::Then:
//
//   test::MessageSeen seen;
//   answers.Then(test::ClickMessageButton(1, &seen));      // the first button
//   answers.Then(test::AnswerMessageWith(7, &text));       // the button of No
//   answers.Then(test::PressMessageKey(Qt::Key_Escape));   // Esc
//
// The window answered must be a message box; anything else fails the test.
namespace corvimo::test {

// What a message box showed.
struct MessageSeen {
  QString text;
  QString title;
  text::MessageIcon icon = text::MessageIcon::None;
};

// Clicks the box's button number `button` (1 is the first: OK, Yes; 2 the
// second: Cancel, No), after keeping what it showed.
std::function<void(forms::Form&)> ClickMessageButton(int button, MessageSeen* seen);
std::function<void(forms::Form&)> ClickMessageButton(int button, QString* text = nullptr);

// Clicks the button that answers `code` (1 OK, 2 Cancel, 6 Yes, 7 No).
std::function<void(forms::Form&)> AnswerMessageWith(std::int16_t code, QString* text = nullptr);

// Answers from the keyboard: presses `key` (Enter, Esc) in the box, after
// keeping what it showed.
std::function<void(forms::Form&)> PressMessageKey(Qt::Key key, MessageSeen* seen = nullptr);

}  // namespace corvimo::test
