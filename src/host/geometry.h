#pragma once

#include <array>
#include <cmath>

// Small value types for the simulated machine: points and directions in
// machine coordinates (millimetres) and the frame of a working plane.
namespace corvimo::host {

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;

  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vec2 {
  double u = 0;
  double v = 0;
};

// The working planes as the host codes them in its core data (s1).
enum class Plane { XY = 2, YZ = 3, ZX = 4 };

// The machine axes of a plane: its first axis, its second axis and the axis
// normal to it (0 X, 1 Y, 2 Z). XY: X, Y, Z; YZ: Y, Z, X; ZX: Z, X, Y.
struct PlaneAxes {
  int first;
  int second;
  int normal;
};

inline PlaneAxes AxesOf(Plane plane) {
  switch (plane) {
    case Plane::YZ:
      return {1, 2, 0};
    case Plane::ZX:
      return {2, 0, 1};
    case Plane::XY:
      break;
  }
  return {0, 1, 2};
}

// A machine point from plane coordinates (u along the first axis, v along the
// second) and the coordinate along the normal.
inline Vec3 FromPlane(Plane plane, double u, double v, double w) {
  const PlaneAxes a = AxesOf(plane);
  Vec3 p;
  p[a.first] = u;
  p[a.second] = v;
  p[a.normal] = w;
  return p;
}

inline Vec2 ToPlane(Plane plane, Vec3 p) {
  const PlaneAxes a = AxesOf(plane);
  return {p[a.first], p[a.second]};
}

inline double NormalOf(Plane plane, Vec3 p) { return p[AxesOf(plane).normal]; }

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPi = 3.14159265358979323846;

}  // namespace corvimo::host
