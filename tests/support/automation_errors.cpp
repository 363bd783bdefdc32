/*
 * Runs a call and reports the AutomationError it raised: ErrorOf returns the error's number, or 0
 * when none is raised, and Raised fails the test when no error comes.
 */
#include "support/automation_errors.h"

#include <gtest/gtest.h>

namespace corvimo::test {

long ErrorOf(const std::function<void()>& call, automation::AutomationError* caught) {
  try {
    call();
  } catch (const automation::AutomationError& e) {
    if (caught != nullptr) *caught = e;
    return e.Number();
  }
  return 0;
}

automation::AutomationError Raised(const std::function<void()>& call) {
  automation::AutomationError error(0, {}, {});
  if (ErrorOf(call, &error) == 0) ADD_FAILURE() << "no automation error was raised";
  return error;
}

}  // namespace corvimo::test
