#pragma once

#include <functional>

// Event pumping for code that waits inside an event handler: the agent's step
// machine waiting for a button, a posted command waiting for the host. Waits
// block until the next event arrives, so a waiting agent uses no CPU.
namespace corvimo::forms {

// Processes the events that are pending now and returns.
void DoEvents();

// Blocks until at least one event arrives, then processes what is pending.
void WaitForEvent();

// Processes events until done() is true or timeoutMs has passed (a negative
// timeout waits without limit). Returns done() at the end. done() is checked
// before the first wait and after every event.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = -1);

namespace detail {
// Counts the nested event processing started through this layer; code that
// runs a handler can tell whether events were processed meanwhile.
unsigned NestedLoopEpoch();
void NoteNestedLoop();
}  // namespace detail

}  // namespace corvimo::forms
