/*
 * Tests of VirtualCmm, which takes text commands, simulates touches on a Part with seeded noise,
 * and writes results into a CoreDataStore. A Part comes from a text description or from a default;
 * SpecFor turns it into a PatternSpec, and Measure builds the command list and runs it, returning
 * a status and the command that failed. After a run, the store holds the value table, the status
 * word and the graph data, and Pattern() gives the fitted pattern in millimetres. DT and DV
 * records re-judge rows, and FM, SF, ID and RP records make a FeatureReport. Later commands depend
 * on state left by earlier ones: an open pattern, an open circle and its announced touch count.
 */
#include "host/evaluation.h"
#include "host/fitting.h"
#include "host/virtual_cmm.h"
#include "host_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvimo::host;
using namespace corvimo::host::test_support;

namespace {

// A part text that fails to parse fails the test and yields a default Part, so the test goes on.
Part Parse(const char* text) {
  PartReadResult r = ParsePart(QString::fromUtf8(text));
  EXPECT_TRUE(r.part.has_value()) << r.error.toStdString();
  return r.part.value_or(Part{});
}

// Bosses on a bolt circle in the YZ plane, top face towards -X.
const char* const kBossPart = R"(corvimo-part 1
plane YZ
surface 5
side -1
thickness 12
noise 0.0003
seed 9
form boss 8
boltcircle 0 0 60 3 12
deviate 2 0.01 -0.02
deviate 3 0 0 0.03
)";

// circle.index counts from 1, so hole n is features[n - 1]; the fitted centre is a 3D point and is
// projected into the part's plane before it is compared.
double CentreError(const CircleResult& c, const Part& part) {
  const PartFeature& f = part.features[static_cast<std::size_t>(c.index - 1)];
  const Vec2 uv = ToPlane(part.plane, c.centre);
  return std::hypot(uv.u - f.Actual().u, uv.v - f.Actual().v);
}

}  // namespace

// Each case gives a part, an automatic or by-hand spec, the probe compensation, the order of the
// holes and whether the host works in inches.
TEST(VirtualCmm, MeasuresEachKindOfPatternToWithinTheNoise) {
  struct Case {
    const char* what;
    Part part;
    bool automatic;
    ProbeComp comp;
    int order;
    bool inchHost;
  };
  const Case cases[] = {
      {"bolt circle of holes, automatic", Part::DefaultBoltCircle(), true, ProbeComp::Internal, 1, false},
      {"bolt circle of holes, by hand", Part::DefaultBoltCircle(), false, ProbeComp::Internal, 1, false},
      {"bolt circle of holes, inch host", Part::DefaultBoltCircle(), true, ProbeComp::Internal, 1, true},
      {"bosses in YZ from below", Parse(kBossPart), true, ProbeComp::External, 1, false},
      {"grid, diagonal by row", Part::DefaultRectangle(), true, ProbeComp::Internal, kDiagonalByRow, false},
      {"grid, square by column", Part::DefaultRectangle(), true, ProbeComp::Internal, kSquareByColumn, false},
  };
  for (const Case& c : cases) {
    auto store = CoreDataStore::Create();
    // An inch host keeps its table in inches while Pattern() stays in millimetres, so the checks
    // below multiply table values by kMmPerInch.
    store->Modify([&](CoreDataBlock& b) { b.inches = c.inchHost ? 1 : 0; });
    VirtualCmm cmm(store, c.part);
    PatternSpec spec = SpecFor(c.part, c.automatic);
    spec.compensation = c.comp;
    spec.order = c.order;
    // Bosses are touched from outside, so the first position is set 4 above the pattern origin and
    // the travel altitude to 10 mm.
    if (c.comp == ProbeComp::External) {
      spec.firstPosition = c.part.At(c.part.pattern.origin, 4);  // half way up the bosses
      spec.altitudeMm = 10;
    }
    const RunOutcome run = Measure(cmm, spec, 8);
    ASSERT_EQ(run.status, CmmStatus::Ok)
        << c.what << ": " << run.failedCommand.toStdString() << ": " << cmm.LastMessage().toStdString();
    // After a run that succeeds, the store's status word reads 0.
    EXPECT_EQ(store->Status(), 0) << c.what;
    ASSERT_TRUE(cmm.Pattern().has_value()) << c.what;
    const PatternResult& p = *cmm.Pattern();
    ASSERT_EQ(p.circles.size(), c.part.features.size()) << c.what;

    // Each circle where the part has it: within a few noise widths.
    const double bound = 6 * c.part.noise;
    // Position is twice the radial offset of the hole, so a hole 0.03, 0.04 off has a position of
    // 0.1; the bound doubles with it.
    for (const CircleResult& circle : p.circles) {
      const PartFeature& f = c.part.features[static_cast<std::size_t>(circle.index - 1)];
      EXPECT_LT(CentreError(circle, c.part), bound) << c.what << " circle " << circle.index;
      EXPECT_NEAR(circle.diameter, f.ActualDiameter(), bound) << c.what << " circle " << circle.index;
      const Vec2 off = f.offset;
      EXPECT_NEAR(circle.position, 2 * std::hypot(off.u, off.v), 2 * bound)
          << c.what << " circle " << circle.index;
    }

    // The value table, in the host's unit, agrees with the fitted pattern.
    const double unit = c.inchHost ? kMmPerInch : 1.0;
    // AxesOf gives the indices of the plane's two axes, and kRowX plus an index picks the X, Y or
    // Z row, because those rows follow one another.
    const PlaneAxes axes = AxesOf(c.part.plane);
    EXPECT_NEAR(store->Value(kRowDiameter, kActual) * unit, p.diameter, 1e-9) << c.what;
    EXPECT_NEAR(store->Value(kRowX + axes.first, kActual) * unit, p.origin[axes.first], 1e-9) << c.what;
    const double du = store->Value(kRowX + axes.first, kActual) - store->Value(kRowX + axes.first, kNominal);
    const double dv =
        store->Value(kRowX + axes.second, kActual) - store->Value(kRowX + axes.second, kNominal);
    // The table's position row is twice the distance between the actual and nominal centre of the
    // plane, in the table's own unit.
    EXPECT_NEAR(store->Value(kRowPosition, kActual), 2 * std::hypot(du, dv), 1e-12) << c.what;
    // Feature type 5 is expected for a kind 14 pattern and 29 for the grids.
    EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.featureType; }),
              c.part.pattern.kind == 14 ? 5 : 29)
        << c.what;
    EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.graph.circleCount; }),
              static_cast<int>(c.part.features.size()))
        << c.what;

    // For a bolt circle, the fitted diameter and centre are compared with a circle fitted through
    // the part's real hole centres.
    if (c.part.pattern.kind == 14) {
      // The pattern circle through the part's real hole centres.
      std::vector<Vec2> real;
      for (const PartFeature& f : c.part.features) real.push_back(f.Actual());
      const CircleFit truth = FitCircle(real);
      EXPECT_NEAR(p.diameter, 2 * truth.radius, bound) << c.what;
      const Vec2 centre = ToPlane(c.part.plane, p.origin);
      EXPECT_NEAR(centre.u, truth.centre.u, bound) << c.what;
      EXPECT_NEAR(centre.v, truth.centre.v, bound) << c.what;
    } else {
      // The grid's first hole lands near the real first hole; its turn is small.
      EXPECT_LT(std::abs(p.angle), 0.05) << c.what;
      EXPECT_NEAR(p.diameter, 8 - 0.01 / 6, bound) << c.what;
    }
  }
}

// The same seed gives an identical diameter, and another seed gives a different one, so the noise
// follows the part's seed.
TEST(VirtualCmm, SameSeedSameMeasurement) {
  auto measure = [](std::uint64_t seed) {
    auto store = CoreDataStore::Create();
    Part part = Part::DefaultBoltCircle();
    part.seed = seed;
    VirtualCmm cmm(store, part);
    Measure(cmm, SpecFor(part), 8);
    return cmm.Pattern()->diameter;
  };
  EXPECT_EQ(measure(3), measure(3));
  EXPECT_NE(measure(3), measure(4));
}

// z = 5 puts the touches above the plate. NoMaterial shows in the store as 4, and the next
// accepted command sets it back to 0.
TEST(VirtualCmm, ATouchThatFindsNothingSetsANonzeroStatus) {
  auto store = CoreDataStore::Create();
  const Part part = Part::DefaultBoltCircle();
  VirtualCmm cmm(store, part);
  PatternSpec spec = SpecFor(part);
  spec.firstPosition.z = 5;  // above the plate: the touches meet air
  const RunOutcome run = Measure(cmm, spec, 8);
  EXPECT_EQ(run.status, CmmStatus::NoMaterial);
  EXPECT_TRUE(run.failedCommand.startsWith(QLatin1String("PT "))) << run.failedCommand.toStdString();
  EXPECT_EQ(store->Status(), 4);
  // The next good command clears the status.
  EXPECT_EQ(cmm.Execute(QStringLiteral("PR")), CmmStatus::Ok);
  EXPECT_EQ(store->Status(), 0);
}

// Both cases end with Collision, which the store shows as 5; the message must not be empty. The
// case's failing field names the kind of command that stops.
TEST(VirtualCmm, MovesThatWouldHitThePartStop) {
  struct Case {
    const char* what;
    double holeShift;  // of hole 1 along the first axis, millimetres
    double altitude;
    const char* failing;
  };
  const Case cases[] = {
      // The approach stands 2 mm off the nominal wall; a wall 3 mm closer is in the way.
      {"a hole further off than the clearance", -3, 20, "PT "},
      // Travel 5 mm above a measuring height 10 mm down lies inside the plate.
      {"travel height inside the plate", 0, 5, "RT "},
  };
  for (const Case& c : cases) {
    auto store = CoreDataStore::Create();
    Part part = Part::DefaultBoltCircle();
    // offset is in the plane's u, v, so -3 moves hole 1 along the plane's first axis.
    part.features[0].offset = {c.holeShift, 0};
    VirtualCmm cmm(store, part);
    PatternSpec spec = SpecFor(part);
    spec.altitudeMm = c.altitude;
    const RunOutcome run = Measure(cmm, spec, 8);
    EXPECT_EQ(run.status, CmmStatus::Collision) << c.what;
    EXPECT_TRUE(run.failedCommand.startsWith(QLatin1String(c.failing)))
        << c.what << ": " << run.failedCommand.toStdString();
    EXPECT_EQ(store->Status(), 5) << c.what;
    EXPECT_FALSE(cmm.LastMessage().isEmpty()) << c.what;
  }
}

// PR writes the probe size in the host's unit: 3 mm reads as 3 / 25.4, about 0.1181, on an inch
// host. The lower-case "pr" is accepted as well.
TEST(VirtualCmm, ProbeQueryAnswersInTheHostsUnit) {
  auto store = CoreDataStore::Create();
  VirtualCmm cmm(store);
  cmm.SetProbeDiameterMm(3);
  EXPECT_EQ(cmm.Execute(QStringLiteral("PR")), CmmStatus::Ok);
  EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.probeSize; }), 3.0);
  store->Modify([](CoreDataBlock& b) { b.inches = 1; });
  cmm.Execute(QStringLiteral("pr"));
  EXPECT_NEAR(store->With([](const CoreDataBlock& b) { return b.probeSize; }), 3 / 25.4, 1e-15);
}

// Each command runs on the same machine in turn, so the accepted ones (BP, PN, CS 1) open the
// state the later ones are judged against. After every command, the store's status equals the
// numeric CmmStatus.
TEST(VirtualCmm, RejectsCommandsOutOfFormOrOrder) {
  auto store = CoreDataStore::Create();
  VirtualCmm cmm(store);
  struct Case {
    const char* command;
    CmmStatus status;
  };
  // Among the cases: a PN with five fields is rejected and one with six is accepted; CS 1 with 2
  // touches is rejected and with 3 accepted; CS 2 while circle 1 is open is out of sequence.
  const Case cases[] = {
      {"", CmmStatus::UnknownCommand},
      {"XX 1,2", CmmStatus::UnknownCommand},
      {"PRX", CmmStatus::UnknownCommand},
      {"# a note", CmmStatus::Ok},
      {"PT 1,2,3,1,0,0,2", CmmStatus::OutOfSequence},
      {"EP", CmmStatus::OutOfSequence},
      {"UN CM", CmmStatus::BadArgument},
      {"BP 14,XZ,6,AUTO,B", CmmStatus::BadArgument},
      {"BP 13,XY,6,AUTO,B", CmmStatus::BadArgument},
      {"BP 14,XY,3,AUTO,B", CmmStatus::Ok},
      {"PN 0,0,-10,100,0", CmmStatus::BadArgument},
      {"PN 0,0,-10,100,0,0", CmmStatus::Ok},
      {"TL Q,1,1", CmmStatus::BadArgument},
      {"CS 4,50,0,-10,10,8,INT", CmmStatus::BadArgument},
      {"CS 1,50,0,-10,10,2,INT", CmmStatus::BadArgument},
      {"CS 1,50,0,-10,10,8,SIDE", CmmStatus::BadArgument},
      {"CS 1,50,0,-10,10,3,INT", CmmStatus::Ok},
      {"CS 2,50,0,-10,10,3,INT", CmmStatus::OutOfSequence},
      {"PT 55,0,-10,0,0,1,2", CmmStatus::BadArgument},  // straight down: not in the plane
      {"CE 2", CmmStatus::OutOfSequence},
      {"DT 18", CmmStatus::BadArgument},
      {"DT", CmmStatus::BadArgument},
      {"FM 1,ANP:X", CmmStatus::BadArgument},
      {"FM 0,ANQ:X", CmmStatus::BadArgument},
      {"FM 0,ANP:X,ZZ", CmmStatus::BadArgument},
      {"DV 2,4,1", CmmStatus::BadArgument},
      {"SF NAME,7", CmmStatus::BadArgument},
      {"RP no colon", CmmStatus::BadArgument},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmm.Execute(QString::fromLatin1(c.command)), c.status) << c.command;
    EXPECT_EQ(store->Status(), static_cast<std::int16_t>(c.status)) << c.command;
  }
  // The open circle cannot end before its touches are in.
  EXPECT_EQ(cmm.Execute(QStringLiteral("CE 1")), CmmStatus::OutOfSequence);  // no touches yet
  EXPECT_EQ(cmm.Log().back().status, CmmStatus::OutOfSequence);
  // Three touches on one line (the first wall twice, without noise) make no circle.
  Part quiet = Part::DefaultBoltCircle();
  // Zero noise makes the repeated touch fall exactly on the first one, so the three touches give
  // only two distinct points and CE reports FitFailed.
  quiet.noise = 0;
  cmm.SetPart(quiet);
  for (const char* command :
       {"GO 50,0,20", "GO 50,0,-10", "PT 55,0,-10,1,0,0,2", "PT 45,0,-10,-1,0,0,2", "PT 55,0,-10,1,0,0,2"})
    ASSERT_EQ(cmm.Execute(QString::fromLatin1(command)), CmmStatus::Ok) << command;
  EXPECT_EQ(cmm.Execute(QStringLiteral("CE 1")), CmmStatus::FitFailed);
  EXPECT_EQ(cmm.Log().back().status, CmmStatus::FitFailed);
}

// Each bad command must name the field that will not parse; the good command after it moves the
// sequence on, so the next case's command is in order.
TEST(VirtualCmm, AFieldThatIsNotANumberIsNamed) {
  auto store = CoreDataStore::Create();
  VirtualCmm cmm(store);
  ASSERT_EQ(cmm.Execute(QStringLiteral("BP 14,XY,3,AUTO,B")), CmmStatus::Ok);
  struct Case {
    const char* bad;   // rejected, naming `field`
    const char* good;  // then accepted, to reach the next command
    const char* field;
  };
  const Case cases[] = {
      {"PN 0,0,-10,100,x0,0", "PN 0,0,-10,100,0,0", "x0"},
      {"CS 1,50,y1,-10,10,3,INT", "CS 1,50,0,-10,10,3,INT", "y1"},
      {"GO 0,0,40,0,0,k", "GO 0,0,40", "k"},
      {"MA 0,0,z,90", nullptr, "z"},
      {"PT 55,0,-10,1,0,0,far", nullptr, "far"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmm.Execute(QString::fromLatin1(c.bad)), CmmStatus::BadArgument) << c.bad;
    EXPECT_EQ(cmm.LastMessage(), QStringLiteral("\"%1\" is not a number").arg(QLatin1String(c.field)))
        << c.bad;
    if (c.good != nullptr) {
      EXPECT_EQ(cmm.Execute(QString::fromLatin1(c.good)), CmmStatus::Ok) << c.good;
    }
  }
}

// The records from the "# Circle 3 " marker up to the next "# Circle" marker are dropped; the
// trailing space keeps a marker such as "Circle 30" from matching. EP then fails, naming circle 3.
TEST(VirtualCmm, EndOfPatternNeedsEveryCircle) {
  auto store = CoreDataStore::Create();
  const Part part = Part::DefaultBoltCircle();
  VirtualCmm cmm(store, part);
  CommandListResult list = BuildCommandList(SpecFor(part), 4);
  // Leave circle 3 out.
  std::vector<CommandRecord> kept;
  bool skipping = false;
  for (const CommandRecord& r : list.records) {
    if (r.text.startsWith(QLatin1String("# Circle")))
      skipping = r.text.startsWith(QLatin1String("# Circle 3 "));
    if (!skipping) kept.push_back(r);
  }
  const RunOutcome run = RunRecords(cmm, kept);
  EXPECT_EQ(run.status, CmmStatus::OutOfSequence);
  EXPECT_EQ(run.failedCommand, QStringLiteral("EP"));
  EXPECT_TRUE(cmm.LastMessage().contains(QLatin1String("circle 3")));
}

// Asks for 8 touches per circle, which the CS records announce as ",8,INT".
TEST(VirtualCmm, ACircleTakesExactlyTheTouchesItsStartAnnounced) {
  const Part part = Part::DefaultBoltCircle();
  const CommandListResult list = BuildCommandList(SpecFor(part), 8);
  ASSERT_TRUE(list.ok);
  // Circle 1's records changed: its touches cut to `keep`, its announced
  // count replaced by `announce`.
  auto circleOne = [&](int keep, const char* announce) {
    // A copy of the records in which circle 1 runs from its CS record to the next CS record; only
    // its PT records are counted and cut.
    std::vector<CommandRecord> out;
    int touches = 0;
    bool inCircleOne = false;
    for (CommandRecord r : list.records) {
      if (r.text.startsWith(QLatin1String("CS "))) {
        inCircleOne = r.text.startsWith(QLatin1String("CS 1,"));
        if (inCircleOne && announce != nullptr)
          r.text = r.text.replace(QLatin1String(",8,INT"), QLatin1String(announce));
      }
      // touches only counts while inside circle 1 on a PT record, so the first `keep` touches pass
      // and the rest are dropped.
      if (inCircleOne && r.text.startsWith(QLatin1String("PT ")) && ++touches > keep) continue;
      out.push_back(r);
    }
    return out;
  };
  struct Case {
    const char* what;
    std::vector<CommandRecord> records;
    const char* failing;
    const char* message;
  };
  // 3 touches of 8 fail at CE 1; 8 touches after an announced 3 fail at the 4th PT. Both leave
  // status 3.
  const Case cases[] = {
      {"3 touches of an announced 8", circleOne(3, nullptr), "CE 1", "3 of 8 touches"},
      {"a 4th touch after an announced 3", circleOne(8, ",3,INT"), "PT ", "3 touches"},
  };
  for (const Case& c : cases) {
    auto store = CoreDataStore::Create();
    VirtualCmm cmm(store, part);
    const RunOutcome run = RunRecords(cmm, c.records);
    EXPECT_EQ(run.status, CmmStatus::OutOfSequence) << c.what;
    EXPECT_TRUE(run.failedCommand.startsWith(QLatin1String(c.failing)))
        << c.what << ": " << run.failedCommand.toStdString();
    EXPECT_TRUE(cmm.LastMessage().contains(QLatin1String(c.message)))
        << c.what << ": " << cmm.LastMessage().toStdString();
    EXPECT_EQ(store->Status(), 3) << c.what;
  }
}

// The DT and DV row numbers are those of the table: 2 is X, 5 the diameter, 9 the position. In DV,
// column 1 is the nominal and column 2 the plus tolerance.
TEST(VirtualCmm, ReevaluatesRowsOnDtAndValueRecords) {
  auto store = CoreDataStore::Create();
  const Part part = Part::DefaultBoltCircle();
  VirtualCmm cmm(store, part);
  ASSERT_EQ(Measure(cmm, SpecFor(part), 8).status, CmmStatus::Ok);
  const double diameter = store->Value(kRowDiameter, kActual);

  // The report window writes a nominal and asks for the row. The pattern
  // diameter's zone is twice the radius's 0.05.
  store->SetValue(kRowDiameter, kNominal, diameter - 0.15);
  // With a nominal 0.15 below the actual and a diameter zone of 0.1, the deviation is 0.15 and
  // 0.05 lies outside.
  EXPECT_EQ(cmm.Execute(QStringLiteral("DT 5")), CmmStatus::Ok);
  EXPECT_NEAR(store->Value(kRowDiameter, kDeviation), 0.15, 1e-12);
  EXPECT_NEAR(store->Value(kRowDiameter, kOutOfTol), 0.05, 1e-12);

  // A new X nominal moves the true position only when row 9 is asked for.
  const double before = store->Value(kRowPosition, kActual);
  store->SetValue(kRowX, kNominal, store->Value(kRowX, kActual) - 0.3);
  cmm.Execute(QStringLiteral("DT 2"));
  // DT 2 re-judges X alone, so the position row keeps its old value until DT 9.
  EXPECT_EQ(store->Value(kRowPosition, kActual), before);
  cmm.Execute(QStringLiteral("DT 9"));
  const double dy = store->Value(kRowY, kActual) - store->Value(kRowY, kNominal);
  // Once X's nominal is 0.3 off, the position becomes 2 × hypot(0.3, dy), and it is judged against
  // the 0.1 zone.
  EXPECT_NEAR(store->Value(kRowPosition, kActual), 2 * std::hypot(0.3, dy), 1e-9);
  EXPECT_NEAR(store->Value(kRowPosition, kOutOfTol), store->Value(kRowPosition, kActual) - 0.1, 1e-9);

  // A value record sets and re-evaluates in one go, position included.
  EXPECT_EQ(cmm.Execute(QStringLiteral("DV 2,1,") + QString::number(store->Value(kRowX, kActual), 'g', 17)),
            CmmStatus::Ok);
  EXPECT_NEAR(store->Value(kRowX, kDeviation), 0, 1e-12);
  // Setting X's nominal to its actual value leaves only Y's deviation, so the position is 2 ×
  // |dy|.
  EXPECT_NEAR(store->Value(kRowPosition, kActual), 2 * std::abs(dy), 1e-9);
  EXPECT_EQ(cmm.Execute(QStringLiteral("DV 5,2,.05")), CmmStatus::Ok);
  EXPECT_EQ(store->Value(kRowDiameter, kPlusTol), 0.05);

  // Under MMC the zone grows by the holes' departure from their smallest
  // size (10 - 0.05): the smallest departure, since the pattern carries all
  // of its holes. Row 5 is the pattern circle's diameter, no hole's: its
  // zone gives no bonus.
  store->Modify([](CoreDataBlock& b) { b.mmcTolerancing = 1; });
  // 1 starts the minimum above any bonus the holes give.
  double bonus = 1;
  for (const CircleResult& c : cmm.Pattern()->circles) bonus = std::min(bonus, c.diameter - (10 - 0.05));
  ASSERT_GT(bonus, 0.04);
  // X's nominal 0.1 off pushes the position past 0.1 plus the bonus, so the amount outside is
  // non-zero and shows the bonus.
  EXPECT_EQ(
      cmm.Execute(QStringLiteral("DV 2,1,") + QString::number(store->Value(kRowX, kActual) - 0.1, 'g', 17)),
      CmmStatus::Ok);
  const double position = store->Value(kRowPosition, kActual);
  ASSERT_GT(position, 0.1 + bonus);
  EXPECT_NEAR(store->Value(kRowPosition, kOutOfTol), position - 0.1 - bonus, 1e-9);
  // Changing the pattern diameter's nominal and minus tolerance must leave the position's
  // judgement unchanged at the next DT 9.
  store->SetValue(kRowDiameter, kNominal, diameter);
  store->SetValue(kRowDiameter, kMinusTol, 0.2);
  cmm.Execute(QStringLiteral("DT 9"));
  EXPECT_NEAR(store->Value(kRowPosition, kOutOfTol), position - 0.1 - bonus, 1e-9);
}

TEST(VirtualCmm, ReportRecordsMakeAReport) {
  auto store = CoreDataStore::Create();
  const Part part = Part::DefaultBoltCircle();
  VirtualCmm cmm(store, part);
  PatternSpec spec = SpecFor(part);
  spec.circleFormat = QStringLiteral("&NPM:DI,X,Y,TP");
  ASSERT_EQ(Measure(cmm, spec, 8).status, CmmStatus::Ok);
  std::vector<FeatureReport> seen;
  cmm.SetReportHandler([&](const FeatureReport& r) { seen.push_back(r); });

  // The FM format gives a format with graph set and maps X, Y, DI, TP to rows 2, 3, 5, 9.
  EXPECT_EQ(cmm.Execute(QStringLiteral("FM 0,%?#!ANPMDO:X,Y,DI,TP")), CmmStatus::Ok);
  ASSERT_TRUE(cmm.CurrentFormat().has_value());
  EXPECT_TRUE(cmm.CurrentFormat()->graph);
  EXPECT_EQ(cmm.CurrentFormat()->dataRows, (std::vector<int>{2, 3, 5, 9}));

  // DV marks row 2 as changed, SF sets the name and class, ID keeps the rest of the line with its
  // comma, and RP hands exactly one report to the handler.
  for (const char* command : {"DV 2,1,.05", "SF BC_7,2", "ID LOT 7, SHIFT B", "RP %?#ANPMDO:X,Y,DI,TP"})
    EXPECT_EQ(cmm.Execute(QString::fromLatin1(command)), CmmStatus::Ok) << command;
  ASSERT_EQ(seen.size(), 1u);
  const FeatureReport& r = seen.front();
  EXPECT_EQ(r.name, QStringLiteral("BC_7"));
  EXPECT_EQ(r.charClass, 2);
  EXPECT_EQ(r.identification, QStringLiteral("LOT 7, SHIFT B"));
  EXPECT_EQ(r.format.columns, (QStringList{"A", "N", "P", "M", "D", "O"}));
  EXPECT_FALSE(r.format.columnTitles == false);
  EXPECT_EQ(r.changedRows, std::vector<int>{2});
  EXPECT_EQ(r.table.values[kRowX][kNominal], 0.05);
  EXPECT_EQ(r.featureType, 5);
  EXPECT_EQ(r.featureNumber, 1);
  ASSERT_TRUE(r.pattern.has_value());
  ASSERT_EQ(r.circles.size(), 6u);
  EXPECT_EQ(r.circles[1].index, 2);
  // Circle 2 of the default part lies 0.02, -0.01 off.
  EXPECT_NEAR(r.circles[1].table.values[kRowPosition][kActual], 2 * std::hypot(0.02, 0.01), 0.004);
  EXPECT_EQ(cmm.Reports().size(), 1u);

  // The job's end keeps the feature: the next one gets the next number.
  EXPECT_EQ(cmm.Execute(QStringLiteral("EJ")), CmmStatus::Ok);
  EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.s6a[0]; }), 1);
  cmm.Execute(QStringLiteral("SF NEXT,0"));
  cmm.Execute(QStringLiteral("RP :"));
  EXPECT_EQ(seen.back().featureNumber, 2);
  EXPECT_TRUE(seen.back().identification.isEmpty());
  EXPECT_TRUE(seen.back().circles.empty());
}

// The rectangle part's pattern presets the table's nominals and tolerances and feature type 29.
TEST(VirtualCmm, PresetsThePartsPatternAsTheCurrentFeature) {
  auto store = CoreDataStore::Create();
  VirtualCmm cmm(store, Part::DefaultRectangle());
  cmm.PresetCurrentFeature();
  EXPECT_EQ(store->Value(kRowX, kNominal), 20);
  EXPECT_EQ(store->Value(kRowZ, kNominal), -10);
  EXPECT_EQ(store->Value(kRowDiameter, kNominal), 8);
  EXPECT_EQ(store->Value(kRowDiameter, kPlusTol), 0.05);
  EXPECT_EQ(store->Value(kRowPosition, kPlusTol), 0.1);
  EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.featureType; }), 29);

  store->Modify([](CoreDataBlock& b) { b.inches = 1; });
  // On an inch host the preset converts: a bolt-circle radius of 50 mm becomes 50 / 25.4.
  VirtualCmm bolt(store, Part::DefaultBoltCircle());
  bolt.PresetCurrentFeature();
  EXPECT_NEAR(store->Value(kRowRadius, kNominal), 50 / 25.4, 1e-12);
  EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.featureType; }), 5);
}

// The first run stops with the probe in hole 3, which lies 3 mm off against 2 mm of approach. With
// 4 mm of clearance, the second run starts from there and finishes. The position, about 2 × 3 = 6,
// is allowed 0.2 of slack.
TEST(VirtualCmm, AJobStoppedInsideAHoleCanStartAgain) {
  auto store = CoreDataStore::Create();
  Part part = Part::DefaultBoltCircle();
  part.features[2].offset = {-3, 0};  // hole 3 lies 3 mm off: 2 mm of approach is too little
  VirtualCmm cmm(store, part);
  PatternSpec spec = SpecFor(part);
  const RunOutcome first = Measure(cmm, spec, 8);
  ASSERT_EQ(first.status, CmmStatus::Collision);
  EXPECT_TRUE(cmm.LastMessage().contains(QLatin1String("approach")));
  // The probe waits inside hole 3; the operator allows more approach and
  // runs the job again: it climbs straight out before it travels.
  spec.clearanceMm = 4;
  const RunOutcome second = Measure(cmm, spec, 8);
  EXPECT_EQ(second.status, CmmStatus::Ok)
      << second.failedCommand.toStdString() << ": " << cmm.LastMessage().toStdString();
  ASSERT_TRUE(cmm.Pattern().has_value());
  // Compensating along the approach rather than the wall's true normal costs
  // a little on a hole this far off.
  EXPECT_NEAR(cmm.Pattern()->circles[2].position, 6, 0.2);
}
