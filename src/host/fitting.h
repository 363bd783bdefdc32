#pragma once

#include "host/geometry.h"

#include <vector>

// Least-squares fits of the virtual machine: a circle through probed points
// (and through hole centres for a bolt circle), and the rigid placement of a
// nominal grid on measured hole centres.
namespace corvimo::host {

struct CircleFit {
  bool ok = false;  // false for fewer than 3 points or points on a line
  Vec2 centre;
  double radius = 0;
  double form = 0;  // largest minus smallest radial residual
  double rms = 0;   // root mean square of the radial residuals
};

// The algebraic (Kasa) fit as the start, then Gauss-Newton steps on the
// geometric distances until they no longer improve.
CircleFit FitCircle(const std::vector<Vec2>& points);

struct RigidFit {
  bool ok = false;
  double angle = 0;  // radians, turning nominal into measured
  Vec2 nominalCentroid;
  Vec2 measuredCentroid;

  // Where the fit places a nominal point.
  Vec2 Map(Vec2 nominal) const;
};

// The rotation and shift that carry the nominal points closest onto the
// measured ones (least squares, no scaling). One point gives a pure shift.
RigidFit FitRigid(const std::vector<Vec2>& nominal, const std::vector<Vec2>& measured);

}  // namespace corvimo::host
