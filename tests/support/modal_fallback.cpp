/*
 * Starts a one-shot timer when built. When it fires, CloseEverything marks the fallback expired,
 * fails the test once for each modal window still open and closes it, then runs `afterwards`.
 */
#include "support/modal_fallback.h"

#include "forms/form.h"
#include "support/modal_answers.h"

#include <gtest/gtest.h>

namespace corvimo::test {

ModalFallback::ModalFallback(int timeoutMs, std::function<void()> afterwards)
    : afterwards_(std::move(afterwards)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { CloseEverything(); });
  timer_.start(timeoutMs);
}

void ModalFallback::CloseEverything() {
  // The flag is set before closing, so the closing code already sees the fallback as expired.
  expired_ = true;
  for (forms::Form* form : forms::ModalForms()) {
    ADD_FAILURE() << "a modal window was left open: " << form->Name().toStdString() << " \""
                  << form->Caption().toStdString() << "\"; closed by the test";
    CloseModalWindow(*form);
  }
  // `afterwards` runs even when no modal window was open.
  if (afterwards_) afterwards_();
}

}  // namespace corvimo::test
