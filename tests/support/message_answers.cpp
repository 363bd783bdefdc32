/*
 * Builds answers for ModalAnswers to run on a message box. Each answer first checks that the
 * window is a FrmMessageBox and fails the test otherwise. It may keep the box's text, title and
 * icon. It then clicks a button by position, clicks the button whose tag holds an answer code, or
 * presses a key.
 */
#include "support/message_answers.h"

#include "support/modal_answers.h"

#include <gtest/gtest.h>

namespace corvimo::test {
namespace {

// A non-fatal failure returns null; the answer then does nothing, and the modal fallback closes
// the window.
text::FrmMessageBox* AsMessageBox(forms::Form& form) {
  auto* box = dynamic_cast<text::FrmMessageBox*>(&form);
  if (box == nullptr) {
    ADD_FAILURE() << "expected a message box, got " << form.Name().toStdString() << " \""
                  << form.Caption().toStdString() << "\"";
  }
  return box;
}

void Keep(const text::FrmMessageBox& box, MessageSeen* seen) {
  // With no MessageSeen given, nothing is kept.
  if (seen == nullptr) return;
  seen->text = box.MessageLabel()->Caption();
  seen->title = box.Caption();
  seen->icon = box.Icon();
}

}  // namespace

std::function<void(forms::Form&)> ClickMessageButton(int button, MessageSeen* seen) {
  return [button, seen](forms::Form& form) {
    text::FrmMessageBox* box = AsMessageBox(form);
    if (box == nullptr) return;
    Keep(*box, seen);
    // Buttons are numbered from 1, so a box with 2 buttons accepts 1 and 2. A failed assertion
    // returns from this answer only, leaving the box for the fallback.
    ASSERT_LE(button, box->ButtonCount()) << "the box has " << box->ButtonCount() << " buttons";
    Click(box->Button(button));
  };
}

// Runs the MessageSeen overload and passes on only the text.
std::function<void(forms::Form&)> ClickMessageButton(int button, QString* text) {
  return [button, text](forms::Form& form) {
    MessageSeen seen;
    ClickMessageButton(button, &seen)(form);
    if (text != nullptr) *text = seen.text;
  };
}

std::function<void(forms::Form&)> AnswerMessageWith(std::int16_t code, QString* text) {
  return [code, text](forms::Form& form) {
    text::FrmMessageBox* box = AsMessageBox(form);
    if (box == nullptr) return;
    if (text != nullptr) *text = box->MessageLabel()->Caption();
    for (int i = 1; i <= box->ButtonCount(); ++i) {
      // A button's tag holds its code as decimal text: code 7 matches tag "7", and the first match
      // is clicked.
      if (box->Button(i)->Tag() == QString::number(code)) {
        Click(box->Button(i));
        return;
      }
    }
    // No button matches, so the box stays open until the fallback closes it.
    ADD_FAILURE() << "the message box \"" << box->Caption().toStdString() << "\" has no button " << code;
  };
}

std::function<void(forms::Form&)> PressMessageKey(Qt::Key key, MessageSeen* seen) {
  return [key, seen](forms::Form& form) {
    text::FrmMessageBox* box = AsMessageBox(form);
    if (box == nullptr) return;
    Keep(*box, seen);
    // The key goes to the focus of the active window; the box was waited for before this answer
    // ran.
    PressKey(key);
  };
}

}  // namespace corvimo::test
