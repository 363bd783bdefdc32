// Whole measuring jobs with host and agent in processes of their own: this
// test program is the host (the simulated host, which writes the report), the
// agent program runs the wizard and the report window, worked by a scripted
// operator inside it.
#include "agent_program_fixture.h"

#include <gtest/gtest.h>

using namespace corvimo;
using corvimo::apps_test::AgentProgramTest;

namespace {

class BoltCircleJob : public AgentProgramTest {
 protected:
  QString OperatorScript() const override {
    return QStringLiteral(
        "page 0\nclick optMode 1\nclick cmdNext\n"
        "page 1\nclick cmdNext\npage 2\nclick cmdNext\npage 3\nclick cmdNext\npage 4\nclick cmdNext\n"
        "window FormInspectionRpt\nclick cmdOK\n");
  }
};

TEST_F(BoltCircleJob, RunsToTheEndWithTheReport) {
  StartJob(QStringLiteral("CIRCLE"));
  ASSERT_TRUE(job_->WaitForEnd(90000)) << host_->Context()->CallLogText().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(job_->Completion().has_value());
  EXPECT_FALSE(*job_->Completion()) << host_->Context()->CallLogText().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(host_->WrittenReports().empty()) << host_->ReportErrors().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(host_->Context()->Instructions().empty());
}

}  // namespace

namespace {

class RectangularPatternJob : public AgentProgramTest {
 protected:
  host::SimulatedHostOptions HostOptions() const override {
    host::SimulatedHostOptions options;
    options.part = host::Part::DefaultRectangle();
    return options;
  }
  QString OperatorScript() const override {
    return QStringLiteral(
        "page 0\nclick optMode 1\nclick cmdNext\n"
        "page 1\nclick cmdNext\n"
        // The plate's grid: 3 by 2 holes, 40 and 30 apart.
        "page 5\nreplace txtParam 5 3\nreplace txtParam 6 2\nreplace txtParam 7 40\nreplace txtParam 8 30\n"
        "click cmdNext\npage 6\nclick cmdNext\npage 7\nclick cmdNext\n");
  }
};

TEST_F(RectangularPatternJob, RunsToTheEndAndHandsTheHostItsInstructions) {
  StartJob(QStringLiteral("RECTANGLE"));
  ASSERT_TRUE(job_->WaitForEnd(90000)) << host_->Context()->CallLogText().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(job_->Completion().has_value());
  EXPECT_FALSE(*job_->Completion()) << host_->Context()->CallLogText().join(QLatin1Char('\n')).toStdString();
  ASSERT_FALSE(host_->Context()->Instructions().empty());
  // Every hole of the plate was measured by the host's machine.
  int circles = 0;
  for (const auto& command : host_->Context()->Commands()) circles += command.text.startsWith(QLatin1String("CE")) ? 1 : 0;
  EXPECT_EQ(circles, 6) << host_->Context()->CallLogText().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
