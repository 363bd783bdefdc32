/*
 * ModalAnswers registers a modal observer when it is built. Each modal window shown calls
 * OnModalShown, which records the caption and starts a fallback timer. It then waits for the
 * window to become active and runs the next queued answer, in the order Then was called. A window
 * with no answer left is closed at once. The destructor removes the observer and fails the test
 * for answers never used. Click, Type and PressKey wrap the scripted operator's actions and turn a
 * refusal into a failed assertion.
 */
#include "modal_answers.h"

#include "forms/event_loop.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvimo::test {

ModalAnswers::ModalAnswers(int fallbackMs)
    : fallbackMs_(fallbackMs),
      observerId_(forms::AddModalObserver([this](forms::Form& form) { OnModalShown(form); })) {}

ModalAnswers::~ModalAnswers() {
  // The observer goes first, so no window shown while the object is being destroyed reaches it.
  forms::RemoveModalObserver(observerId_);
  if (Pending() > 0) {
    ADD_FAILURE() << Pending() << " of " << answers_.size()
                  << " modal answers never used: their windows did not appear (windows seen: \""
                  << captions_.join(QStringLiteral("\", \"")).toStdString() << "\")";
  }
}

ModalAnswers& ModalAnswers::Then(std::function<void(forms::Form&)> answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

namespace {

bool StillModal(forms::Form* form) {
  for (forms::Form* shown : forms::ModalForms()) {
    if (shown == form) return true;
  }
  return false;
}

}  // namespace

void CloseModalWindow(forms::Form& form) {
  form.Unload();
  // Unload may be refused; hiding the window still ends its modal wait.
  if (StillModal(&form)) form.Hide();
}

void ModalAnswers::OnModalShown(forms::Form& form) {
  captions_ << form.Caption();
  // Every timer keeps the show count at its start. For example, the timer of show 1 firing after
  // show 2 sees 1 != 2 and does nothing.
  const unsigned show = ++shows_;
  if (answered_ >= static_cast<int>(answers_.size())) {
    ADD_FAILURE() << "Modal window \"" << form.Caption().toStdString() << "\" appeared with no answer left";
    CloseModalWindow(form);
    return;
  }
  auto fallback = std::make_unique<QTimer>();
  fallback->setSingleShot(true);
  forms::Form* target = &form;
  QObject::connect(fallback.get(), &QTimer::timeout, [this, target, show] {
    if (show == shows_ && StillModal(target)) {
      ADD_FAILURE() << "Modal window \"" << target->Caption().toStdString() << "\" was still open after "
                    << fallbackMs_ << " ms; closed by the test";
      CloseModalWindow(*target);
    }
  });
  fallback->start(fallbackMs_);
  // The timers live as long as the object, so they stop when it goes.
  fallbacks_.push_back(std::move(fallback));

  // The answer is taken and the counter advanced before the answer runs, so a modal window that
  // the answer itself opens gets the next answer.
  auto answer = answers_[static_cast<std::size_t>(answered_++)];
  // EXPECT rather than ASSERT: the answer still runs on a window that never became active.
  EXPECT_TRUE(WaitForActive(form)) << "Modal window \"" << form.Caption().toStdString()
                                   << "\" never became active";
  answer(form);
}

void Click(forms::Control* control) {
  // A failed assertion returns from this helper only; the caller carries on.
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(scripted::Click(control)) << "no widget to click: " << control->Name().toStdString();
}

void Type(forms::Control* control, const QString& text) {
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(scripted::Type(control, text)) << "no widget to type into: " << control->Name().toStdString();
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  ASSERT_TRUE(scripted::PressKey(key, modifiers)) << "No window has the focus";
}

}  // namespace corvimo::test
