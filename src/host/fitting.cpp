/*
 * Fits geometry to measured plane points. FitCircle first normalises the points around their mean,
 * gets a starting circle from Kasa's linear least squares, and refines it by Gauss-Newton on the
 * true radial distances. It reports the centre, radius, peak-to-valley form and RMS residual back
 * in the original units. FitRigid finds the rotation and translation, without scaling, that best
 * carry index-paired nominal points onto measured ones, and RigidFit::Map applies that transform
 * to a nominal point. Both fits share Solve3 for their 3 by 3 linear systems, and both return
 * their default result, without setting ok, when the input cannot be fitted.
 */
#include "host/fitting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvimo::host {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

// Gaussian elimination with partial pivoting; false when the matrix is
// singular relative to its own scale.
bool Solve3(Matrix3 a, Vector3 b, Vector3& x) {
  // The pivot test is made relative to the largest entry, so scaling the whole system does not
  // change the verdict on whether it is singular.
  double scale = 0;
  for (const auto& row : a)
    for (double v : row) scale = std::max(scale, std::abs(v));
  if (scale == 0) return false;
  // The matrix and right-hand side are taken by value, so elimination never alters the caller's
  // arrays.
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    if (std::abs(a[pivot][col]) < 1e-12 * scale) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int r = col + 1; r < 3; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int c = col; c < 3; ++c) a[r][c] -= f * a[col][c];
      b[r] -= f * b[col];
    }
  }
  // Back substitution over the upper-triangular system left by elimination.
  for (int r = 2; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < 3; ++c) s -= a[r][c] * x[c];
    x[r] = s / a[r][r];
  }
  return true;
}

}  // namespace

CircleFit FitCircle(const std::vector<Vec2>& points) {
  CircleFit fit;
  const std::size_t n = points.size();
  // Three points are the fewest that fix a circle.
  if (n < 3) return fit;

  // Work relative to the mean and in units of the spread, so that the sums
  // stay well scaled whatever the size and place of the circle.
  Vec2 mean;
  for (const Vec2& p : points) mean.u += p.u, mean.v += p.v;
  mean.u /= static_cast<double>(n);
  mean.v /= static_cast<double>(n);
  double spread = 0;
  for (const Vec2& p : points) spread = std::max(spread, std::hypot(p.u - mean.u, p.v - mean.v));
  // A zero spread means all the points coincide, so there is no circle to fit.
  if (spread == 0) return fit;

  std::vector<Vec2> q(n);
  for (std::size_t i = 0; i < n; ++i)
    q[i] = {(points[i].u - mean.u) / spread, (points[i].v - mean.v) / spread};

  // Kasa: minimise the sum of (x^2 + y^2 + D x + E y + F)^2.
  Matrix3 m{};
  Vector3 rhs{};
  for (const Vec2& p : q) {
    const double z = p.u * p.u + p.v * p.v;
    const double row[3] = {p.u, p.v, 1.0};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += row[r] * row[c];
      rhs[r] -= row[r] * z;
    }
  }
  Vector3 def{};
  if (!Solve3(m, rhs, def)) return fit;
  // The circle x^2 + y^2 + Dx + Ey + F = 0 has its centre at (-D/2, -E/2) and radius squared a^2 +
  // b^2 - F. For the unit circle about the origin, D = E = 0 and F = -1, giving r2 = 1.
  double a = -def[0] / 2, b = -def[1] / 2;
  double r2 = a * a + b * b - def[2];
  // Written as a negation so that a NaN also fails the test.
  if (!(r2 > 0)) return fit;
  double radius = std::sqrt(r2);

  // Gauss-Newton on the geometric residuals |p - c| - R.
  for (int iteration = 0; iteration < 25; ++iteration) {
    Matrix3 jtj{};
    Vector3 jtr{};
    for (const Vec2& p : q) {
      const double du = p.u - a, dv = p.v - b;
      const double d = std::hypot(du, dv);
      // A point exactly at the centre has no radial direction, so the fit is abandoned.
      if (d == 0) return fit;
      // The derivatives of d - R with respect to the centre and the radius; jtr holds -J^T r, so
      // the solved step is the Gauss-Newton update.
      const double j[3] = {-du / d, -dv / d, -1.0};
      const double res = d - radius;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) jtj[r][c] += j[r] * j[c];
        jtr[r] -= j[r] * res;
      }
    }
    Vector3 step{};
    // On a singular step, or after 25 iterations, the current estimate is kept.
    if (!Solve3(jtj, jtr, step)) break;
    a += step[0];
    b += step[1];
    radius += step[2];
    if (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < 1e-15) break;
  }
  if (!(radius > 0) || !std::isfinite(radius)) return fit;

  double lo = 0, hi = 0, sum2 = 0;
  bool first = true;
  for (const Vec2& p : q) {
    const double res = std::hypot(p.u - a, p.v - b) - radius;
    // The first residual seeds both extremes, so form is the spread between the largest and
    // smallest signed radial errors.
    lo = first ? res : std::min(lo, res);
    hi = first ? res : std::max(hi, res);
    first = false;
    sum2 += res * res;
  }
  fit.ok = true;
  // Undoes the normalisation: centres are shifted back by the mean, and lengths are scaled by the
  // spread.
  fit.centre = {mean.u + a * spread, mean.v + b * spread};
  fit.radius = radius * spread;
  fit.form = (hi - lo) * spread;
  fit.rms = std::sqrt(sum2 / static_cast<double>(n)) * spread;
  return fit;
}

Vec2 RigidFit::Map(Vec2 nominal) const {
  const double c = std::cos(angle), s = std::sin(angle);
  const double du = nominal.u - nominalCentroid.u, dv = nominal.v - nominalCentroid.v;
  // Rotates about the nominal centroid, then places the result at the measured centroid.
  return {measuredCentroid.u + c * du - s * dv, measuredCentroid.v + s * du + c * dv};
}

RigidFit FitRigid(const std::vector<Vec2>& nominal, const std::vector<Vec2>& measured) {
  RigidFit fit;
  const std::size_t n = nominal.size();
  // Points are paired by index, so the lists must be non-empty and of equal length.
  if (n == 0 || measured.size() != n) return fit;
  for (std::size_t i = 0; i < n; ++i) {
    fit.nominalCentroid.u += nominal[i].u;
    fit.nominalCentroid.v += nominal[i].v;
    fit.measuredCentroid.u += measured[i].u;
    fit.measuredCentroid.v += measured[i].v;
  }
  const double count = static_cast<double>(n);
  fit.nominalCentroid = {fit.nominalCentroid.u / count, fit.nominalCentroid.v / count};
  fit.measuredCentroid = {fit.measuredCentroid.u / count, fit.measuredCentroid.v / count};
  // The angle that maximises the sum of dot products of the centred pairs.
  double dot = 0, cross = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double nu = nominal[i].u - fit.nominalCentroid.u, nv = nominal[i].v - fit.nominalCentroid.v;
    const double mu = measured[i].u - fit.measuredCentroid.u, mv = measured[i].v - fit.measuredCentroid.v;
    dot += nu * mu + nv * mv;
    cross += nu * mv - nv * mu;
  }
  // Example: nominal (1,0) and (-1,0) paired with measured (0,1) and (0,-1) give dot 0 and cross
  // 2, so the angle is pi/2. A single pair leaves both sums 0, and the fit becomes a pure
  // translation.
  fit.angle = (dot == 0 && cross == 0) ? 0 : std::atan2(cross, dot);
  fit.ok = true;
  return fit;
}

}  // namespace corvimo::host
