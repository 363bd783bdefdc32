#pragma once

#include <QTimer>

#include <functional>

// The last resort of a test that waits while the code under test runs modal
// windows nested below its wait (a whole job, a report window): a window
// nobody answers would hold the wait for ever.
//
//   test::ModalFallback fallback(20000, [&] { job->Terminate(); });
//   job->WaitForEnd(-1);
//   EXPECT_FALSE(fallback.Expired());
//
// Past the time every modal window still open is closed (unloaded, hidden if
// it refuses), each one a test failure that names it, and then `afterwards`
// runs: for a job, terminating the agent, so that the waits below return.
// The timer fires inside those nested waits; it stops when the object goes.
namespace corvimo::test {

class ModalFallback {
 public:
  explicit ModalFallback(int timeoutMs, std::function<void()> afterwards = {});
  ModalFallback(const ModalFallback&) = delete;
  ModalFallback& operator=(const ModalFallback&) = delete;

  // Whether the time passed and the windows were closed.
  bool Expired() const { return expired_; }

 private:
  void CloseEverything();

  QTimer timer_;
  std::function<void()> afterwards_;
  bool expired_ = false;
};

}  // namespace corvimo::test
