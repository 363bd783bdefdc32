#pragma once

// Counts the event handlers running now. A form released from inside a
// handler can't delete its window at once (the window may be the one whose
// event is being handled); it leaves the deletion to the event loop.
namespace corvimo::forms::detail {

class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

  static int Depth();
};

}  // namespace corvimo::forms::detail
