// The patterns of the virtual machine: a pattern begun ("BP") with its
// nominal ("PN") and tolerances ("TL"), and ended ("EP") by fitting the
// bolt circle or the grid through its measured circles, which fills the
// value table and the graph of the core data.
#include "host/virtual_cmm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "host/evaluation.h"
#include "host/fitting.h"
#include "host/virtual_cmm_internal.h"

namespace corvimo::host {
namespace {

// Plane names are matched regardless of case; any other text gives no plane.
std::optional<Plane> PlaneOf(const QString& text) {
  const QString p = text.toUpper();
  if (p == QLatin1String("XY")) return Plane::XY;
  if (p == QLatin1String("YZ")) return Plane::YZ;
  if (p == QLatin1String("ZX")) return Plane::ZX;
  return std::nullopt;
}

}  // namespace

// Every field is checked before anything changes, so a rejected BP leaves the earlier pattern,
// circles and report in place.
CmmStatus VirtualCmm::BeginPattern(const QStringList& f) {
  if (f.size() != 5)
    return Fail(CmmStatus::BadArgument, QStringLiteral("BP takes kind,plane,count,mode,name"));
  auto p = std::make_unique<PatternInProgress>();
  const std::optional<Plane> plane = PlaneOf(f[1]);
  const QString mode = f[3].toUpper();
  if (!ToWhole(f[0], p->kind) || (p->kind != 14 && p->kind != 15))
    return Fail(CmmStatus::BadArgument, QStringLiteral("pattern kind \"%1\" is not 14 or 15").arg(f[0]));
  if (!plane)
    return Fail(CmmStatus::BadArgument, QStringLiteral("plane \"%1\" is not XY, YZ or ZX").arg(f[1]));
  // The count is capped at kMaxGraphCircles, and FillGraph also stops at the size of its own
  // array.
  if (!ToWhole(f[2], p->count) || p->count < 1 || p->count > kMaxGraphCircles)
    return Fail(CmmStatus::BadArgument, QStringLiteral("circle count \"%1\" is out of range").arg(f[2]));
  if (mode != QLatin1String("AUTO") && mode != QLatin1String("MAN"))
    return Fail(CmmStatus::BadArgument, QStringLiteral("mode \"%1\" is neither AUTO nor MAN").arg(f[3]));
  p->plane = *plane;
  p->automatic = mode == QLatin1String("AUTO");
  p->name = f[4];
  // A new pattern starts a new feature: any open circle, measured circles, ended pattern and
  // pending report are dropped, and the feature is marked open and unreported.
  patternInProgress_ = std::move(p);
  featureOpen_ = true;
  featureReported_ = false;
  circle_.reset();
  circles_.clear();
  pattern_.reset();
  pendingReport_ = {};
  store_->Modify([&](CoreDataBlock& b) { b.plane = static_cast<std::int16_t>(*plane); });
  return CmmStatus::Ok;
}

// Both kinds start with the origin x, y, z. A bolt circle (14) then adds diameter, start angle and
// step; a grid (15) adds two counts, two spacings and an order.
CmmStatus VirtualCmm::PatternNominal(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("PN before BP"));
  PatternInProgress& p = *patternInProgress_;
  const int expected = p.kind == 14 ? 6 : 8;
  if (f.size() != expected)
    return Fail(CmmStatus::BadArgument, QStringLiteral("PN of this pattern takes %1 fields").arg(expected));
  double v[6] = {};
  // Only the first 6 fields of a bolt circle, or the first 3 of a grid, are plain numbers; the
  // grid's other fields are read one by one below.
  if (const CmmStatus read = ReadNumbers(f, 0, std::span(v).first(p.kind == 14 ? 6 : 3));
      read != CmmStatus::Ok)
    return read;
  p.origin = {ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  if (p.kind == 14) {
    p.patternDiameter = ToMm(v[3]);
    // Angles stay in degrees; only lengths pass through ToMm.
    p.startAngle = v[4];
    p.angleStep = v[5];
    if (!(p.patternDiameter > 0))
      return Fail(CmmStatus::BadArgument, QStringLiteral("pattern diameter not above 0"));
  } else {
    double s1 = 0, s2 = 0;
    // The counts must multiply to the BP count, e.g. 6 circles as 3 by 2 or 2 by 3.
    if (!ToWhole(f[3], p.count1) || !ToWhole(f[4], p.count2) || !ToNumber(f[5], s1) || !ToNumber(f[6], s2) ||
        !ToWhole(f[7], p.order) || p.count1 < 1 || p.count2 < 1 || p.count1 * p.count2 != p.count)
      return Fail(CmmStatus::BadArgument,
                  QStringLiteral("PN fields do not describe a grid of %1 circles").arg(p.count));
    p.spacing1 = ToMm(s1);
    p.spacing2 = ToMm(s2);
  }
  // A later PN overwrites this nominal, and EndPattern refuses to run without one.
  p.hasNominal = true;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::ToleranceRecord(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("TL before BP"));
  if (f.size() != 3) return Fail(CmmStatus::BadArgument, QStringLiteral("TL takes key,plus,minus"));
  const QString key = f[0].toUpper();
  Tolerance t;
  if (!kToleranceKeys.contains(key))
    return Fail(CmmStatus::BadArgument, QStringLiteral("tolerance key \"%1\" is unknown").arg(f[0]));
  if (!ToNumber(f[1], t.plus) || !ToNumber(f[2], t.minus))
    return Fail(CmmStatus::BadArgument, QStringLiteral("TL tolerances must be numbers"));
  // Every key except the angle "A" is a length and is kept in millimetres; a repeated key replaces
  // the earlier values.
  if (key != QLatin1String("A")) t = {ToMm(t.plus), ToMm(t.minus)};
  patternInProgress_->tolerances[key] = t;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::EndPattern() {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("EP before BP"));
  if (circle_)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("EP while circle %1 is open").arg(circle_->index));
  const PatternInProgress& p = *patternInProgress_;
  if (!p.hasNominal)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("EP before the pattern's nominal (PN)"));
  std::vector<const CircleResult*> byIndex(static_cast<std::size_t>(p.count), nullptr);
  // CircleStart keeps each index within 1..count, and BeginPattern empties circles_ when it
  // replaces the pattern, so index - 1 always falls inside byIndex.
  for (const CircleResult& c : circles_) byIndex[static_cast<std::size_t>(c.index - 1)] = &c;
  for (int k = 0; k < p.count; ++k)
    if (byIndex[static_cast<std::size_t>(k)] == nullptr)
      return Fail(CmmStatus::OutOfSequence, QStringLiteral("circle %1 has not been measured").arg(k + 1));

  PatternResult result;
  result.kind = p.kind;
  result.name = p.name;
  result.plane = p.plane;
  result.nominalOrigin = p.origin;
  std::vector<Vec2> centres;
  double height = 0, diameterSum = 0, nominalDiameterSum = 0;
  // Walks the circles in index order, so centres[k] and result.circles[k] belong to circle k + 1
  // whatever order they were measured in.
  for (const CircleResult* c : byIndex) {
    centres.push_back(ToPlane(p.plane, c->centre));
    height += NormalOf(p.plane, c->centre);
    diameterSum += c->diameter;
    nominalDiameterSum += c->nominalDiameter;
    result.circles.push_back(*c);
  }
  const double n = static_cast<double>(p.count);
  height /= n;

  if (p.kind == 14) {
    const CircleFit fit = FitCircle(centres);
    if (!fit.ok)
      return Fail(CmmStatus::FitFailed, QStringLiteral("the circle centres do not make a bolt circle"));
    // The pattern's turn: the mean of each hole's angular departure.
    const double step = p.angleStep == 0 ? 360.0 / p.count : p.angleStep;
    double sx = 0, sy = 0;
    for (int k = 0; k < p.count; ++k) {
      const Vec2 c = centres[static_cast<std::size_t>(k)];
      const double measured = std::atan2(c.v - fit.centre.v, c.u - fit.centre.u);
      const double nominal = (p.startAngle + k * step) * kPi / 180.0;
      // Summing unit vectors of the departures, rather than the angles themselves, keeps the mean
      // right across the wrap: departures of 359 and 1 degrees average to 0, not 180.
      sx += std::cos(measured - nominal);
      sy += std::sin(measured - nominal);
    }
    result.origin = FromPlane(p.plane, fit.centre.u, fit.centre.v, height);
    result.nominalDiameter = p.patternDiameter;
    result.diameter = 2 * fit.radius;
    result.nominalAngle = p.startAngle;
    result.angle = p.startAngle + std::atan2(sy, sx) * 180.0 / kPi;
    result.form = fit.form;
  } else {
    std::vector<Vec2> nominal;
    for (int k = 0; k < p.count; ++k) {
      // Nominal holes run along the first axis first. For example, with count1 3, k 4 lands at i
      // 1, j 1, spaced spacing1 and spacing2 from the origin.
      const int i = k % p.count1, j = k / p.count1;
      const Vec2 o = ToPlane(p.plane, p.origin);
      nominal.push_back({o.u + i * p.spacing1, o.v + j * p.spacing2});
    }
    // The rigid fit maps the nominal grid onto the measured centres. Its worst residual, doubled,
    // becomes the grid's form, and the image of the first nominal hole becomes its origin.
    const RigidFit fit = FitRigid(nominal, centres);
    double worst = 0;
    for (int k = 0; k < p.count; ++k)
      worst = std::max(worst, Distance(fit.Map(nominal[static_cast<std::size_t>(k)]),
                                       centres[static_cast<std::size_t>(k)]));
    const Vec2 origin = fit.Map(nominal[0]);
    result.origin = FromPlane(p.plane, origin.u, origin.v, height);
    result.nominalDiameter = nominalDiameterSum / n;
    result.diameter = diameterSum / n;
    result.nominalAngle = 0;
    result.angle = fit.angle * 180.0 / kPi;
    result.form = 2 * worst;
  }
  // Position is diametral and in the plane: an origin 0.04 from nominal gives 0.08.
  result.position = 2 * Distance(ToPlane(p.plane, result.origin), ToPlane(p.plane, p.origin));
  FillPatternTable(result);
  FillGraph(result);
  // pattern_ is set only after every step has succeeded. The pattern in progress is kept, so its
  // zones stay readable afterwards.
  pattern_ = std::move(result);
  return CmmStatus::Ok;
}

// Rebuilds the core block's table from the pattern result and the TL zones kept in the pattern in
// progress. It then sets the plane, type, internal flag and pattern MMC bonus, and evaluates every
// row.
void VirtualCmm::FillPatternTable(const PatternResult& result) {
  const PatternInProgress& p = *patternInProgress_;
  store_->Modify([&](CoreDataBlock& b) {
    ValueTable& t = b.table;
    t = ValueTable{};
    const bool limits = b.limitTolerancing != 0;
    const bool inches = b.inches != 0;
    // Lengths go to inches when the block says so; the angle row passes lengths as false and stays
    // in degrees.
    auto put = [&](int row, double actual, double nominal, const Tolerance& zone, bool lengths = true) {
      PutTableRow(t, row, actual, nominal, zone,
                  [&](double v) { return lengths && inches ? v / kMmPerInch : v; });
    };
    auto zone = [&](const char* key, double scale = 1) {
      return p.Zone(QString::fromLatin1(key), limits, scale);
    };
    put(kRowAngle, result.angle, result.nominalAngle, zone("A"), false);
    for (int axis = 0; axis < 3; ++axis)
      put(kRowX + axis, result.origin[axis], result.nominalOrigin[axis],
          p.Zone(kToleranceKeys[1 + axis], limits));
    if (result.kind == 14) {
      // The size rows of a bolt circle are the pattern circle's, all judged
      // by its radius's zone: a circle in tolerance as a radius is in
      // tolerance as a diameter.
      put(kRowRadius, result.diameter / 2, result.nominalDiameter / 2, zone("R"));
      // Scale 2 doubles the radius zone for the diameter row, e.g. R 0.05 gives D 0.1.
      put(kRowDiameter, result.diameter, result.nominalDiameter, zone("R", 2));
      put(kRowRadiusOfSize, result.diameter / 2, result.nominalDiameter / 2, zone("R"));
    } else {
      // A grid's size rows are its holes' mean size.
      put(kRowDiameter, result.diameter, result.nominalDiameter, zone("D"));
      // Scale 0.5 halves the hole diameter's zone for the radius row.
      put(kRowRadiusOfSize, result.diameter / 2, result.nominalDiameter / 2, zone("D", 0.5));
    }
    put(kRowPosition, 0, 0, zone("P"));
    t.measuredRow[kRowPosition] = 0;  // EvaluateRow makes it from the axis rows
    put(kRowForm, result.form, 0, zone("F"));
    b.plane = static_cast<std::int16_t>(result.plane);
    b.featureType = result.kind == 14 ? 5 : 29;
    // The flag comes from the pattern's last CS: only EXT makes it a boss.
    b.internalFeature = p.comp == ProbeComp::External ? 0 : 1;
    // Moving the pattern moves every hole: it may move as far as the hole
    // nearest to maximum material allows, so that hole's bonus is the
    // pattern's. (Each hole's own table keeps its own.) The rules come from
    // this block: the store is locked here.
    const EvaluationRules host = RulesOf(b);
    // Starting at infinity lets the first circle set the minimum. With no circles, the flag and
    // the bonus are both written as 0 instead.
    double bonus = std::numeric_limits<double>::infinity();
    for (const CircleResult& c : result.circles)
      bonus = std::min(bonus, SizeBonus(c.table, CircleRules(host, p.plane, c)));
    b.patternMmcBonusSet = result.circles.empty() ? 0 : 1;
    b.patternMmcBonus = result.circles.empty() ? 0 : bonus;
    // RulesOf is called again rather than reusing host, which was read before the bonus fields
    // were written.
    EvaluateAll(t, RulesOf(b));
  });
}

// Writes the pattern's picture into the core block in host units, with nominal and actual values
// side by side and a pattern diameter of 0 for a grid.
void VirtualCmm::FillGraph(const PatternResult& result) {
  store_->Modify([&](CoreDataBlock& b) {
    GraphData& g = b.graph;
    const double unit = b.inches != 0 ? kMmPerInch : 1.0;
    g.kind = result.kind;
    g.plane = static_cast<std::int32_t>(result.plane);
    g.inches = b.inches;
    g.circleCount = static_cast<std::int32_t>(result.circles.size());
    const Vec2 nominal = ToPlane(result.plane, result.nominalOrigin);
    const Vec2 actual = ToPlane(result.plane, result.origin);
    g.nominalCentreU = nominal.u / unit;
    g.nominalCentreV = nominal.v / unit;
    g.actualCentreU = actual.u / unit;
    g.actualCentreV = actual.v / unit;
    g.nominalPatternDiameter = result.kind == 14 ? result.nominalDiameter / unit : 0;
    g.actualPatternDiameter = result.kind == 14 ? result.diameter / unit : 0;
    // Copies at most as many circles as the graph's array holds.
    for (std::size_t k = 0; k < result.circles.size() && k < std::size(g.circles); ++k) {
      const CircleResult& c = result.circles[k];
      const Vec2 n = ToPlane(result.plane, c.nominalCentre);
      const Vec2 a = ToPlane(result.plane, c.centre);
      g.circles[k] = {n.u / unit,        n.v / unit, c.nominalDiameter / unit, a.u / unit, a.v / unit,
                      c.diameter / unit, 1};
    }
  });
}

}  // namespace corvimo::host
