/*
 * Turns a checked PatternSpec into the records of a bolt-pattern measuring list, and derives the
 * pattern's nominal centres and measuring order. BuildCommandList runs Check first, which returns
 * the first reason the spec is refused. Only a spec that passes reaches ListWriter, which appends
 * a header (notes, units, pattern, placement, tolerances), then one block per circle in
 * MeasuringOrder, then a closing EP. NominalCentres and MeasuringOrder share the grid index
 * j*count1+i+1, so the writer can look each measured index up among the centres. FormatNumber
 * formats every command field; Length formats only the notes, with the spec's resolution.
 */
#include "host/command_list.h"

#include <QStringList>
#include <cmath>

#include "host/report_format.h"

namespace corvimo::host {
namespace {

// Each of these keys gets a TL line, in this order; a key missing from the spec's tolerances is
// written with a default Tolerance.
const char* const kToleranceOrder[] = {"D", "X", "Y", "Z", "R", "A", "P", "F"};

// Any value outside the switch falls through to XY, just as CompName falls through to OFF.
QString PlaneName(Plane plane) {
  switch (plane) {
    case Plane::YZ:
      return QStringLiteral("YZ");
    case Plane::ZX:
      return QStringLiteral("ZX");
    case Plane::XY:
      break;
  }
  return QStringLiteral("XY");
}

QString CompName(ProbeComp comp) {
  switch (comp) {
    case ProbeComp::Internal:
      return QStringLiteral("INT");
    case ProbeComp::External:
      return QStringLiteral("EXT");
    case ProbeComp::Off:
      break;
  }
  return QStringLiteral("OFF");
}

// Example: {1.5, 0, -2} gives "1.5,0,-2".
QString Join(std::initializer_list<double> values) {
  QStringList parts;
  for (double v : values) parts << FormatNumber(v);
  return parts.join(QLatin1Char(','));
}

QString Point(Vec3 p) { return Join({p.x, p.y, p.z}); }

// A bolt circle counts circleCount circles; a grid counts rows times columns, so 3 by 4 gives 12.
int CircleCount(const PatternSpec& spec) {
  return spec.kind == 14 ? spec.circleCount : spec.count1 * spec.count2;
}

// Writes the records of one pattern; its PatternSpec has been checked.
class ListWriter {
 public:
  ListWriter(const PatternSpec& spec, int touches, std::vector<CommandRecord>& out)
      : spec_(spec), touches_(touches), out_(out), axes_(AxesOf(spec.plane)) {
    // Altitude and clearance arrive in millimetres; dividing by kMmPerInch when the spec is in
    // inches puts them in the list's unit.
    unit_ = spec.inches ? kMmPerInch : 1.0;
    clearance_ = spec.clearanceMm / unit_;
    const double side = spec.clearDirection < 0 ? -1.0 : 1.0;
    height_ = spec.firstPosition[axes_.normal];
    // The travel height is the first position's normal coordinate, moved by the altitude towards
    // the clear side. Height 10, altitude 25 mm, clearDirection -1, in millimetres, gives travel
    // -15.
    travel_ = height_ + side * spec.altitudeMm / unit_;
  }

  void Write();

 private:
  // Records are appended to the caller's vector in writing order. A note is a held record prefixed
  // with "# ", so it is listed but never posted.
  void Command(const QString& text) { out_.push_back({record_flags::kCommand, text}); }
  void Note(const QString& text) { out_.push_back({record_flags::kHeld, QStringLiteral("# ") + text}); }
  // Unlike FormatNumber, keeps exactly `resolution` decimals, trailing zeros included; it is used
  // only in the notes.
  QString Length(double v) const { return QString::number(v, 'f', spec_.resolution); }

  // A machine point at plane offsets from a centre, at a normal coordinate.
  Vec3 At(Vec3 centre, double du, double dv, double normal) const {
    Vec3 p = centre;
    p[axes_.first] += du;
    p[axes_.second] += dv;
    p[axes_.normal] = normal;
    return p;
  }
  // A unit direction at `angle` radians in the plane, measured from the first axis towards the
  // second; the normal component is left as Vec3's default construction gives it.
  Vec3 Direction(double angle) const {
    Vec3 d;
    d[axes_.first] = std::cos(angle);
    d[axes_.second] = std::sin(angle);
    return d;
  }

  void Header();
  void Circle(int index, Vec3 centre);

  const PatternSpec& spec_;
  int touches_;
  std::vector<CommandRecord>& out_;
  PlaneAxes axes_;
  double unit_ = 1;
  double clearance_ = 0;
  double height_ = 0;
  double travel_ = 0;
};

void ListWriter::Header() {
  const int count = CircleCount(spec_);
  // The name goes in last: it is the operator's text and may hold a "%".
  if (spec_.kind == 14) {
    Note(QStringLiteral("Bolt circle: %1 circles of diameter %2 on diameter %3, %4 touches each: ")
             .arg(count)
             .arg(Length(spec_.diameter), Length(spec_.diameter2))
             .arg(touches_) +
         spec_.name);
  } else {
    Note(QStringLiteral("Rectangular pattern: %1 x %2 circles of diameter %3, %4 touches each: ")
             .arg(spec_.count1)
             .arg(spec_.count2)
             .arg(Length(spec_.diameter))
             .arg(touches_) +
         spec_.name);
  }
  Command(spec_.inches ? QStringLiteral("UN IN") : QStringLiteral("UN MM"));
  // The mode and the name go in one multi-argument arg call, which substitutes both in a single
  // pass, so a "%" in the name is never treated as a marker.
  Command(QStringLiteral("BP %1,%2,%3,%4,%5")
              .arg(spec_.kind)
              .arg(PlaneName(spec_.plane))
              .arg(count)
              .arg(spec_.automatic ? QStringLiteral("AUTO") : QStringLiteral("MAN"), spec_.name));
  const Vec3 p = spec_.firstPosition;
  if (spec_.kind == 14) {
    // A bolt circle's PN gives its centre, the bolt circle diameter, the first circle's angle and
    // the angle step (0 for even spacing).
    Command(QStringLiteral("PN ") + Join({p.x, p.y, p.z, spec_.diameter2, spec_.offset, spec_.offset2}));
  } else {
    // A grid's PN gives the first hole, the counts along both axes, both spacings and the
    // measuring order.
    Command(QStringLiteral("PN %1,%2,%3,%4,%5,%6")
                .arg(Point(p))
                .arg(spec_.count1)
                .arg(spec_.count2)
                .arg(FormatNumber(spec_.offset), FormatNumber(spec_.offset2))
                .arg(spec_.order));
  }
  // All eight keys are written every time, so every list carries the same TL lines whether or not
  // the spec sets them.
  for (const char* key : kToleranceOrder) {
    const auto it = spec_.tolerances.find(QString::fromLatin1(key));
    const Tolerance t = it == spec_.tolerances.end() ? Tolerance{} : it->second;
    Command(
        QStringLiteral("TL %1,%2,%3").arg(QLatin1String(key), FormatNumber(t.plus), FormatNumber(t.minus)));
  }
  // Wherever the probe stands (a job stopped inside a hole, say), straight
  // up to the travel height is the safe way out.
  if (spec_.automatic) Command(QStringLiteral("RT ") + FormatNumber(travel_));
}

void ListWriter::Circle(int index, Vec3 centre) {
  const double radius = spec_.diameter / 2;
  const bool external = spec_.compensation == ProbeComp::External;
  // Touches are spread evenly: 4 touches give a step of pi/2, so they fall at 0, 90, 180 and 270
  // degrees from the first axis.
  const double step = 2 * kPi / touches_;
  Note(QStringLiteral("Circle %1 at %2, %3")
           .arg(index)
           .arg(Length(centre[axes_.first]), Length(centre[axes_.second])));
  const Vec3 atHeight = At(centre, 0, 0, height_);
  const Vec3 firstOut = Direction(0);
  // In automatic mode a hole is entered from above its centre, straight down to the measuring
  // height; a boss is approached outside its wall at angle 0.
  if (spec_.automatic) {
    if (external) {
      // Down beside the boss, a probe radius further out than the approach.
      const Vec3 beside = At(centre, (radius + clearance_) * firstOut[axes_.first],
                             (radius + clearance_) * firstOut[axes_.second], travel_);
      Command(QStringLiteral("GO %1,%2").arg(Point(beside), Point(firstOut)));
      Command(QStringLiteral("GO %1,%2").arg(Point(At(beside, 0, 0, height_)), Point(firstOut)));
    } else {
      Command(QStringLiteral("GO ") + Point(At(centre, 0, 0, travel_)));
      Command(QStringLiteral("GO ") + Point(atHeight));
    }
  }
  // CS opens the circle with its index, its centre at the measuring height, its diameter, the
  // touch count and the compensation; every PT up to CE belongs to it.
  Command(QStringLiteral("CS %1,%2,%3,%4,%5")
              .arg(index)
              .arg(Point(atHeight), FormatNumber(spec_.diameter))
              .arg(touches_)
              .arg(CompName(spec_.compensation)));
  for (int t = 0; t < touches_; ++t) {
    const Vec3 out = Direction(t * step);
    const Vec3 surface = At(centre, radius * out[axes_.first], radius * out[axes_.second], height_);
    // The approach runs into the material: outwards in a hole, inwards on a boss.
    const Vec3 into = external ? -1.0 * out : out;
    // Between touches on a boss, the machine is told to move round the centre by one step in
    // degrees (90 for 4 touches), so it stays outside the wall. The first touch needs no such
    // move, because the probe already stands at angle 0.
    if (spec_.automatic && external && t > 0) {
      Command(QStringLiteral("MA %1,%2").arg(Point(atHeight), FormatNumber(step * 180 / kPi)));
    }
    // Each touch gives the nominal surface point, the approach direction and the clearance in the
    // list's unit.
    Command(QStringLiteral("PT %1,%2,%3").arg(Point(surface), Point(into), FormatNumber(clearance_)));
  }
  Command(QStringLiteral("CE %1").arg(index));
  if (spec_.automatic) {
    // Leaving mirrors entering: a boss is left straight up from beside its last touch, a hole by
    // going back to the centre and then up to travel height.
    if (external) {
      const Vec3 last = Direction((touches_ - 1) * step);
      const Vec3 up = At(centre, (radius + clearance_) * last[axes_.first],
                         (radius + clearance_) * last[axes_.second], travel_);
      Command(QStringLiteral("GO %1,%2").arg(Point(up), Point(last)));
    } else {
      Command(QStringLiteral("GO ") + Point(atHeight));
      Command(QStringLiteral("GO ") + Point(At(centre, 0, 0, travel_)));
    }
  }
  // The report is asked for only after CE, once the circle is complete; Check has already parsed
  // this format.
  if (!spec_.circleFormat.isEmpty()) Command(QStringLiteral("RC %1,%2").arg(index).arg(spec_.circleFormat));
}

void ListWriter::Write() {
  Header();
  const std::vector<Vec3> centres = NominalCentres(spec_);
  // MeasuringOrder gives 1-based indices, hence index - 1 into the centres.
  for (int index : MeasuringOrder(spec_)) Circle(index, centres[static_cast<std::size_t>(index - 1)]);
  Command(QStringLiteral("EP"));
}

// Returns the first reason the pattern is refused, or empty when it passes. The checks run in this
// order so later ones, such as the count limit and the overlap test, can rely on earlier ones.
QString Check(const PatternSpec& spec, int touches) {
  if (spec.kind != 14 && spec.kind != 15) return QStringLiteral("no bolt pattern has been started");
  if (!spec.planeSet) return QStringLiteral("no working plane has been chosen");
  if (touches < 3) return QStringLiteral("a circle needs at least 3 touches");
  if (touches > kMaxTouchesPerCircle)
    return QStringLiteral("a circle takes at most %1 touches").arg(kMaxTouchesPerCircle);
  // Written as a negated comparison so that a NaN diameter is refused as well.
  if (!(spec.diameter > 0)) return QStringLiteral("the circle diameter must be above 0");
  if (spec.kind == 14) {
    if (spec.circleCount < 3) return QStringLiteral("a bolt circle needs at least 3 circles");
    if (!(spec.diameter2 > 0)) return QStringLiteral("the bolt circle diameter must be above 0");
  } else {
    if (spec.count1 < 1 || spec.count2 < 1) return QStringLiteral("the pattern has no circles");
    if (spec.order != kDiagonalByRow && spec.order != kDiagonalByColumn && spec.order != kSquareByRow &&
        spec.order != kSquareByColumn)
      return QStringLiteral("measuring order %1 is not 1, 2, -1 or -2").arg(spec.order);
  }
  // The circles' report format is checked here, with the rest of the list:
  // found bad at the first "RC", it would stop the job after the machine had
  // measured a hole.
  if (!spec.circleFormat.isEmpty()) {
    QString why;
    if (!ParseReportFormat(spec.circleFormat, &why))
      return QStringLiteral("the circle report format \"%1\" is not usable: %2").arg(spec.circleFormat, why);
  }
  // The circle limit is checked before the overlap test, which compares every pair; at most 1024
  // circles keeps that to 523776 comparisons.
  if (CircleCount(spec) > kMaxCirclesPerPattern)
    return QStringLiteral("a pattern takes at most %1 circles").arg(kMaxCirclesPerPattern);
  const std::vector<Vec3> centres = NominalCentres(spec);
  for (std::size_t a = 0; a < centres.size(); ++a) {
    for (std::size_t b = a + 1; b < centres.size(); ++b) {
      // Two centres closer than one circle diameter mean overlapping circles. A grid with spacing
      // 0, for instance, puts all its centres in one place and is refused here.
      if ((centres[a] - centres[b]).Length() < spec.diameter)
        return QStringLiteral("circles %1 and %2 overlap").arg(a + 1).arg(b + 1);
    }
  }
  return {};
}

}  // namespace

// Examples: 2.5 prints as "2.500000" and becomes "2.5"; 3 becomes "3"; -0.0000001 prints as
// "-0.000000", loses its zeros and its point to become "-0", and is written "0".
QString FormatNumber(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  // Zeros are trimmed only when there is a decimal point, so "100" keeps its zeros.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

std::vector<Vec3> NominalCentres(const PatternSpec& spec) {
  std::vector<Vec3> centres;
  const PlaneAxes axes = AxesOf(spec.plane);
  auto place = [&](double du, double dv) {
    Vec3 p = spec.firstPosition;
    p[axes.first] += du;
    p[axes.second] += dv;
    centres.push_back(p);
  };
  if (spec.kind == 14) {
    // No circles gives no centres, and also avoids dividing 360 by zero below.
    if (spec.circleCount < 1) return centres;
    // An angle step of 0 spreads the circles evenly. Example: 4 circles, offset 45, diameter2 100
    // place centres at 45, 135, 225 and 315 degrees, 50 from the centre.
    const double step = spec.offset2 == 0 ? 360.0 / spec.circleCount : spec.offset2;
    for (int k = 0; k < spec.circleCount; ++k) {
      const double a = (spec.offset + k * step) * kPi / 180.0;
      place(spec.diameter2 / 2 * std::cos(a), spec.diameter2 / 2 * std::sin(a));
    }
  } else {
    // The first axis runs inside, so grid position (i, j) gets index j*count1+i+1, the same index
    // MeasuringOrder uses.
    for (int j = 0; j < spec.count2; ++j)
      for (int i = 0; i < spec.count1; ++i) place(i * spec.offset, j * spec.offset2);
  }
  return centres;
}

std::vector<int> MeasuringOrder(const PatternSpec& spec) {
  std::vector<int> order;
  if (spec.kind == 14) {
    for (int k = 1; k <= spec.circleCount; ++k) order.push_back(k);
    return order;
  }
  const int n1 = spec.count1, n2 = spec.count2;
  auto index = [&](int i, int j) { return j * n1 + i + 1; };
  // Any order other than the two by-row values counts as by column, and any negative order counts
  // as square.
  const bool byRow = spec.order == kDiagonalByRow || spec.order == kSquareByRow;
  const bool square = spec.order < 0;
  const int outer = byRow ? n2 : n1;
  const int inner = byRow ? n1 : n2;
  // For a 3 by 2 grid: diagonal by row gives 1,2,3,4,5,6; square by row gives 1,2,3,6,5,4;
  // diagonal by column gives 1,4,2,5,3,6; square by column gives 1,4,5,2,3,6.
  for (int o = 0; o < outer; ++o) {
    for (int k = 0; k < inner; ++k) {
      // In square order every second pass runs backwards, so the probe carries on from where the
      // last pass ended.
      const int step = (square && o % 2 == 1) ? inner - 1 - k : k;
      order.push_back(byRow ? index(step, o) : index(o, step));
    }
  }
  return order;
}

// On a refusal, ok stays false, records stay empty and error holds the reason.
CommandListResult BuildCommandList(const PatternSpec& spec, int touches) {
  CommandListResult result;
  result.error = Check(spec, touches);
  if (!result.error.isEmpty()) return result;
  ListWriter(spec, touches, result.records).Write();
  result.ok = true;
  return result;
}

}  // namespace corvimo::host
