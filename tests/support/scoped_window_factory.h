#pragma once

#include <utility>

#include "agent/agent_windows.h"

// The windows every Measure creates come from one factory for the whole
// process; a test that puts in windows of its own puts back the ones that
// were there before, also when it fails half-way or throws.
//
// Header only: the support library is linked into every test program, and
// only those that link the agent use this.
namespace corvimo::test {

class ScopedWindowFactory {
 public:
  explicit ScopedWindowFactory(agent::WindowFactory factory) : previous_(agent::CurrentWindowFactory()) {
    agent::SetWindowFactory(std::move(factory));
  }
  ~ScopedWindowFactory() { agent::SetWindowFactory(std::move(previous_)); }
  ScopedWindowFactory(const ScopedWindowFactory&) = delete;
  ScopedWindowFactory& operator=(const ScopedWindowFactory&) = delete;

 private:
  agent::WindowFactory previous_;
};

}  // namespace corvimo::test
