/*
 * Pumps Qt events for waits inside handlers and keeps two counters. g_epoch rises with each nested
 * pass started here or reported through NoteNestedLoop, and g_processing counts the passes of this
 * layer now running. EventNesting adds the thread's running event loop level to that count.
 */
#include "forms/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace corvimo::forms {
namespace {
unsigned g_epoch = 0;
int g_processing = 0;

// Counts a pass of event processing of this layer while it runs.
class ProcessingScope {
 public:
  ProcessingScope() { ++g_processing; }
  ~ProcessingScope() { --g_processing; }
  ProcessingScope(const ProcessingScope&) = delete;
  ProcessingScope& operator=(const ProcessingScope&) = delete;
};
}  // namespace

namespace detail {
unsigned NestedLoopEpoch() { return g_epoch; }
void NoteNestedLoop() { ++g_epoch; }
int EventNesting() { return g_processing + QThread::currentThread()->loopLevel(); }
}  // namespace detail

void DoEvents() {
  detail::NoteNestedLoop();
  const ProcessingScope processing;
  // Posted events are delivered first, then processEvents handles the rest.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvent() {
  detail::NoteNestedLoop();
  const ProcessingScope processing;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  bool expired = false;
  QTimer timer;
  // With a negative timeout no timer starts, so only done() ends the wait.
  if (timeoutMs >= 0) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired] { expired = true; });
    timer.start(timeoutMs);
  }
  while (!done() && !expired) WaitForEvent();
  // Checked again here, so a condition met in the same pass as the timeout still returns true.
  return done();
}

}  // namespace corvimo::forms
