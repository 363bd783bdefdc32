#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/geometry.h"

// The workpiece on the virtual machine: a plate whose top face lies in a
// working plane, with through holes and round bosses. Each feature has a
// nominal size and place and a deviation that the machine will find when it
// probes it. Lengths are millimetres in machine coordinates.
namespace corvimo::host {

enum class FeatureForm { Hole, Boss };

struct PartFeature {
  FeatureForm form = FeatureForm::Hole;
  Vec2 nominal;              // centre in plane coordinates
  double diameter = 0;       // nominal diameter
  double height = 0;         // bosses: height above the top face
  Vec2 offset;               // deviation of the real centre from the nominal
  double sizeDeviation = 0;  // real diameter minus nominal diameter

  Vec2 Actual() const { return {nominal.u + offset.u, nominal.v + offset.v}; }
  double ActualDiameter() const { return diameter + sizeDeviation; }
};

// The pattern a part was laid out with, which the host offers as its current
// feature before a job (the nominal that the operator starts from).
struct PartPattern {
  int kind = 0;                // 14 bolt circle, 15 rectangular pattern, 0 none
  Vec2 origin;                 // bolt circle: centre; rectangular pattern: first hole
  double patternDiameter = 0;  // bolt circle
  double startAngle = 0;       // bolt circle, degrees
  double angleStep = 0;        // bolt circle, degrees; 0 evenly through 360
  int count1 = 0;              // bolt circle: holes; grid: along the first axis
  int count2 = 0;              // grid: along the second axis
  double spacing1 = 0;         // grid
  double spacing2 = 0;         // grid
  double holeDiameter = 0;
};

struct Tolerance {
  double plus = 0;
  double minus = 0;
};

// The host's probe: a ball of this diameter, unless a part file's "probe"
// line names another.
inline constexpr double kDefaultProbeDiameterMm = 2.0;

struct Part {
  QString name;
  Plane plane = Plane::XY;
  double surface = 0;     // normal coordinate of the top face
  int side = 1;           // +1: the free side lies towards +normal, -1 towards -normal
  double thickness = 20;  // of the plate; holes go through it
  double noise = 0.0005;  // probing noise, one standard deviation
  std::uint64_t seed = 1;
  double probeDiameter = kDefaultProbeDiameterMm;  // the probe the host measures this part with
  std::vector<PartFeature> features;
  // The pattern the host offers as its current feature: the first the file
  // laid out, unless the host chooses another of `patterns`.
  PartPattern pattern;
  std::vector<PartPattern> patterns;        // every "boltcircle" and "grid", in file order
  std::map<QString, Tolerance> tolerances;  // by key "D", "X", "Y", "Z", "R", "A", "P", "F"

  // Height of a machine point above the top face, along the free side.
  double HeightAbove(Vec3 p) const { return side * (NormalOf(plane, p) - surface); }
  // The machine point at plane coordinates (u, v) and a height above the face.
  Vec3 At(Vec2 uv, double height) const { return FromPlane(plane, uv.u, uv.v, surface + side * height); }

  // The default parts: a plate with a bolt circle of six holes, and one with
  // a rectangular pattern of three by two holes; a few holes lie off their
  // nominal so the report has something to show.
  static Part DefaultBoltCircle();
  static Part DefaultRectangle();
};

struct PartReadResult {
  std::optional<Part> part;
  QString error;  // "file.part:7: hole needs 3 numbers and up to 3 deviations"
};

// Reads the part file format (see README, "Part files"). Never throws; a bad
// file gives a message naming the file, the line and what is wrong.
PartReadResult ReadPartFile(const QString& path);
PartReadResult ParsePart(const QString& text, const QString& sourceName = QStringLiteral("part"));

}  // namespace corvimo::host
