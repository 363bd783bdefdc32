/*
 * Turns SIGINT and SIGTERM into a call on the event loop. The handler only writes the signal's
 * number into a non-blocking pipe, which the global pipeEnds shares with the object. A socket
 * notifier on the read end wakes the loop, and Read drains the pipe into the stop callback.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace corvimo::host_app {
namespace {

constexpr std::array<int, 2> kSignals = {SIGINT, SIGTERM};
int pipeEnds[2] = {-1, -1};

void NoteSignal(int number) {
  // The write may change errno, and the code the signal interrupted must see errno unchanged.
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  // A full pipe already holds a signal the event loop has yet to read.
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  // If the pipe cannot be made, no handler is installed and both signals keep their default
  // action.
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Read(); });
  // While it is disabled, signals wait in the pipe and reach the callback once OnStop enables the
  // notifier.
  notifier_->setEnabled(false);  // until someone is told
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND puts back the default action after the first delivery.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int number : kSignals) ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals() {
  for (const int number : kSignals) ::signal(number, SIG_DFL);
  delete notifier_;
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void StopSignals::OnStop(std::function<void(const QString&)> stop) {
  stop_ = std::move(stop);
  if (notifier_ != nullptr) notifier_->setEnabled(static_cast<bool>(stop_));
}

void StopSignals::Read() {
  unsigned char byte = 0;
  // The read end is non-blocking, so the loop stops once the pipe is empty.
  while (::read(pipeEnds[0], &byte, 1) == 1) {
    const QString name = byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
    if (stop_) stop_(name);
  }
}

}  // namespace corvimo::host_app
