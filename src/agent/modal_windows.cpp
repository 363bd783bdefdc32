// The modal windows of a job: which of the open ones are the job's, and
// closing them all when the host ends the job while one is waiting.
#include "agent/measure.h"

#include "forms/form.h"
#include "text/frm_message_box.h"
#include "text/message_box.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"

#include <algorithm>
#include <vector>

namespace corvimo::agent {

std::vector<forms::Form*> Measure::ModalWindowsOfTheJob() const {
  std::vector<forms::Form*> windows;
  if (mainThreadDepth_ == 0) return windows;
  for (forms::Form* form : forms::ModalForms()) {
    if (std::find(modalBeforeTheJob_.begin(), modalBeforeTheJob_.end(), form) == modalBeforeTheJob_.end()) {
      windows.push_back(form);
    }
  }
  return windows;
}

namespace {

// The answer of an operator who declines, for a message box that closes
// because the job ended: Cancel where the box has it, else No, else Abort,
// else its first button. The code that asked then goes no further (a name
// used before is not taken, nothing is written).
std::int16_t DecliningAnswer(const text::FrmMessageBox& box) {
  std::vector<std::int16_t> codes;
  for (int i = 1; i <= box.ButtonCount(); ++i) codes.push_back(box.Button(i)->Tag().toShort());
  for (const std::int16_t declining : {text::mbresult::Cancel, text::mbresult::No, text::mbresult::Abort}) {
    if (std::find(codes.begin(), codes.end(), declining) != codes.end()) return declining;
  }
  return codes.empty() ? text::mbresult::Cancel : codes.front();
}

bool IsModal(forms::Form* form) {
  const std::vector<forms::Form*> open = forms::ModalForms();
  return std::find(open.begin(), open.end(), form) != open.end();
}

}  // namespace

void Measure::CloseModalWindows() {
  // The innermost first: each wait ends before the one it was opened from,
  // and a message box answers before the window that asked looks at it.
  // Each window is looked up again before it is closed, since closing one
  // may release another.
  const std::vector<forms::Form*> open = ModalWindowsOfTheJob();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    forms::Form* form = *it;
    if (!IsModal(form)) continue;
    if (auto* box = dynamic_cast<text::FrmMessageBox*>(form)) box->SetReturnCode(DecliningAnswer(*box));
    form->Unload();
    // A window that refuses to unload still ends its modal wait.
    if (IsModal(form) && form->Visible()) form->Hide();
  }
  // The windows the agent opened itself, also where they are no forms of
  // the toolkit (a test's scripted report window).
  if (keypadForm_) keypadForm_->Unload();
  if (keyboardForm_) keyboardForm_->Unload();
  if (reportForm_ != nullptr) reportForm_->Unload();
  if (messageDepth_ > 0) {
    if (text::FrmMessageBox* box = text::CurrentMessageBox()) box->Unload();
  }
}

}  // namespace corvimo::agent
