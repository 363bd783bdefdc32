#include "forms/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace corvimo::forms {
namespace {
unsigned g_epoch = 0;
}  // namespace

namespace detail {
unsigned NestedLoopEpoch() { return g_epoch; }
void NoteNestedLoop() { ++g_epoch; }
}  // namespace detail

void DoEvents() {
  detail::NoteNestedLoop();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvent() {
  detail::NoteNestedLoop();
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  bool expired = false;
  QTimer timer;
  if (timeoutMs >= 0) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired] { expired = true; });
    timer.start(timeoutMs);
  }
  while (!done() && !expired) WaitForEvent();
  return done();
}

}  // namespace corvimo::forms
