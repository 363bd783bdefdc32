#pragma once

#include <string>

// The last resort of a process that has decided to end and whose main loop
// does not return (a wait that never wakes): after a grace time it ends the
// process with a code of its own, saying why on standard error first, so the
// hang is seen and not taken for a clean end.
namespace corvimo::measure_app {

// After `ms` milliseconds, writes `message` (a line) to standard error and
// ends the process with `code`, without running destructors or handlers.
// The write is waited for a moment at most: standard error may be a full
// pipe that nobody reads, and the process ends all the same.
// Nothing stops it once started: the caller starts it when it has decided
// to end.
void StartExitWatchdog(int ms, int code, std::string message);

}  // namespace corvimo::measure_app
