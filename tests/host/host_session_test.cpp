// One host session, job after job: the host keeps a feature once, when it
// takes the agent's instruction list. Whole jobs with the agent, one after
// the other and under limit tolerancing, are in tests/agent/whole_job_test.cpp.
#include <gtest/gtest.h>


#include "automation/dispatch.h"
#include "host/simulated_host.h"
#include "host_test_support.h"
#include "support/host_installation.h"

namespace corvimo::host {
namespace {

using automation::Let;
using automation::Variant;

int LastFeatureNumber(const SimulatedHost& host) {
  return host.Store()->With([](const CoreDataBlock& b) { return b.s6a[0]; });
}

// The agent never posts the list's "EJ"; the host keeps the feature when it
// takes the instruction list, once per feature.
TEST(HostSession, TheInstructionListKeepsTheFeatureOnce) {
  SimulatedHost host;
  const Part part = Part::DefaultBoltCircle();
  const automation::SafeArray instructions =
      automation::MakeArray({Variant("3"), Variant("BC1Measure"), Variant("EP"), Variant("EJ")});
  auto measure = [&] {
    const test_support::RunOutcome run = test_support::Measure(*host.Cmm(), test_support::SpecFor(part), 4);
    ASSERT_EQ(run.status, CmmStatus::Ok) << run.failedCommand.toStdString();
  };

  measure();
  EXPECT_EQ(LastFeatureNumber(host), 0) << "measuring alone keeps nothing";
  Let(host.ContextObject(), QStringLiteral("InstructionAccumulator"), Variant(instructions));
  EXPECT_EQ(LastFeatureNumber(host), 1);
  Let(host.ContextObject(), QStringLiteral("InstructionAccumulator"), Variant(instructions));
  EXPECT_EQ(host.Cmm()->Execute(QStringLiteral("EJ")), CmmStatus::Ok);
  EXPECT_EQ(LastFeatureNumber(host), 1) << "the same feature, handed over again";

  measure();
  Let(host.ContextObject(), QStringLiteral("InstructionAccumulator"), Variant(instructions));
  EXPECT_EQ(LastFeatureNumber(host), 2);
}

}  // namespace
}  // namespace corvimo::host
