#pragma once

#include "automation/error.h"

#include <functional>

// What a call raised, for tests that expect an automation error:
//
//   EXPECT_EQ(test::ErrorOf([&] { Get(agent, "Circles"); }), automation::errc::ObjectNotSet);
//   const automation::AutomationError e = test::Raised([&] { entry.OpenKey("Nope"); });
namespace corvimo::test {

// The number of the automation error `call` raised; 0 when it raised none.
// `caught`, when given, receives the whole error.
long ErrorOf(const std::function<void()>& call, automation::AutomationError* caught = nullptr);

// The automation error `call` raised; when it raised none the test fails and
// the answer is an error numbered 0.
automation::AutomationError Raised(const std::function<void()>& call);

}  // namespace corvimo::test
