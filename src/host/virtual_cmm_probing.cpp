// Motion and probing of the virtual machine: moves, arcs and retracts that
// must not run the probe into the part, and touches that find its material,
// automatic or guided by hand.
#include "host/virtual_cmm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "host/virtual_cmm_internal.h"

namespace corvimo::host {
namespace {

// This slack lets a ball that exactly meets a hole wall count as clear in Collides.
constexpr double kEpsilon = 1e-9;

// Steps of at most `step` along a path of `length`, between 1 and a cap.
int StepsAlong(double length, double step, int least) {
  // For example, a length of 10 with a step of 0.5 gives 20 steps. The negated test also caps an
  // infinite or NaN count, such as one from a zero step.
  const double n = std::ceil(length / step);
  if (!(n < 20000)) return 20000;
  return std::max(least, static_cast<int>(n));
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Radius of the section of a ball (centre height w, radius r) at the height
// of the slab [lo, hi] nearest to its centre; 0 when the ball misses it.
double SectionRadius(double w, double lo, double hi, double r) {
  // dz is the distance from the centre to the nearest height of the slab, and 0 inside it. For
  // example, r 1 and w 0.6 above a slab whose top is at 0 give a section of 0.8.
  const double dz = w - std::clamp(w, lo, hi);
  if (std::abs(dz) >= r) return 0;
  return std::sqrt(r * r - dz * dz);
}

}  // namespace

// The probe moves only when the whole straight path is clear; on a collision it stays where it
// was.
CmmStatus VirtualCmm::MoveProbeTo(Vec3 target, const QString& what) {
  if (PathCollides(probe_, target))
    return Fail(CmmStatus::Collision, QStringLiteral("the %1 would run the probe into the part").arg(what));
  probe_ = target;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::Move(const QStringList& f) {
  if (f.size() != 3 && f.size() != 6)
    return Fail(CmmStatus::BadArgument, QStringLiteral("GO takes x,y,z[,i,j,k]"));
  double v[6] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, std::span(v).first(static_cast<std::size_t>(f.size())));
      read != CmmStatus::Ok)
    return read;
  Vec3 target{ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  if (f.size() == 6) {
    const Vec3 d{v[3], v[4], v[5]};
    if (d.Length() < kEpsilon)
      return Fail(CmmStatus::BadArgument, QStringLiteral("GO offset direction is zero"));
    // The optional i, j, k is only a direction: the target moves one probe radius along it, e.g. a
    // diameter of 4 and (0, 0, 5) add 2 to z.
    target = target + (probeDiameter_ / 2 / d.Length()) * d;
  }
  return MoveProbeTo(target, QStringLiteral("move"));
}

// Swings the probe about an axis through the given centre, normal to the pattern's plane, keeping
// its current height and its distance from that axis. The sign of the angle, in degrees, sets the
// direction of turn.
CmmStatus VirtualCmm::ArcMove(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("MA before BP"));
  if (f.size() != 4) return Fail(CmmStatus::BadArgument, QStringLiteral("MA takes x,y,z,angle"));
  double v[4] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, v); read != CmmStatus::Ok) return read;
  const Plane plane = patternInProgress_->plane;
  const Vec2 centre = ToPlane(plane, {ToMm(v[0]), ToMm(v[1]), ToMm(v[2])});
  const Vec2 start = ToPlane(plane, probe_);
  const double w = NormalOf(plane, probe_);
  const double radius = Distance(start, centre);
  const double a0 = std::atan2(start.v - centre.v, start.u - centre.u);
  const double sweep = v[3] * kPi / 180.0;
  const double r = probeDiameter_ / 2;
  // Each step covers at most a quarter of the probe radius along the arc, with at least 8 steps;
  // only these sampled points are tested.
  const int steps = StepsAlong(std::abs(sweep) * radius, r / 4, 8);
  Vec3 at = probe_;
  for (int i = 1; i <= steps; ++i) {
    const double a = a0 + sweep * i / steps;
    at = FromPlane(plane, centre.u + radius * std::cos(a), centre.v + radius * std::sin(a), w);
    if (Collides(at))
      return Fail(CmmStatus::Collision, QStringLiteral("the arc would run the probe into the part"));
  }
  probe_ = at;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::Retract(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("RT before BP"));
  double w = 0;
  if (f.size() != 1 || !ToNumber(f[0], w))
    return Fail(CmmStatus::BadArgument, QStringLiteral("RT takes a height"));
  Vec3 target = probe_;
  // Only the coordinate along the pattern's normal changes.
  target[AxesOf(patternInProgress_->plane).normal] = ToMm(w);
  return MoveProbeTo(target, QStringLiteral("retract"));
}

CmmStatus VirtualCmm::Touch(const QStringList& f) {
  if (!circle_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("PT outside a circle (no CS)"));
  if (f.size() != 7) return Fail(CmmStatus::BadArgument, QStringLiteral("PT takes x,y,z,i,j,k,approach"));
  // A touch beyond the announced count means the list and the machine no
  // longer agree on which circle is being measured.
  if (static_cast<int>(circle_->points.size()) >= circle_->expected)
    return Fail(
        CmmStatus::OutOfSequence,
        QStringLiteral("circle %1 was announced with %2 touches").arg(circle_->index).arg(circle_->expected));
  double v[7] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, v); read != CmmStatus::Ok) return read;
  const Plane plane = patternInProgress_->plane;
  const Vec3 surface{ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  Vec3 dir{v[3], v[4], v[5]};
  // The length test runs on the raw vector before it is normalised, so a direction lying mostly
  // along the normal is refused.
  dir[AxesOf(plane).normal] = 0;  // touches run in the working plane
  if (dir.Length() < 0.5)
    return Fail(CmmStatus::BadArgument, QStringLiteral("PT direction does not lie in the plane"));
  dir = (1.0 / dir.Length()) * dir;
  const double approach = ToMm(v[6]);
  if (approach < 0) return Fail(CmmStatus::BadArgument, QStringLiteral("PT approach distance is negative"));
  const double r = probeDiameter_ / 2;
  // The search reaches twice the approach distance, but at least 1: an approach of 2 searches 4,
  // and an approach of 0.2 searches 1.
  const double search = std::max(2 * approach, 1.0);

  // The ball's centre stops approach plus its radius short of the surface point, leaving its
  // surface approach away.
  Vec3 pre = surface - (approach + r) * dir;
  std::optional<double> contact;
  if (patternInProgress_->automatic) {
    if (PathCollides(probe_, pre))
      return Fail(CmmStatus::Collision,
                  QStringLiteral("the approach to the touch would run the probe into the part"));
    probe_ = pre;
    // Only the path to pre is collision-checked; the probe stays at pre, and ContactDistance
    // measures the touch itself.
    contact = ContactDistance(pre, dir, search);
  } else {
    // The operator guides the probe by hand: no collisions, a slightly
    // different angle each time, and a height inside the feature's wall.
    const double jitter = std::uniform_real_distribution<double>(-2.0, 2.0)(rng_) * kPi / 180.0;
    const PlaneAxes axes = AxesOf(plane);
    const double du = dir[axes.first], dv = dir[axes.second];
    dir[axes.first] = du * std::cos(jitter) - dv * std::sin(jitter);
    dir[axes.second] = du * std::sin(jitter) + dv * std::cos(jitter);
    const Vec3 centre = circle_->nominalCentre;
    const Vec3 toSurface = surface - centre;
    const double radius = std::hypot(toSurface[axes.first], toSurface[axes.second]);
    // Outward means the surface lies in the probe's direction from the nominal centre, as for a
    // hole's wall touched from inside. The start then lies inside the circle; otherwise it lies
    // outside, with the same clearance beyond the wall.
    const bool outward = Dot(toSurface, dir) >= 0;
    pre = centre + (outward ? radius - approach - r : -(radius + approach + r)) * dir;
    pre[axes.normal] = surface[axes.normal];
    // Twice the sum of the feature radius, the approach and the ball radius covers a crossing of
    // the whole feature.
    const double reach = 2 * (radius + approach + r);
    contact = ContactDistance(pre, dir, reach);
    if (!contact) {
      // Probed at the wrong height: the operator goes half way up the wall
      // of the feature nearest to the nominal centre.
      const Vec2 uv = ToPlane(plane, centre);
      const PartFeature* nearest = nullptr;
      // The nearest feature is chosen by actual position. A boss is probed at half its height, and
      // anything else half way down the plate.
      for (const PartFeature& f : part_.features)
        if (nearest == nullptr || Distance(uv, f.Actual()) < Distance(uv, nearest->Actual())) nearest = &f;
      const double height = nearest != nullptr && nearest->form == FeatureForm::Boss ? nearest->height / 2
                                                                                     : -part_.thickness / 2;
      pre = part_.At(ToPlane(plane, pre), height);
      contact = ContactDistance(pre, dir, reach);
    }
    probe_ = pre;
  }
  if (!contact) return Fail(CmmStatus::NoMaterial, QStringLiteral("the touch found no material"));

  Vec3 centre = pre + *contact * dir;
  const double sigma = part_.noise;
  // Noise, when the part has any, shifts all three coordinates of the ball centre, the normal one
  // included.
  if (sigma > 0) {
    std::normal_distribution<double> noise(0.0, sigma);
    centre = centre + Vec3{noise(rng_), noise(rng_), noise(rng_)};
  }
  // With compensation off the ball centre is recorded; otherwise the point one radius further
  // along the touch direction is recorded, for INT and EXT alike.
  circle_->points.push_back(circle_->comp == ProbeComp::Off ? centre : centre + r * dir);
  return CmmStatus::Ok;
}

bool VirtualCmm::Collides(Vec3 centre) const {
  const double r = probeDiameter_ / 2;
  // Collisions are judged in the part's own plane and height, not the pattern's.
  const Vec2 uv = ToPlane(part_.plane, centre);
  const double w = part_.HeightAbove(centre);
  // The plate fills heights from -thickness to 0. Wherever the ball reaches it, its section must
  // fit wholly inside a hole: a section of 2 in a hole of diameter 10 leaves 3 of room around the
  // hole's axis.
  const double plate = SectionRadius(w, -part_.thickness, 0, r);
  if (plate > kEpsilon) {
    bool inHole = false;
    for (const PartFeature& f : part_.features) {
      if (f.form == FeatureForm::Hole &&
          Distance(uv, f.Actual()) + plate <= f.ActualDiameter() / 2 + kEpsilon) {
        inHole = true;
        break;
      }
    }
    if (!inHole) return true;
  }
  for (const PartFeature& f : part_.features) {
    if (f.form != FeatureForm::Boss) continue;
    // A boss fills heights from 0 to its height. The ball hits it when its centre is closer to the
    // boss axis than the boss radius plus the ball's section at that height.
    const double section = SectionRadius(w, 0, f.height, r);
    if (section > kEpsilon && Distance(uv, f.Actual()) < f.ActualDiameter() / 2 + section - kEpsilon)
      return true;
  }
  return false;
}

bool VirtualCmm::PathCollides(Vec3 from, Vec3 to) const {
  const double length = (to - from).Length();
  const double r = probeDiameter_ / 2;
  // Samples every quarter of the probe radius and ends at the target, without testing the start; a
  // length of 10 with radius 2 gives 20 samples.
  const int steps = StepsAlong(length, r / 4, 1);
  for (int i = 1; i <= steps; ++i) {
    const double s = static_cast<double>(i) / steps;
    if (Collides(from + s * (to - from))) return true;
  }
  return false;
}

// Finds how far the ball centre can travel from start before it first meets material, within
// search. Both sections are taken at the start's height, so the path is treated as level.
std::optional<double> VirtualCmm::ContactDistance(Vec3 start, Vec3 direction, double search) const {
  const double r = probeDiameter_ / 2;
  const Vec2 p = ToPlane(part_.plane, start);
  Vec2 d = ToPlane(part_.plane, direction);
  const double len = std::hypot(d.u, d.v);
  if (len < kEpsilon) return std::nullopt;
  d = {d.u / len, d.v / len};
  const double w = part_.HeightAbove(start);
  double best = std::numeric_limits<double>::infinity();
  const double plate = SectionRadius(w, -part_.thickness, 0, r);
  for (const PartFeature& f : part_.features) {
    const Vec2 m{p.u - f.Actual().u, p.v - f.Actual().v};
    const double b = m.u * d.u + m.v * d.v;
    const double mm = m.u * m.u + m.v * m.v;
    if (f.form == FeatureForm::Hole) {
      // Inside the hole the ball meets its wall where it leaves the circle
      // its section can roam.
      const double reach = f.ActualDiameter() / 2 - plate;
      if (plate <= kEpsilon || mm >= reach * reach) continue;
      // With the start inside the roaming circle, the exit is the positive root. For example, hole
      // diameter 10, a section of 2 and a start on the axis give 3.
      best = std::min(best, -b + std::sqrt(b * b - (mm - reach * reach)));
    } else {
      const double section = SectionRadius(w, 0, f.height, r);
      const double reach = f.ActualDiameter() / 2 + section;
      if (section <= kEpsilon || mm <= reach * reach) continue;
      const double disc = b * b - (mm - reach * reach);
      if (disc < 0) continue;
      // From outside, the nearer root is the entry; a negative one means the boss lies behind the
      // start.
      const double t = -b - std::sqrt(disc);
      if (t >= 0) best = std::min(best, t);
    }
  }
  // A contact beyond the search distance counts as none.
  if (best <= search) return best;
  return std::nullopt;
}

}  // namespace corvimo::host
