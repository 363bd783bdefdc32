#pragma once

#include <optional>

#include "host/core_data_store.h"

// How the host judges one row of a value table: the deviation from the
// nominal and the amount by which the actual lies outside its tolerance zone.
namespace corvimo::host {

struct EvaluationRules {
  int plane = 2;                  // s1: which two rows the true position takes
  bool limitTolerancing = false;  // columns 2 and 3 hold upper and lower limits
  bool mmcTolerancing = false;    // the position zone grows with the size's departure from MMC
  bool internalFeature = true;    // a hole: maximum material is its smallest size
  // The MMC bonus of a pattern's position, from its holes; without one the
  // bonus comes from the table's own size row (one circle's table).
  std::optional<double> patternMmcBonus;
};

EvaluationRules RulesOf(const CoreDataBlock& block);

// Rows that carry only a plus tolerance (a zone from 0): position, profile,
// parallelism, runout, form.
bool IsOneSidedRow(int row);
// Rows that hold angles in degrees (deviations wrap at 180).
bool IsAngularRow(int row);

// How far the size in row 5 lies from maximum material (a hole's smallest
// size, a boss's largest), 0 at or beyond it: the MMC bonus that size gives
// a position.
double SizeBonus(const ValueTable& table, const EvaluationRules& rules);

// Re-evaluates one row from its actual, nominal and tolerances: columns 4
// and 5. Under limit tolerancing columns 2 and 3 are the upper and lower
// limits, else the plus and minus tolerances (the minus one given as a
// positive amount below the nominal). The position row is recomputed in
// full: its actual is the true position 2 * sqrt(du^2 + dv^2) of the two
// plane axis rows, and under MMC tolerancing its zone grows by the size's
// departure from maximum material (the pattern's bonus where the rules have
// one, else SizeBonus); column 2 keeps the stated tolerance.
// Rows that hold no measured value get 0 in columns 4 and 5.
void EvaluateRow(ValueTable& table, const EvaluationRules& rules, int row);
void EvaluateAll(ValueTable& table, const EvaluationRules& rules);

// The tolerance zone in force for the position row: the stated tolerance
// plus any MMC bonus.
double PositionZone(const ValueTable& table, const EvaluationRules& rules);

}  // namespace corvimo::host
