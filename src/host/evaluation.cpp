/*
 * Fills columns 4 and 5 of a value-table row: the deviation of the actual from the nominal, and
 * how far the actual lies outside its tolerance zone. RulesOf turns a core data block's plane and
 * tolerancing flags into EvaluationRules, and EvaluateRow picks one of four comparisons: position,
 * one-sided rows, limit tolerancing, or plus/minus tolerancing. The position row first rebuilds
 * its own actual from the plane's two axis rows, and its zone grows by an MMC bonus taken from the
 * pattern or from the diameter row. Columns 0 to 3 of the table are only read, except in the
 * position row.
 */
#include "host/evaluation.h"

#include <algorithm>
#include <cmath>

namespace corvimo::host {
namespace {

// The value-table rows of the plane's first and second axis (X row 2, Y row
// 3, Z row 4).
void PlaneRows(int plane, int& first, int& second) {
  // Plane 2 and any value other than 3 or 4 fall to the default, so an unknown plane is treated as
  // XY.
  switch (plane) {
    case 3:
      first = kRowY, second = kRowZ;
      return;
    case 4:
      first = kRowZ, second = kRowX;
      return;
    default:
      first = kRowX, second = kRowY;
      return;
  }
}

// Brings a difference into (-180, 180]: 270 becomes -90 and -358 becomes 2. std::fmod keeps the
// sign of its input, so both corrections are needed.
double WrapDegrees(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// The amount by which `actual` lies above `upper` (positive) or below
// `lower` (negative); 0 inside the zone.
double Outside(double actual, double lower, double upper) {
  // With lower 9.95 and upper 10.05, an actual of 10.08 gives 0.03 and 9.90 gives -0.05, so the
  // sign tells which side was missed.
  if (actual > upper) return actual - upper;
  if (actual < lower) return actual - lower;
  return 0;
}

// Without MMC tolerancing there is no bonus. A pattern's own bonus takes precedence over the
// table's size row, because a pattern's row 5 holds no single hole's size.
double MmcBonus(const ValueTable& t, const EvaluationRules& rules) {
  if (!rules.mmcTolerancing) return 0;
  if (rules.patternMmcBonus) return *rules.patternMmcBonus;
  return SizeBonus(t, rules);
}

}  // namespace

// The block stores its flags as bytes, and here any non-zero byte counts as true.
EvaluationRules RulesOf(const CoreDataBlock& block) {
  EvaluationRules rules{block.plane, block.limitTolerancing != 0, block.mmcTolerancing != 0,
                        block.internalFeature != 0, std::nullopt};
  if (block.patternMmcBonusSet != 0) rules.patternMmcBonus = block.patternMmcBonus;
  return rules;
}

double SizeBonus(const ValueTable& t, const EvaluationRules& rules) {
  if (t.measuredRow[kRowDiameter] == 0) return 0;
  const double* d = t.values[kRowDiameter];
  // With nominal 10, plus 0.1 and minus 0.05 (not limit tolerancing), the limits are 10.1 and
  // 9.95. A hole measured at 10.02 departs 0.07 from 9.95; a boss at 10.02 departs 0.08 from 10.1.
  const double upper = rules.limitTolerancing ? d[kPlusTol] : d[kNominal] + d[kPlusTol];
  const double lower = rules.limitTolerancing ? d[kMinusTol] : d[kNominal] - d[kMinusTol];
  // A hole is at maximum material at its smallest size, a boss at its largest.
  const double departure = rules.internalFeature ? d[kActual] - lower : upper - d[kActual];
  return std::max(0.0, departure);
}

bool IsOneSidedRow(int row) { return row >= 9 && row <= 13; }

bool IsAngularRow(int row) { return row == 1 || row == 7; }

double PositionZone(const ValueTable& table, const EvaluationRules& rules) {
  return table.values[kRowPosition][kPlusTol] + MmcBonus(table, rules);
}

void EvaluateRow(ValueTable& table, const EvaluationRules& rules, int row) {
  // A row outside 0 to 17 is ignored without raising an error.
  if (row < 0 || row >= kValueRows) return;
  double* r = table.values[row];
  if (row == kRowPosition) {
    int first = 0, second = 0;
    PlaneRows(rules.plane, first, second);
    // Both axis rows must be measured; otherwise the position row keeps whatever actual and
    // measured flag it already had.
    if (table.measuredRow[first] != 0 && table.measuredRow[second] != 0) {
      const double du = table.values[first][kActual] - table.values[first][kNominal];
      const double dv = table.values[second][kActual] - table.values[second][kNominal];
      // With du 0.03 and dv 0.04 the radial offset is 0.05, so the position actual is the diameter
      // 0.1.
      r[kActual] = 2 * std::hypot(du, dv);
      r[kNominal] = 0;
      table.measuredRow[row] = 1;
    }
  }
  // Clearing both columns stops an unmeasured row from showing a deviation left over from an
  // earlier evaluation.
  if (table.measuredRow[row] == 0) {
    r[kDeviation] = 0;
    r[kOutOfTol] = 0;
    return;
  }
  double deviation = r[kActual] - r[kNominal];
  if (IsAngularRow(row)) deviation = WrapDegrees(deviation);
  r[kDeviation] = deviation;
  if (row == kRowPosition) {
    // Example: actual 0.1, stated tolerance 0.1 and an MMC bonus of 0.07 give a zone of 0.17, so
    // the result is 0.
    r[kOutOfTol] = std::max(0.0, r[kActual] - PositionZone(table, rules));
  } else if (IsOneSidedRow(row)) {
    // A zone from 0 to the tolerance (the upper limit under limit tolerancing).
    r[kOutOfTol] = std::max(0.0, r[kActual] - r[kPlusTol]);
  } else if (rules.limitTolerancing) {
    // For an angle, the limits are compared with the nominal plus the wrapped deviation. With
    // nominal 179, actual -179 and limits 178 and 182, the deviation wraps to 2, giving 181, which
    // is inside.
    r[kOutOfTol] =
        Outside(IsAngularRow(row) ? r[kNominal] + deviation : r[kActual], r[kMinusTol], r[kPlusTol]);
  } else {
    // The minus tolerance is stored as a positive amount, so it is negated here to form the lower
    // bound of the deviation.
    r[kOutOfTol] = Outside(deviation, -r[kMinusTol], r[kPlusTol]);
  }
}

void EvaluateAll(ValueTable& table, const EvaluationRules& rules) {
  for (int row = 0; row < kValueRows; ++row) EvaluateRow(table, rules, row);
}

}  // namespace corvimo::host
