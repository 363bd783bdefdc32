#pragma once

#include "automation/error.h"

// Runs f and returns the number of the automation error it raised, 0 for none.
template <class F>
long ErrorOf(F&& f) {
  try {
    f();
  } catch (const corvimo::automation::AutomationError& e) {
    return e.Number();
  }
  return 0;
}
