#pragma once

#include "host/geometry.h"
#include "host/part.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// Building the measuring commands of a bolt pattern (COMMANDS.md gives the
// language). The feature command library fills a PatternSpec from its
// properties and keeps the records this makes.
namespace corvimo::host {

// Flag bits of a record. A record is posted to the host when it is a command
// and not held; a held record is listed only (a comment, a note).
namespace record_flags {
inline constexpr std::int32_t kCommand = 1;
inline constexpr std::int32_t kHeld = 4;
}  // namespace record_flags

inline bool IsPostable(std::int32_t flags) {
  return (flags & record_flags::kCommand) != 0 && (flags & record_flags::kHeld) == 0;
}

struct CommandRecord {
  std::int32_t flags = record_flags::kCommand;
  QString text;
  friend bool operator==(const CommandRecord&, const CommandRecord&) = default;
};

enum class ProbeComp { Off, Internal, External };

// Measuring orders of a rectangular pattern (the library's RPOrder): rows run
// along the plane's first axis, columns along its second. "Diagonal" starts
// every row (column) at the same end, so the probe returns diagonally;
// "square" turns at the end of a row and comes back along the next.
enum RectangleOrder : int {
  kDiagonalByRow = 1,
  kDiagonalByColumn = 2,
  kSquareByRow = -1,
  kSquareByColumn = -2
};

// Everything the list depends on. Lengths in the host's units (inches when
// `inches`), except altitude and clearance, which are millimetres.
struct PatternSpec {
  int kind = 14;  // 14 bolt circle, 15 rectangular pattern
  Plane plane = Plane::XY;
  bool planeSet = false;
  bool inches = false;
  bool automatic = false;  // the machine moves itself (DCC); else the operator probes
  ProbeComp compensation = ProbeComp::Off;
  Vec3 firstPosition;    // bolt circle: centre; rectangular pattern: first hole
  double diameter = 0;   // of each circle
  double diameter2 = 0;  // of the bolt circle
  double offset = 0;     // bolt circle: polar angle of the first circle; grid: spacing along the first axis
  double offset2 = 0;    // bolt circle: angle between circles, 0 evenly; grid: spacing along the second axis
  int circleCount = 0;   // bolt circle
  int count1 = 0;        // grid, along the first axis
  int count2 = 0;        // grid, along the second axis
  int order = kDiagonalByRow;
  int clearDirection = 1;  // the probe clears towards +normal (1) or -normal (-1)
  double altitudeMm = 0;   // travel height above the measuring height, along the clear direction
  double clearanceMm = 0;  // approach distance before each touch
  int resolution = 4;      // decimals of lengths in the comments
  QString name;
  QString circleFormat;  // report format of each circle; empty for none
  std::map<QString, Tolerance> tolerances;
};

// Limits of one list; larger patterns are refused rather than built slowly.
inline constexpr int kMaxTouchesPerCircle = 1000;
inline constexpr int kMaxCirclesPerPattern = 1024;

struct CommandListResult {
  bool ok = false;
  QString error;  // why the list could not be built
  std::vector<CommandRecord> records;
};

// The measuring records of the pattern, `touches` per circle. Refused: fewer
// than 3 touches, a bolt circle of fewer than 3 circles or a grid without
// one, a circle or pattern diameter not above 0, no working plane, more than
// the limits above, a circle report format that is not a report format.
CommandListResult BuildCommandList(const PatternSpec& spec, int touches);

// The nominal centres of the pattern's circles in pattern order (index 1
// first), in the PatternSpec's units and machine coordinates.
std::vector<Vec3> NominalCentres(const PatternSpec& spec);
// The pattern indices (1-based) in the order the list measures them.
std::vector<int> MeasuringOrder(const PatternSpec& spec);

// A length or angle as the commands write it: "." as the decimal point, at
// most six decimals, no trailing zeros, never "-0".
QString FormatNumber(double value, int decimals = 6);

}  // namespace corvimo::host
