#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core_data_store.h"

// The graph of a measured bolt pattern as a list of simple shapes in pixels:
// the nominal pattern circle, the fitted one, each hole at its nominal place
// and at its measured place with the deviation magnified. Both painters use
// it, the report graphics library (into a device context) and the host's
// printed report (with QPainter), so the preview and the report agree. Plain
// C++ without Qt, because the graphics library is built without it.
namespace corvimo::host::graph {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kNominalColour{96, 96, 96};
inline constexpr Rgb kFittedColour{0, 90, 200};
inline constexpr Rgb kGoodColour{0, 140, 0};
inline constexpr Rgb kBadColour{210, 0, 0};
inline constexpr Rgb kTextColour{0, 0, 0};

struct Shape {
  enum class Kind { Circle, Line, Text };
  Kind kind = Kind::Line;
  // Circle: centre (x1, y1), radius r. Line: from (x1, y1) to (x2, y2).
  // Text: top-left corner at (x1, y1).
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
  Rgb colour;
  int penWidth = 1;
  bool dashed = false;
  bool filled = false;
  std::string text;  // UTF-8
};

// The pattern as the graph draws it, in plane coordinates ("u" along the
// plane's first axis, "v" along its second) and one length unit throughout.
struct GraphHole {
  double nominalU = 0, nominalV = 0, nominalDiameter = 0;
  double actualU = 0, actualV = 0, actualDiameter = 0;
  bool measured = true;
  bool outOfTolerance = false;
};

struct GraphInput {
  double nominalCentreU = 0, nominalCentreV = 0, nominalDiameter = 0;
  double actualCentreU = 0, actualCentreV = 0, actualDiameter = 0;
  // Deviations are drawn this many times larger; 0 chooses.
  double magnification = 0;
  std::vector<GraphHole> holes;
  // The host's language id: the graph's label is in it (English for a
  // language the host has no words in).
  std::int32_t language = 1033;
};

// The graph of the current feature in the core data: none when the block is
// not a core-data block or holds no bolt circle. A hole counts as out of
// tolerance when its true position exceeds the position tolerance of the
// feature's value table (row 9, column 2) and that tolerance is set.
std::optional<GraphInput> GraphInputFromBlock(const CoreDataBlock& block);

struct Layout {
  std::vector<Shape> shapes;
  double scale = 0;          // pixels per length unit
  double magnification = 0;  // the deviation magnification used
};

// True when the input is a pattern this code can draw: finite numbers, a
// pattern diameter above 0.
bool IsDrawable(const GraphInput& input);

// The shapes of the pattern fitted into the box (left, top, width, height),
// with the plane's second axis pointing up.
Layout LayOutPatternGraph(const GraphInput& input, double left, double top, double width, double height);

// The label under the graph, "Deviations x200", in the language of the id:
// 1033 English, 1031 German, -1 the pseudo-language PIG; English otherwise.
std::string MagnificationLabel(double magnification, std::int32_t language);

// The magnification that makes the largest hole deviation about a sixth of
// the pattern radius, rounded down to 1, 2 or 5 times a power of ten, and at
// least 1.
double ChooseMagnification(const GraphInput& input);

}  // namespace corvimo::host::graph
