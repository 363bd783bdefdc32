/*
 * Checks how the rows of a ValueTable are evaluated. For a measured row, EvaluateRow writes the
 * deviation from nominal and a signed out-of-tolerance amount that is zero inside the zone.
 * EvaluationRules chooses between plus/minus tolerances and absolute limits. The position row is
 * computed rather than read: it is twice the distance made by the plane's two axis deviations. It
 * is set against a zone that MMC can widen with a bonus from the size row or a pattern-wide value,
 * and PositionZone returns that widened zone.
 */
#include "host/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvimo::host;

namespace {

// Starts from a zero-filled table, so every other row is unmeasured and cannot affect the row
// under test.
ValueTable Row(int row, double actual, double nominal, double plus, double minus) {
  ValueTable t{};
  t.values[row][kActual] = actual;
  t.values[row][kNominal] = nominal;
  t.values[row][kPlusTol] = plus;
  t.values[row][kMinusTol] = minus;
  t.measuredRow[row] = 1;
  return t;
}

}  // namespace

TEST(Evaluation, DeviationAndOutOfToleranceOfOneRow) {
  struct Case {
    const char* what;
    int row;
    double actual, nominal, plus, minus;
    bool limits;
    double deviation, outside;
  };
  // Deviation is actual minus nominal. 9.9 against 10 with a minus tolerance of 0.02 gives -0.1
  // and lies 0.08 below the zone; under limits, 10.05 against an upper limit of 10.02 lies 0.03
  // out. Row 1 wraps at 360: 359.8 against 0.1 deviates by -0.3, and 1.0 against 359.5 by 1.5. Row
  // 13 has only a plus side.
  const Case cases[] = {
      {"inside a bilateral zone", 2, 10.03, 10, 0.05, 0.05, false, 0.03, 0},
      {"above the plus tolerance", 2, 10.08, 10, 0.05, 0.05, false, 0.08, 0.03},
      {"below the minus tolerance", 5, 9.9, 10, 0.05, 0.02, false, -0.1, -0.08},
      {"on the limit is inside", 5, 10.05, 10, 0.05, 0.05, false, 0.05, 0},
      {"limits: inside", 5, 10.01, 10, 10.02, 9.99, true, 0.01, 0},
      {"limits: above the upper", 5, 10.05, 10, 10.02, 9.99, true, 0.05, 0.03},
      {"limits: below the lower", 5, 9.95, 10, 10.02, 9.99, true, -0.05, -0.04},
      {"angle wraps through 360", 1, 359.8, 0.1, 0.5, 0.5, false, -0.3, 0},
      {"angle beyond its zone", 1, 1.0, 359.5, 0.5, 0.5, false, 1.5, 1.0},
      {"form: one-sided, over", 13, 0.07, 0, 0.05, 0, false, 0.07, 0.02},
      {"form under limits: the upper limit is the zone", 13, 0.04, 0, 0.05, 0, true, 0.04, 0},
  };
  for (const Case& c : cases) {
    ValueTable t = Row(c.row, c.actual, c.nominal, c.plus, c.minus);
    EvaluationRules rules;
    rules.limitTolerancing = c.limits;
    EvaluateRow(t, rules, c.row);
    EXPECT_NEAR(t.values[c.row][kDeviation], c.deviation, 1e-12) << c.what;
    EXPECT_NEAR(t.values[c.row][kOutOfTol], c.outside, 1e-12) << c.what;
  }
}

TEST(Evaluation, RowsWithoutAMeasuredValueShowNoDeviation) {
  ValueTable t{};
  t.values[7][kNominal] = 30;
  t.values[7][kDeviation] = 5;  // stale
  t.values[7][kOutOfTol] = 1;
  // Only the measured flag counts: with it unset, the stale deviation and out-of-tolerance values
  // are cleared to 0.
  EvaluateRow(t, {}, 7);
  EXPECT_EQ(t.values[7][kDeviation], 0);
  EXPECT_EQ(t.values[7][kOutOfTol], 0);
}

TEST(Evaluation, TruePositionUsesThePlanesAxisRowsAndMmcBonus) {
  struct Case {
    const char* what;
    int plane;
    bool mmc, internal, limits;
    double diameterActual;
    double position, outside;
  };
  // X off by 0.03, Y by 0.04, Z by 0.12: in XY the position is 2 * 0.05 = 0.1.
  // Stated zone 0.08; the diameter is 10 +0.05/-0.02.
  const Case cases[] = {
      {"XY, no MMC: out by 0.02", 2, false, true, false, 10.01, 0.1, 0.02},
      {"ZX takes Z and X", 4, false, true, false, 10.01, 2 * std::hypot(0.12, 0.03),
       2 * std::hypot(0.12, 0.03) - 0.08},
      {"MMC hole 0.03 above its smallest size: inside", 2, true, true, false, 10.01, 0.1, 0},
      {"MMC hole at its smallest size: no bonus", 2, true, true, false, 9.98, 0.1, 0.02},
      {"MMC boss 0.01 below its largest size", 2, true, false, false, 10.04, 0.1, 0.01},
      {"MMC under limit tolerancing reads the limits", 2, true, true, true, 10.01, 0.1, 0},
  };
  // A hole's bonus is its size above the smallest allowed, 10.01 - 9.98 = 0.03, which widens 0.08
  // to 0.11, enough for a position of 0.1. A boss's bonus is its size below the largest, 10.05 -
  // 10.04 = 0.01, which leaves 0.1 - 0.09 = 0.01 out.
  for (const Case& c : cases) {
    ValueTable t{};
    auto set = [&](int row, double a, double n) {
      t.values[row][kActual] = a;
      t.values[row][kNominal] = n;
      t.measuredRow[row] = 1;
    };
    set(kRowX, 20.03, 20);
    set(kRowY, 5.04, 5);
    set(kRowZ, -9.88, -10);
    set(kRowDiameter, c.diameterActual, 10);
    // Under limits, the size row carries the limits 10.05 and 9.98; otherwise it carries
    // tolerances that give the same sizes.
    t.values[kRowDiameter][kPlusTol] = c.limits ? 10.05 : 0.05;
    t.values[kRowDiameter][kMinusTol] = c.limits ? 9.98 : 0.02;
    t.values[kRowPosition][kPlusTol] = 0.08;
    // Fields in order: plane, limit tolerancing, MMC, internal feature, pattern bonus.
    const EvaluationRules rules{c.plane, c.limits, c.mmc, c.internal, std::nullopt};
    EvaluateRow(t, rules, kRowPosition);
    EXPECT_NEAR(t.values[kRowPosition][kActual], c.position, 1e-9) << c.what;
    EXPECT_NEAR(t.values[kRowPosition][kDeviation], c.position, 1e-9) << c.what;
    EXPECT_NEAR(t.values[kRowPosition][kOutOfTol], c.outside, 1e-9) << c.what;
    EXPECT_EQ(t.values[kRowPosition][kPlusTol], 0.08) << c.what << ": the stated tolerance stays";
    // Evaluating again changes nothing: the bonus is not added twice.
    EvaluateRow(t, rules, kRowPosition);
    EXPECT_NEAR(t.values[kRowPosition][kOutOfTol], c.outside, 1e-9) << c.what;
  }

  // A pattern's bonus, taken from its holes, stands in for its size row's: a
  // hole 0.03 above its smallest size in row 5 gives nothing when the
  // pattern's tightest hole allows 0.01.
  ValueTable t{};
  t.values[kRowX][kActual] = 20.06;
  t.values[kRowX][kNominal] = 20;
  t.values[kRowY][kNominal] = 5;
  t.values[kRowY][kActual] = 5;
  t.values[kRowDiameter][kActual] = 10.01;
  t.values[kRowDiameter][kNominal] = 10;
  t.values[kRowDiameter][kPlusTol] = 0.05;
  t.values[kRowDiameter][kMinusTol] = 0.02;
  for (int row : {kRowX, kRowY, kRowDiameter}) t.measuredRow[row] = 1;
  t.values[kRowPosition][kPlusTol] = 0.1;
  EvaluationRules rules{2, false, true, true, std::nullopt};
  rules.patternMmcBonus = 0.01;
  EvaluateRow(t, rules, kRowPosition);
  // X off by 0.06 gives a position of 0.12. The zone of 0.1 grows only by the pattern's 0.01, not
  // the hole's own 0.03, leaving 0.01 out.
  EXPECT_NEAR(t.values[kRowPosition][kOutOfTol], 0.12 - 0.1 - 0.01, 1e-9);
  EXPECT_NEAR(PositionZone(t, rules), 0.11, 1e-12);
  rules.mmcTolerancing = false;
  EXPECT_NEAR(PositionZone(t, rules), 0.1, 1e-12) << "no bonus without MMC";
}
