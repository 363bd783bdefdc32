/*
 * Turns a part's pattern into the scripted operator's job description, and checks before a job
 * starts whether that pattern can be measured. DescribePartJob reads the pattern: kind 14 is a
 * bolt circle, kind 15 a grid. It converts lengths into the host's unit, decides between holes and
 * bosses from the feature nearest the pattern's first place, and picks the touch height.
 * ProbeRefusal calls DescribePartJob only to learn whether the pattern is of holes. PatternChoice
 * and PartFileInInches supply the console line and the unit.
 */
#include "part_job.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <numbers>

#include "host/command_list.h"
#include "host/core_data_store.h"
#include "host/geometry.h"

namespace corvimo::host_app {

namespace {

// Turns the pattern's start angle, in degrees, into radians for cos and sin.
constexpr double kDegree = std::numbers::pi / 180.0;

// The feature of the part nearest to a place: the pattern's first hole tells
// whether the pattern is of holes or of bosses.
const host::PartFeature* NearestFeature(const host::Part& part, host::Vec2 place) {
  const host::PartFeature* nearest = nullptr;
  // With no features the result stays nullptr; on equal distances the first feature wins, since
  // only a strictly smaller distance replaces it.
  double best = std::numeric_limits<double>::max();
  for (const host::PartFeature& feature : part.features) {
    const double d = std::hypot(feature.nominal.u - place.u, feature.nominal.v - place.v);
    if (d < best) {
      best = d;
      nearest = &feature;
    }
  }
  return nearest;
}

QString PlaneName(host::Plane plane) {
  switch (plane) {
    case host::Plane::YZ:
      return QStringLiteral("YZ");
    case host::Plane::ZX:
      return QStringLiteral("ZX");
    case host::Plane::XY:
      break;
  }
  return QStringLiteral("XY");
}

}  // namespace

PartJob DescribePartJob(const host::Part& part, bool inches, int decimals) {
  PartJob result;
  const host::PartPattern& pattern = part.pattern;
  // Any other kind leaves `job` empty, which is how callers such as ProbeRefusal tell there is
  // nothing to measure.
  if (pattern.kind != 14 && pattern.kind != 15) {
    result.error = QStringLiteral("the part has no bolt circle or grid to measure");
    return result;
  }
  const bool circle = pattern.kind == 14;
  const double unit = inches ? host::kMmPerInch : 1.0;
  scripted::JobDescription job;
  job.pattern =
      circle ? scripted::JobDescription::Pattern::BoltCircle : scripted::JobDescription::Pattern::Rectangle;
  // The plane as an offset from XY, so XY gives 0.
  job.plane = static_cast<int>(part.plane) - static_cast<int>(host::Plane::XY);
  job.decimals = decimals;
  // The probe retracts towards the part's free side.
  job.clearDirection = part.side < 0 ? -1 : 1;

  // For a grid the pattern's origin is the first place; on a circle it is one radius out at the
  // start angle, e.g. diameter 100 and start angle 90 at origin (0,0) give (0,50).
  host::Vec2 first = pattern.origin;
  if (circle) {
    const double r = pattern.patternDiameter / 2;
    first = {pattern.origin.u + r * std::cos(pattern.startAngle * kDegree),
             pattern.origin.v + r * std::sin(pattern.startAngle * kDegree)};
  }
  const host::PartFeature* feature = NearestFeature(part, first);
  // With no feature at all the pattern counts as holes.
  job.external = feature != nullptr && feature->form == host::FeatureForm::Boss;
  // Holes are touched half way down the plate, bosses half way up.
  const double height = job.external ? feature->height / 2 : -part.thickness / 2;
  const host::Vec3 centre = part.At(pattern.origin, height);
  // Every length goes out in the host's unit, e.g. 25.4 mm becomes 1 when inches is set.
  for (int axis = 0; axis < 3; ++axis) job.centre[axis] = centre[axis] / unit;
  job.holeDiameter = pattern.holeDiameter / unit;

  // A 3 x 4 grid counts 12 holes; a circle's count1 is its hole count.
  const int holes = circle ? pattern.count1 : pattern.count1 * pattern.count2;
  if (circle) {
    job.circles = pattern.count1;
    job.patternDiameter = pattern.patternDiameter / unit;
    job.startAngle = pattern.startAngle;
    job.angleStep = pattern.angleStep;
  } else {
    job.count1 = pattern.count1;
    job.count2 = pattern.count2;
    job.spacing1 = pattern.spacing1 / unit;
    job.spacing2 = pattern.spacing2 / unit;
  }
  result.command = circle ? QStringLiteral("CIRCLE") : QStringLiteral("RECTANGLE");
  // Reads e.g. "Plate: bolt circle of 6 holes of 8 mm, plane XY".
  result.summary = QStringLiteral("%1: %2 of %3 %4 of %5 %6, plane %7")
                       .arg(part.name.isEmpty() ? QStringLiteral("Part") : part.name)
                       .arg(circle ? QStringLiteral("bolt circle") : QStringLiteral("rectangular pattern"))
                       .arg(holes)
                       .arg(job.external ? QStringLiteral("bosses") : QStringLiteral("holes"))
                       .arg(job.holeDiameter)
                       .arg(inches ? QStringLiteral("in") : QStringLiteral("mm"))
                       .arg(PlaneName(part.plane));
  result.job = job;
  return result;
}

QString PatternRefusal(const host::PartPattern& pattern) {
  const int max = host::kMaxCirclesPerPattern;
  if (pattern.kind == 14) {
    // The wizard's Next wants 3 circles at least, the library at most 1024.
    if (pattern.count1 < 3 || pattern.count1 > max) {
      return QStringLiteral("its bolt circle has %1 holes; a bolt circle is measured with 3 to %2")
          .arg(pattern.count1)
          .arg(max);
    }
    return {};
  }
  if (pattern.kind == 15) {
    // The wizard's Next wants a hole along each axis (one hole alone is
    // placed by a pure shift), the library at most 1024 in all.
    const int holes = pattern.count1 * pattern.count2;
    if (pattern.count1 < 1 || pattern.count2 < 1 || holes > max) {
      return QStringLiteral("its grid has %1 x %2 holes; a rectangular pattern is measured with 1 to %3")
          .arg(pattern.count1)
          .arg(pattern.count2)
          .arg(max);
    }
    return {};
  }
  return QStringLiteral("the part has no bolt circle or grid to measure");
}

QString ProbeRefusal(const host::Part& part, bool inches) {
  const host::PartPattern& pattern = part.pattern;
  // Only `job` and its `external` flag are used here, so the decimals passed do not matter.
  const PartJob described = DescribePartJob(part, inches, 4);
  if (!described.job || described.job->external) return {};
  // The hole must be strictly larger than the probe plus the clearance on both sides; a hole
  // exactly that size is refused.
  const double smallest = part.probeDiameter + 2 * host::kHostClearanceMm;
  if (pattern.holeDiameter > smallest) return {};
  const double unit = inches ? host::kMmPerInch : 1.0;
  const QString name = inches ? QStringLiteral("in") : QStringLiteral("mm");
  auto length = [&](double mm) { return QStringLiteral("%1 %2").arg(mm / unit).arg(name); };
  return QStringLiteral(
             "its holes of %1 are too small for the probe of %2 and the clearance of %3 on each side: a hole "
             "must be larger than %4 (a \"probe <diameter>\" line sets a smaller probe)")
      .arg(length(pattern.holeDiameter), length(part.probeDiameter), length(host::kHostClearanceMm),
           length(smallest));
}

QString PatternChoice(const host::Part& part, int chosen) {
  if (part.patterns.size() < 2) return {};
  // `chosen` counts from 1, and this line does not check its range.
  const host::PartPattern& pattern = part.patterns[static_cast<std::size_t>(chosen - 1)];
  const QString what =
      pattern.kind == 14
          ? QStringLiteral("the bolt circle of %1 holes").arg(pattern.count1)
          : QStringLiteral("the grid of %1 x %2 holes").arg(pattern.count1).arg(pattern.count2);
  return QStringLiteral("pattern %1 of %2 in the file, %3 (--pattern N measures another)")
      .arg(chosen)
      .arg(part.patterns.size())
      .arg(what);
}

bool PartFileInInches(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Only the first line that starts with "unit" decides; the word after it is compared to "in"
  // ignoring case.
  static const QRegularExpression kUnit(QStringLiteral("^\\s*unit\\s+(\\S+)"));
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = kUnit.match(line);
    if (match.hasMatch()) return match.captured(1).compare(QLatin1String("in"), Qt::CaseInsensitive) == 0;
  }
  // An unreadable file, or one with no unit line, is taken to be in millimetres.
  return false;
}

}  // namespace corvimo::host_app
