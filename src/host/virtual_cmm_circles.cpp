// The circles of a pattern on the virtual machine: a circle started ("CS"),
// its touches gathered, fitted when it ends ("CE") into a value table of
// its own, and that table reported ("RC").
#include "host/virtual_cmm.h"

#include <algorithm>
#include <utility>

#include "host/evaluation.h"
#include "host/fitting.h"
#include "host/virtual_cmm_internal.h"

namespace corvimo::host {

// Starts from the host's rules, taken by value, and swaps in what belongs to this one circle: the
// pattern's plane, hole or boss from the circle's compensation, and no pattern MMC bonus, which
// FillPatternTable writes into the pattern's own block instead.
EvaluationRules CircleRules(EvaluationRules host, Plane plane, const CircleResult& circle) {
  host.plane = static_cast<int>(plane);
  host.internalFeature = circle.internal;
  host.patternMmcBonus.reset();
  return host;
}

// Opens a circle of the pattern begun by BP, and only one circle may be open at a time. Nothing is
// stored until every field has passed, so a rejected CS leaves no circle open.
CmmStatus VirtualCmm::CircleStart(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("CS before BP"));
  if (circle_)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("CS while circle %1 is open").arg(circle_->index));
  if (f.size() != 7)
    return Fail(CmmStatus::BadArgument, QStringLiteral("CS takes index,x,y,z,diameter,touches,comp"));
  auto c = std::make_unique<CircleInProgress>();
  double v[4] = {};
  // Fields 1 to 4 (x, y, z and the diameter) fill the four slots of v; they are turned into
  // millimetres further down.
  if (const CmmStatus read = ReadNumbers(f, 1, v); read != CmmStatus::Ok) return read;
  // An index that was already measured is accepted again, and CircleEnd then replaces the earlier
  // result.
  if (!ToWhole(f[0], c->index) || c->index < 1 || c->index > patternInProgress_->count)
    return Fail(CmmStatus::BadArgument,
                QStringLiteral("circle index \"%1\" is not in the pattern").arg(f[0]));
  if (!ToWhole(f[5], c->expected) || c->expected < 3)
    return Fail(CmmStatus::BadArgument, QStringLiteral("a circle needs at least 3 touches"));
  const QString comp = f[6].toUpper();
  if (comp == QLatin1String("INT"))
    c->comp = ProbeComp::Internal;
  else if (comp == QLatin1String("EXT"))
    c->comp = ProbeComp::External;
  else if (comp == QLatin1String("OFF"))
    c->comp = ProbeComp::Off;
  else
    return Fail(CmmStatus::BadArgument,
                QStringLiteral("compensation \"%1\" is not INT, EXT or OFF").arg(f[6]));
  c->nominalCentre = {ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  c->nominalDiameter = ToMm(v[3]);
  // The negated test turns away NaN as well as zero and negative diameters.
  if (!(c->nominalDiameter > 0))
    return Fail(CmmStatus::BadArgument, QStringLiteral("circle diameter not above 0"));
  // The pattern keeps the compensation of the last circle started; FillPatternTable reads it to
  // mark the pattern internal or not.
  patternInProgress_->comp = c->comp;
  circle_ = std::move(c);
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::CircleEnd(const QStringList& f) {
  if (!circle_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("CE without CS"));
  int index = 0;
  if (f.size() != 1 || !ToWhole(f[0], index) || index != circle_->index)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("CE does not close circle %1").arg(circle_->index));
  // A circle fitted through fewer touches than announced would pass for a
  // full measurement; the circle stays open for the touches still missing.
  if (static_cast<int>(circle_->points.size()) < circle_->expected)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("circle %1 has %2 of %3 touches")
                                              .arg(index)
                                              .arg(circle_->points.size())
                                              .arg(circle_->expected));
  // From here the circle is closed whatever follows: if the fit below fails, its touches are
  // discarded and a new CS is needed.
  std::unique_ptr<CircleInProgress> c = std::move(circle_);
  const Plane plane = patternInProgress_->plane;
  std::vector<Vec2> uv;
  double height = 0;
  // Touches are fitted in the pattern's plane, while their heights along the normal are averaged,
  // e.g. touches at z -5, -5.2 and -4.8 in XY put the centre at z -5.
  for (const Vec3& p : c->points) {
    uv.push_back(ToPlane(plane, p));
    height += NormalOf(plane, p);
  }
  const CircleFit fit = FitCircle(uv);
  if (!fit.ok)
    return Fail(CmmStatus::FitFailed,
                QStringLiteral("circle %1: %2 touches do not make a circle").arg(index).arg(uv.size()));
  CircleResult result;
  result.index = c->index;
  result.nominalCentre = c->nominalCentre;
  result.nominalDiameter = c->nominalDiameter;
  result.centre = FromPlane(plane, fit.centre.u, fit.centre.v, height / static_cast<double>(uv.size()));
  result.diameter = 2 * fit.radius;
  result.form = fit.form;
  // Position is diametral and in the plane only: a fitted centre 0.03 from the nominal gives 0.06,
  // whatever the normal coordinates are.
  result.position = 2 * Distance(fit.centre, ToPlane(plane, c->nominalCentre));
  // OFF counts as internal alongside INT; only EXT makes a boss.
  result.internal = c->comp != ProbeComp::External;
  result.points = std::move(c->points);
  // CircleTable dereferences the pattern in progress, which is set whenever a circle is open
  // because CS requires it.
  result.table = CircleTable(result);
  // Each index keeps at most one result. A re-measured circle replaces the old one and moves to
  // the end of circles_; EndPattern puts them back in index order.
  std::erase_if(circles_, [&](const CircleResult& r) { return r.index == result.index; });
  circles_.push_back(std::move(result));
  return CmmStatus::Ok;
}

// Builds the circle's own value table in host units and evaluates it under CircleRules; the table
// is returned and never written into the store.
ValueTable VirtualCmm::CircleTable(const CircleResult& circle) const {
  ValueTable t{};
  const PatternInProgress& p = *patternInProgress_;
  const bool limits = store_->With([](const CoreDataBlock& b) { return b.limitTolerancing != 0; });
  auto put = [&](int row, double actual, double nominal, const Tolerance& zone) {
    PutTableRow(t, row, actual, nominal, zone, [&](double v) { return ToHostUnits(v); });
  };
  for (int axis = 0; axis < 3; ++axis) {
    // Under limit tolerancing the TL zones are limits on the pattern origin, and shift moves them
    // to this circle. For example, origin x 0, circle nominal x 25 and X limits 0.1 and -0.1 give
    // 25.1 and 24.9. Plus and minus tolerances ignore the shift.
    const double shift = circle.nominalCentre[axis] - p.origin[axis];
    put(kRowX + axis, circle.centre[axis], circle.nominalCentre[axis],
        p.Zone(kToleranceKeys[1 + axis], limits, 1, shift));
  }
  // A circle's size is judged by the hole diameter's zone, as a diameter and
  // as a radius; "R" belongs to the pattern circle.
  put(kRowDiameter, circle.diameter, circle.nominalDiameter, p.Zone(QStringLiteral("D"), limits));
  // Scale 0.5 halves the diameter's zone, e.g. 0.02 and 0.01 become 0.01 and 0.005 on the radius
  // row.
  put(kRowRadiusOfSize, circle.diameter / 2, circle.nominalDiameter / 2,
      p.Zone(QStringLiteral("D"), limits, 0.5));
  put(kRowPosition, 0, 0, p.Zone(QStringLiteral("P"), limits));
  t.measuredRow[kRowPosition] = 0;  // computed from the axis rows
  put(kRowForm, circle.form, 0, p.Zone(QStringLiteral("F"), limits));
  // The host's rules are read in a separate locked call from the limit flag above.
  const EvaluationRules host = store_->With([](const CoreDataBlock& b) { return RulesOf(b); });
  EvaluateAll(t, CircleRules(host, p.plane, circle));
  return t;
}

// Queues the stored table of an already measured circle onto the feature's pending report. Fields
// keeps the format whole even if it contains commas.
CmmStatus VirtualCmm::CircleReportRecord(const QString& rest) {
  const QStringList f = Fields(rest, 2);
  int index = 0;
  if (f.size() != 2 || !ToWhole(f[0], index))
    return Fail(CmmStatus::BadArgument, QStringLiteral("RC takes index,format"));
  QString error;
  const std::optional<ReportFormat> format = ParseReportFormat(f[1], &error);
  if (!format) return Fail(CmmStatus::BadArgument, error);
  const auto it =
      std::find_if(circles_.begin(), circles_.end(), [&](const CircleResult& c) { return c.index == index; });
  if (it == circles_.end())
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("circle %1 has not been measured").arg(index));
  pendingReport_.circles.push_back({index, *format, it->table});
  return CmmStatus::Ok;
}
}  // namespace corvimo::host
