/*
 * Checks the host's circle and rigid fits against points built from known geometry. OnCircle lays
 * points on a given circle or arc, and FitCircle must recover that circle exactly. With Gaussian
 * noise added, FitCircle must land within a few standard errors and sit at a true minimum of the
 * squared residuals that Ssr sums. Input that fixes no circle must come back with ok false, and
 * FitRigid must recover the turn and shift applied to a grid of holes.
 */
#include "host/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace corvimo::host;

namespace {

std::vector<Vec2> OnCircle(Vec2 c, double r, int n, double fromDeg = 0, double spanDeg = 360) {
  std::vector<Vec2> pts;
  // A full turn spaces n points without repeating the start, so the step is 360 / n; an arc puts
  // points on both its ends, so it is span / (n - 1). For the quarter arc case (from 30, span 90,
  // n 5) the step is 22.5, giving 30, 52.5, 75, 97.5 and 120 degrees.
  const double step = spanDeg == 360 ? spanDeg / n : spanDeg / (n - 1);
  for (int k = 0; k < n; ++k) {
    const double a = (fromDeg + k * step) * kPi / 180;
    pts.push_back({c.u + r * std::cos(a), c.v + r * std::sin(a)});
  }
  return pts;
}

// Sum of squared geometric residuals: what a least-squares circle minimises,
// computed here straight from its definition.
double Ssr(const std::vector<Vec2>& pts, Vec2 c, double r) {
  double s = 0;
  for (const Vec2& p : pts) {
    const double e = std::hypot(p.u - c.u, p.v - c.v) - r;
    s += e * e;
  }
  return s;
}

}  // namespace

TEST(CircleFit, ExactPointsGiveTheCircle) {
  struct Case {
    const char* what;
    Vec2 centre;
    double radius;
    int n;
    double from, span;
  };
  const Case cases[] = {
      {"three points", {1, 2}, 5, 3, 10, 360},
      {"eight touches of a hole", {50, 0}, 5, 8, 0, 360},
      {"far from the origin", {1500, -2300}, 0.75, 6, 0, 360},
      {"a quarter arc", {-3, 4}, 20, 5, 30, 90},
      {"a large pattern circle", {0, 0}, 400, 24, 7.5, 360},
  };
  for (const Case& c : cases) {
    const CircleFit fit = FitCircle(OnCircle(c.centre, c.radius, c.n, c.from, c.span));
    ASSERT_TRUE(fit.ok) << c.what;
    // The tolerance grows with the centre's distance from the origin, because coordinates lose
    // absolute precision there. For the centre (1500, -2300), hypot is about 2746, so tol is about
    // 2.7e-6. Near the origin the floor of 1 keeps it at 1e-9.
    const double tol = 1e-9 * std::max(1.0, std::hypot(c.centre.u, c.centre.v));
    EXPECT_NEAR(fit.centre.u, c.centre.u, tol) << c.what;
    EXPECT_NEAR(fit.centre.v, c.centre.v, tol) << c.what;
    EXPECT_NEAR(fit.radius, c.radius, tol) << c.what;
    // For points exactly on the circle, the fit's form value must vanish, whatever the circle's
    // size or place.
    EXPECT_NEAR(fit.form, 0, 1e-9) << c.what;
  }
}

TEST(CircleFit, NoisyPointsGiveTheLeastSquaresCircleWithinTheNoise) {
  // The fixed seed makes the noise, and so every bound below, the same on each run.
  std::mt19937_64 rng(7);
  const double sigma = 0.002;
  std::normal_distribution<double> noise(0, sigma);
  for (int n : {8, 16, 64}) {
    const Vec2 truth{12.5, -7.25};
    const double radius = 4.0;
    std::vector<Vec2> pts = OnCircle(truth, radius, n, 3);
    for (Vec2& p : pts) p = {p.u + noise(rng), p.v + noise(rng)};
    const CircleFit fit = FitCircle(pts);
    ASSERT_TRUE(fit.ok);
    // Near the truth: a few standard errors of the centre and the radius.
    const double bound = 5 * sigma * std::sqrt(2.0 / n);
    // For n = 8 the bound is 5 * 0.002 * sqrt(0.25) = 0.005; for n = 64 it shrinks to about
    // 0.0018, so more points must give a tighter fit.
    EXPECT_NEAR(fit.centre.u, truth.u, bound) << n;
    EXPECT_NEAR(fit.centre.v, truth.v, bound) << n;
    EXPECT_NEAR(fit.radius, radius, bound) << n;
    // And a least-squares optimum: no better than the truth, and every small
    // step away from it in any parameter makes the sum of squares grow.
    const double best = Ssr(pts, fit.centre, fit.radius);
    // The fit minimises the sum of squares, so the true circle, which the noise has moved the
    // points off, can only score the same or worse.
    EXPECT_LE(best, Ssr(pts, truth, radius));
    const double h = 1e-5;
    for (const auto& [du, dv, dr] : {std::tuple{h, 0.0, 0.0},
                                     {-h, 0.0, 0.0},
                                     {0.0, h, 0.0},
                                     {0.0, -h, 0.0},
                                     {0.0, 0.0, h},
                                     {0.0, 0.0, -h},
                                     {h, h, h},
                                     {-h, h, -h}}) {
      // The steps probe each parameter alone in both directions, plus two mixed diagonals. A
      // stationary point that is not a minimum would fail at least one of them.
      EXPECT_GT(Ssr(pts, {fit.centre.u + du, fit.centre.v + dv}, fit.radius + dr), best);
    }
    // rms must equal the square root of the mean squared residual over all n points, not over n
    // minus the parameters.
    EXPECT_NEAR(fit.rms, std::sqrt(best / n), 1e-12);
  }
}

TEST(CircleFit, RefusesWhatMakesNoCircle) {
  // No points, and two points, are both too few to fix a circle.
  EXPECT_FALSE(FitCircle({}).ok);
  EXPECT_FALSE(FitCircle({{0, 0}, {1, 1}}).ok);
  // Collinear points have no finite circle through them.
  EXPECT_FALSE(FitCircle({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).ok);  // on a line
  // Three copies of one point give no spread to fit.
  EXPECT_FALSE(FitCircle({{5, 5}, {5, 5}, {5, 5}}).ok);          // one point thrice
}

TEST(RigidFit, RecoversTurnAndShiftOfAGrid) {
  std::vector<Vec2> nominal, measured;
  // A turn of 0.3 degrees, given in radians as FitRigid reports it.
  const double angle = 0.3 * kPi / 180;
  const Vec2 shift{0.05, -0.02};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) nominal.push_back({20.0 + 40 * i, 20.0 + 30 * j});
  // Turn about the first hole, then shift.
  for (const Vec2& p : nominal) {
    // Points are turned about the first hole at (20, 20) and then shifted, so that hole moves by
    // the shift alone.
    const double du = p.u - 20, dv = p.v - 20;
    measured.push_back({20 + shift.u + std::cos(angle) * du - std::sin(angle) * dv,
                        20 + shift.v + std::sin(angle) * du + std::cos(angle) * dv});
  }
  const RigidFit fit = FitRigid(nominal, measured);
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.angle, angle, 1e-12);
  // Map applies the fitted turn and shift, so the pivot hole must land at (20.05, 19.98).
  const Vec2 first = fit.Map(nominal[0]);
  EXPECT_NEAR(first.u, 20 + shift.u, 1e-10);
  EXPECT_NEAR(first.v, 20 + shift.v, 1e-10);

  // One pair of points fixes no direction, so the fit must report no turn and a pure shift of
  // (0.5, -0.5).
  const RigidFit single = FitRigid({{1, 1}}, {{1.5, 0.5}});
  EXPECT_EQ(single.angle, 0);
  EXPECT_NEAR(single.Map({1, 1}).u, 1.5, 1e-12);
}
