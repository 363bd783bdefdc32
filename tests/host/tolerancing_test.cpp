// How the host judges a measured pattern: the zone each row of the pattern's
// and the circles' value tables takes from the TL records, under bilateral
// and under limit tolerancing, and the MMC bonus of a position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>

#include "host/evaluation.h"
#include "host/virtual_cmm.h"
#include "host_test_support.h"

using namespace corvimo::host;
using namespace corvimo::host::test_support;

namespace {

Part Parse(const char* text) {
  PartReadResult r = ParsePart(QString::fromUtf8(text));
  EXPECT_TRUE(r.part.has_value()) << r.error.toStdString();
  return r.part.value_or(Part{});
}

// A bolt circle away from the origin, every hole pushed 0.04 outwards: the
// pattern radius is 50.04, inside its 0.05; hole 3 is 0.08 too large.
const char* const kBoltCircle = R"(corvimo-part 1
thickness 20
noise 0.0002
seed 5
boltcircle 40 30 100 6 10
deviate 1 0.04 0
deviate 2 0.02 0.034641
deviate 3 -0.02 0.034641 0.08
deviate 4 -0.04 0
deviate 5 -0.02 -0.034641
deviate 6 0.02 -0.034641
)";

// A grid away from the origin; hole 2 is 0.08 too large.
const char* const kGrid = R"(corvimo-part 1
thickness 20
noise 0.0002
seed 6
grid 20 30 3 2 40 30 8
deviate 2 0 0 0.08
)";

struct RowZone {
  int row;
  const char* key;
  double scale;  // the key's quantity to the row's: a radius's zone doubled for a diameter
};

// The rows of a pattern's table and the key and scale each takes its zone from.
const RowZone kBoltCircleRows[] = {{kRowRadius, "R", 1},
                                   {kRowAngle, "A", 1},
                                   {kRowX, "X", 1},
                                   {kRowY, "Y", 1},
                                   {kRowZ, "Z", 1},
                                   {kRowDiameter, "R", 2},
                                   {kRowRadiusOfSize, "R", 1},
                                   {kRowPosition, "P", 1},
                                   {kRowForm, "F", 1}};
const RowZone kGridRows[] = {{kRowAngle, "A", 1},    {kRowX, "X", 1},        {kRowY, "Y", 1},
                             {kRowZ, "Z", 1},        {kRowDiameter, "D", 1}, {kRowRadiusOfSize, "D", 0.5},
                             {kRowPosition, "P", 1}, {kRowForm, "F", 1}};
// Each circle's own table: its centre, its size as a diameter and a radius.
const RowZone kCircleRows[] = {{kRowX, "X", 1},
                               {kRowY, "Y", 1},
                               {kRowZ, "Z", 1},
                               {kRowDiameter, "D", 1},
                               {kRowRadiusOfSize, "D", 0.5},
                               {kRowPosition, "P", 1},
                               {kRowForm, "F", 1}};

// The tolerances as an agent takes them from the host's current feature when
// a job starts: columns 2 and 3 of each key's row, whatever the host keeps
// there (tolerances, or limits under limit tolerancing).
std::map<QString, Tolerance> CopiedTolerances(const CoreDataStore& store) {
  const struct {
    const char* key;
    int row;
  } rows[] = {{"X", 2}, {"Y", 3}, {"Z", 4}, {"R", 0}, {"A", 1}, {"P", 9}, {"F", 13}, {"D", 5}};
  std::map<QString, Tolerance> out;
  for (const auto& r : rows) {
    const bool oneSided = IsOneSidedRow(r.row);
    out[QString::fromLatin1(r.key)] = {store.Value(r.row, kPlusTol),
                                       oneSided ? 0 : store.Value(r.row, kMinusTol)};
  }
  return out;
}

// Columns 2 and 3 of a row as the host must keep them: the stated tolerance
// scaled to the row, or under limit tolerancing the row's nominal plus and
// minus that; a one-sided row keeps only its zone.
void ExpectZone(const ValueTable& t, const RowZone& z, const Part& part, bool limits,
                const std::string& what) {
  const Tolerance tol = part.tolerances.at(QString::fromLatin1(z.key));
  const double* r = t.values[z.row];
  const std::string where = what + " row " + std::to_string(z.row);
  if (IsOneSidedRow(z.row)) {
    EXPECT_NEAR(r[kPlusTol], tol.plus * z.scale, 1e-9) << where;
    EXPECT_EQ(r[kMinusTol], 0) << where;
  } else if (limits) {
    EXPECT_NEAR(r[kPlusTol], r[kNominal] + tol.plus * z.scale, 1e-9) << where;
    EXPECT_NEAR(r[kMinusTol], r[kNominal] - tol.minus * z.scale, 1e-9) << where;
  } else {
    EXPECT_NEAR(r[kPlusTol], tol.plus * z.scale, 1e-9) << where;
    EXPECT_NEAR(r[kMinusTol], tol.minus * z.scale, 1e-9) << where;
  }
}

}  // namespace

// The host's current feature goes to the library the way an agent copies
// it, comes back as TL records, and ends in the value tables: under limit
// tolerancing the limits must arrive as the same limits, with non-zero
// nominals, and a row of a diameter or a radius must take the zone of that
// quantity.
TEST(Tolerancing, EveryRowGetsTheZoneOfItsOwnQuantity) {
  struct Case {
    const char* what;
    const char* part;
    std::span<const RowZone> patternRows;
    int oversizedHole;  // its diameter and radius rows are out of tolerance
  };
  const Case cases[] = {
      {"bolt circle", kBoltCircle, kBoltCircleRows, 3},
      {"grid", kGrid, kGridRows, 2},
  };
  for (const Case& c : cases) {
    for (const bool limits : {false, true}) {
      const std::string what = std::string(c.what) + (limits ? ", limits" : ", bilateral");
      auto store = CoreDataStore::Create();
      store->Modify([&](CoreDataBlock& b) { b.limitTolerancing = limits ? 1 : 0; });
      const Part part = Parse(c.part);
      VirtualCmm cmm(store, part);
      cmm.PresetCurrentFeature();
      PatternSpec spec = SpecFor(part);
      spec.tolerances = CopiedTolerances(*store);
      const RunOutcome run = Measure(cmm, spec, 8);
      ASSERT_EQ(run.status, CmmStatus::Ok)
          << what << ": " << run.failedCommand.toStdString() << ": " << cmm.LastMessage().toStdString();

      const ValueTable table = store->With([](const CoreDataBlock& b) { return b.table; });
      for (const RowZone& z : c.patternRows) {
        ExpectZone(table, z, part, limits, what);
        EXPECT_EQ(table.values[z.row][kOutOfTol], 0) << what << " row " << z.row << " is within its zone";
      }
      for (const CircleResult& circle : cmm.Pattern()->circles) {
        const std::string circleWhat = what + " circle " + std::to_string(circle.index);
        for (const RowZone& z : kCircleRows) ExpectZone(circle.table, z, part, limits, circleWhat);
        const bool oversized = circle.index == c.oversizedHole;
        // 0.08 over a zone of 0.05 on the diameter, 0.04 over 0.025 on the radius.
        EXPECT_NEAR(circle.table.values[kRowDiameter][kOutOfTol], oversized ? 0.03 : 0, 0.002) << circleWhat;
        EXPECT_NEAR(circle.table.values[kRowRadiusOfSize][kOutOfTol], oversized ? 0.015 : 0, 0.001)
            << circleWhat;
        for (int row : {kRowX, kRowY, kRowZ})
          EXPECT_EQ(circle.table.values[row][kOutOfTol], 0) << circleWhat << " row " << row;
      }

      // "DT" judges a row by the same columns again.
      for (const RowZone& z : c.patternRows) {
        ASSERT_EQ(cmm.Execute(QStringLiteral("DT %1").arg(z.row)), CmmStatus::Ok);
        EXPECT_EQ(store->Value(z.row, kOutOfTol), 0) << what << " DT " << z.row;
      }
    }
  }
}

// Under MMC a hole's position zone grows by the hole's departure from its
// smallest size. A pattern's position moves every hole with it, so it gets
// the smallest of its holes' bonuses; its own size rows (the pattern circle)
// are no hole's size.
TEST(Tolerancing, MmcBonusOfAPositionComesFromTheHoles) {
  // The pattern 0.06 off along X (position 0.12 against a zone of 0.1);
  // holes 1 to 5 are 0.03 large (bonus 0.08), hole 6 is 0.04 small (bonus 0.01).
  const Part part = Parse(R"(corvimo-part 1
thickness 20
noise 0.0002
seed 7
boltcircle 40 30 100 6 10
deviate 1 0.06 0 0.03
deviate 2 0.06 0 0.03
deviate 3 0.06 0 0.03
deviate 4 0.06 0 0.03
deviate 5 0.06 0 0.03
deviate 6 0.06 0 -0.04
)");
  for (const bool limits : {false, true}) {
    const std::string what = limits ? "limits" : "bilateral";
    auto store = CoreDataStore::Create();
    store->Modify([&](CoreDataBlock& b) {
      b.limitTolerancing = limits ? 1 : 0;
      b.mmcTolerancing = 1;
    });
    VirtualCmm cmm(store, part);
    cmm.PresetCurrentFeature();
    PatternSpec spec = SpecFor(part);
    spec.tolerances = CopiedTolerances(*store);
    ASSERT_EQ(Measure(cmm, spec, 8).status, CmmStatus::Ok) << what << ": " << cmm.LastMessage().toStdString();

    EXPECT_NEAR(store->Value(kRowPosition, kActual), 0.12, 0.002) << what;
    EXPECT_NEAR(store->Value(kRowPosition, kPlusTol), 0.1, 1e-12) << what << ": the stated zone stays";
    EXPECT_NEAR(store->Value(kRowPosition, kOutOfTol), 0.01, 0.002) << what << ": 0.12 against 0.1 + 0.01";
    // "DT 9" later, after the report window touched the pattern diameter's
    // zone, judges the same.
    store->SetValue(kRowDiameter, kMinusTol, limits ? 99 : 1.0);
    ASSERT_EQ(cmm.Execute(QStringLiteral("DT 9")), CmmStatus::Ok);
    EXPECT_NEAR(store->Value(kRowPosition, kOutOfTol), 0.01, 0.002) << what << " after DT 9";

    // Each hole's own report: its own bonus.
    for (const CircleResult& circle : cmm.Pattern()->circles) {
      const double outside = circle.table.values[kRowPosition][kOutOfTol];
      EXPECT_NEAR(outside, circle.index == 6 ? 0.01 : 0, 0.002) << what << " circle " << circle.index;
    }
  }
}
