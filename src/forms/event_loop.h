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
// How deeply event processing is nested now: the waits of this layer and
// the event loops running (a modal window's, a call's wait for its reply).
// Code that runs a handler can tell whether the handler was set off by the
// code around it or by an event processed in a wait that code began.
int EventNesting();
}  // namespace detail

}  // namespace corvimo::forms
