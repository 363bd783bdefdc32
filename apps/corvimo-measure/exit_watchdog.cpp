#include "exit_watchdog.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace corvimo::measure_app {
namespace {

// How long the end waits for its message to be written.
constexpr std::chrono::milliseconds kMessageWait{200};

void WriteToStandardError(const std::string& message) {
  const char* data = message.data();
  size_t left = message.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void StartExitWatchdog(int ms, int code, std::string message) {
  std::thread([ms, code, message = std::move(message)] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // Standard error may be a pipe that is full and that nobody reads, where
    // a write never returns (and stdio's lock may be held by a thread stuck
    // in one). The message goes out from a thread of its own, and the end
    // waits for it only briefly: the process ends either way.
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> done = written->get_future();
    std::thread([written, message] {
      WriteToStandardError(message);
      written->set_value();
    }).detach();
    done.wait_for(kMessageWait);
    std::_Exit(code);
  }).detach();
}

}  // namespace corvimo::measure_app
