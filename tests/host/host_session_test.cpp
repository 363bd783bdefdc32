// One host session, job after job, as an operator runs them: each kept
// feature gets the next number, every job starts from the part's pattern as
// the host's current feature, and a host under limit tolerancing hands out
// and takes back limits.
#include <gtest/gtest.h>

#include <QFile>

#include "automation/dispatch.h"
#include "host/scripted_job.h"
#include "host/simulated_host.h"
#include "host_test_support.h"
#include "support/host_installation.h"

namespace corvimo::host {
namespace {

using automation::Let;
using automation::Variant;

// Collects what Qt says about the shared-memory segment of the published
// core data while it lives: a lock taken twice by one thread is only a
// warning, and the inner unlock leaves the outer holder unprotected.
class SegmentWarnings {
 public:
  SegmentWarnings() {
    lines().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      if (text.contains(QLatin1String("QSharedMemory"))) lines() << text;
    });
  }
  ~SegmentWarnings() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList seen;
    return seen;
  }

 private:
  QtMessageHandler previous_ = nullptr;
};

int LastFeatureNumber(const SimulatedHost& host) {
  return host.Store()->With([](const CoreDataBlock& b) { return b.s6a[0]; });
}

TEST(HostSession, TwoScriptedJobsOneAfterTheOther) {
  corvimo::test_support::HostInstallation install;
  ASSERT_TRUE(install.Ok());
  SegmentWarnings warnings;
  SimulatedHost host(&install.Get());
  ASSERT_TRUE(host.Store()->IsPublished());

  for (const char* name : {"BC1", "BC2"}) {
    ScriptedJobOptions job;
    job.featureName = QString::fromLatin1(name);
    const ScriptedJobResult result = RunScriptedBoltCircleJob(host, job);
    ASSERT_TRUE(result.ok) << name << ": " << result.error.toStdString();
    // What the next job's agent copies: the holes' diameter, not the
    // pattern's that the last fit left in row 5.
    EXPECT_EQ(host.Store()->Value(kRowDiameter, kNominal), 10) << name;
    EXPECT_EQ(host.Store()->Value(kRowRadius, kNominal), 50) << name;
  }

  const std::vector<FeatureReport>& reports = host.Cmm()->Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].name, QLatin1String("BC1"));
  EXPECT_EQ(reports[1].name, QLatin1String("BC2"));
  EXPECT_EQ(reports[0].featureNumber, 1);
  EXPECT_EQ(reports[1].featureNumber, 2);
  EXPECT_EQ(LastFeatureNumber(host), 2);
  // The second job measured the same pattern as the first.
  for (const FeatureReport& r : reports) {
    EXPECT_NEAR(r.table.values[kRowDiameter][kActual], 100, 0.05);
    EXPECT_EQ(r.table.values[kRowDiameter][kNominal], 100);
    ASSERT_TRUE(r.pattern.has_value());
    EXPECT_EQ(r.pattern->circles.size(), 6u);
  }
  EXPECT_EQ(host.WrittenReports().size(), 2u);
  EXPECT_TRUE(host.ReportErrors().isEmpty()) << host.ReportErrors().join('\n').toStdString();
  EXPECT_TRUE(SegmentWarnings::lines().isEmpty()) << SegmentWarnings::lines().join('\n').toStdString();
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

// Under limit tolerancing the current feature holds limits; an agent copies
// them into the library as its tolerances, the library sends them back in the
// TL records, and the fitted pattern must carry the same limits.
TEST(HostSession, WholeJobUnderLimitTolerancing) {
  corvimo::test_support::HostInstallation install;
  ASSERT_TRUE(install.Ok());
  SimulatedHostOptions options;
  // Away from the origin and turned, so that no nominal is 0; every hole
  // within its tolerances.
  const PartReadResult read = ParsePart(QStringLiteral(R"(corvimo-part 1
thickness 20
noise 0.0003
seed 11
boltcircle 40 30 100 6 10 15
deviate 2 0.02 -0.01
deviate 4 0 0 0.015
)"));
  ASSERT_TRUE(read.part.has_value()) << read.error.toStdString();
  options.part = *read.part;
  options.limitTolerancing = true;
  SimulatedHost host(&install.Get(), options);

  const ValueTable preset = host.Store()->With([](const CoreDataBlock& b) { return b.table; });
  struct Limits {
    int row;
    double nominal, upper, lower;
  };
  const Limits expected[] = {
      {kRowRadius, 50, 50.05, 49.95}, {kRowAngle, 15, 15.5, 14.5}, {kRowX, 40, 40.1, 39.9},
      {kRowY, 30, 30.1, 29.9},        {kRowZ, -10, -9.9, -10.1},   {kRowDiameter, 10, 10.05, 9.95},
  };
  for (const Limits& l : expected) {
    EXPECT_DOUBLE_EQ(preset.values[l.row][kNominal], l.nominal) << "preset row " << l.row;
    EXPECT_DOUBLE_EQ(preset.values[l.row][kPlusTol], l.upper) << "preset row " << l.row;
    EXPECT_DOUBLE_EQ(preset.values[l.row][kMinusTol], l.lower) << "preset row " << l.row;
  }

  const ScriptedJobResult result = RunScriptedBoltCircleJob(host);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  ASSERT_EQ(host.Cmm()->Reports().size(), 1u);
  const FeatureReport& report = host.Cmm()->Reports().front();
  EXPECT_TRUE(report.limitTolerancing);
  const ValueTable& t = report.table;
  // The pattern's own rows keep the limits they were given; the pattern
  // diameter takes the radius's limits doubled.
  for (const Limits& l : expected) {
    if (l.row == kRowDiameter) continue;
    EXPECT_NEAR(t.values[l.row][kPlusTol], l.upper, 1e-9) << "row " << l.row;
    EXPECT_NEAR(t.values[l.row][kMinusTol], l.lower, 1e-9) << "row " << l.row;
  }
  EXPECT_NEAR(t.values[kRowDiameter][kPlusTol], 100.1, 1e-9);
  EXPECT_NEAR(t.values[kRowDiameter][kMinusTol], 99.9, 1e-9);
  EXPECT_NEAR(t.values[kRowRadiusOfSize][kPlusTol], 50.05, 1e-9);
  EXPECT_NEAR(t.values[kRowPosition][kPlusTol], 0.1, 1e-9);
  for (int row = 0; row < kValueRows; ++row) EXPECT_EQ(t.values[row][kOutOfTol], 0) << "row " << row;

  // Each hole's limits lie around its own nominal.
  for (const CircleResult& c : host.Cmm()->Pattern()->circles) {
    EXPECT_NEAR(c.table.values[kRowX][kPlusTol], c.nominalCentre.x + 0.1, 1e-9) << "circle " << c.index;
    EXPECT_NEAR(c.table.values[kRowY][kMinusTol], c.nominalCentre.y - 0.1, 1e-9) << "circle " << c.index;
    EXPECT_NEAR(c.table.values[kRowDiameter][kPlusTol], 10.05, 1e-9) << "circle " << c.index;
    for (int row = 0; row < kValueRows; ++row)
      EXPECT_EQ(c.table.values[row][kOutOfTol], 0) << "circle " << c.index << " row " << row;
  }

  // The printed report names the columns as limits and finds nothing out.
  ASSERT_EQ(host.WrittenReports().size(), 1u);
  QFile text(host.WrittenReports().front().text);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QString printed = QString::fromUtf8(text.readAll());
  EXPECT_TRUE(printed.contains(QLatin1String("Upper"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QLatin1String("Lower"))) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QLatin1String("out of tolerance"))) << printed.toStdString();
}

}  // namespace
}  // namespace corvimo::host
