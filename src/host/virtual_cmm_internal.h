#pragma once

// What the parts of the virtual machine share and nothing else needs: the
// records of the pattern and the circle being measured, the readers of a
// command's fields, and the writing of one value-table row. Only the
// virtual_cmm*.cpp files include it.

#include <QString>
#include <QStringList>
#include <cmath>
#include <map>
#include <vector>

#include "host/command_list.h"
#include "host/evaluation.h"
#include "host/virtual_cmm.h"

namespace corvimo::host {

// The keys a "TL" record takes; X, Y and Z follow the diameter in the order
// of the value table's axis rows.
extern const QStringList kToleranceKeys;

// Splits "a,b,c" into at most `most` fields, the last taking the rest of the
// text (it may be a name with commas); fields are trimmed.
QStringList Fields(const QString& rest, int most = -1);

// A number of a command: C locale, finite and within any machine's reach.
bool ToNumber(const QString& text, double& value);

bool ToWhole(const QString& text, int& value);

inline double Distance(Vec2 a, Vec2 b) { return std::hypot(a.u - b.u, a.v - b.v); }

// How one circle of a pattern is judged under the host's rules: in the
// pattern's plane, as a hole or a boss, its position's MMC bonus from its
// own size.
EvaluationRules CircleRules(EvaluationRules host, Plane plane, const CircleResult& circle);

struct VirtualCmm::CircleInProgress {
  int index = 0;
  Vec3 nominalCentre;
  double nominalDiameter = 0;
  int expected = 0;
  ProbeComp comp = ProbeComp::Internal;
  std::vector<Vec3> points;
};

struct VirtualCmm::PatternInProgress {
  int kind = 14;
  Plane plane = Plane::XY;
  int count = 0;
  bool automatic = true;
  QString name;
  bool hasNominal = false;
  Vec3 origin;  // millimetres
  double patternDiameter = 0;
  double startAngle = 0;
  double angleStep = 0;
  int count1 = 0, count2 = 0, order = 1;
  double spacing1 = 0, spacing2 = 0;
  std::map<QString, Tolerance> tolerances;  // as the TL records gave them; millimetres, "A" in degrees
  ProbeComp comp = ProbeComp::Internal;

  // The zone a value-table row takes from the TL record of `key`, as columns
  // 2 and 3 keep it. TL carries what the host's own table carries in those
  // columns: plus and minus tolerances, or under limit tolerancing the upper
  // and lower limits of the pattern's quantity of that key (what an agent
  // copies from the current feature comes back unchanged). `scale` turns
  // that quantity into the row's: 2 for a pattern diameter judged by the
  // radius's zone, 0.5 for a hole's radius judged by the diameter's. `shift`
  // carries limits from the pattern's nominal to the row's: a circle's
  // centre lies away from the pattern's, tolerances do not care.
  Tolerance Zone(const QString& key, bool limits, double scale = 1, double shift = 0) const {
    const auto it = tolerances.find(key);
    const Tolerance t = it == tolerances.end() ? Tolerance{} : it->second;
    if (!limits) return {t.plus * scale, t.minus * scale};
    return {t.plus * scale + shift, t.minus * scale + shift};
  }
};

// One row of a value table: actual, nominal and its zone as the host keeps
// it in columns 2 and 3 (a one-sided row has only column 2). `conv` turns
// millimetres into the host's units.
template <class Convert>
void PutTableRow(ValueTable& t, int row, double actual, double nominal, const Tolerance& zone, Convert conv) {
  double* r = t.values[row];
  r[kActual] = conv(actual);
  r[kNominal] = conv(nominal);
  r[kPlusTol] = conv(zone.plus);
  if (!IsOneSidedRow(row)) r[kMinusTol] = conv(zone.minus);
  t.measuredRow[row] = 1;
}

}  // namespace corvimo::host
