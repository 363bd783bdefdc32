/*
 * Turns a published core-data block into graph input and lays that input out as pixel shapes.
 * GraphInputFromBlock checks the block, copies the nominal and fitted bolt-circle values and marks
 * each hole against the position zone. IsDrawable guards both that step and LayOutPatternGraph.
 * The layout takes the given magnification or chooses one, scales so every magnified deviation
 * fits the box, then appends the nominal circle and cross, the fitted circle, each hole and the
 * label. Shapes are appended in drawing order, so later ones paint over earlier ones.
 */
#include "host/pattern_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvimo::host::graph {
namespace {

// Only measured holes count; with none measured this is 0, and ChooseMagnification then returns 1.
double MaxDeviation(const GraphInput& p) {
  double largest = 0;
  for (const GraphHole& h : p.holes) {
    if (h.measured) largest = std::max(largest, std::hypot(h.actualU - h.nominalU, h.actualV - h.nominalV));
  }
  return largest;
}

// Covers both diameters of every hole, measured or not, so no hole outline falls outside the
// reach.
double MaxHoleRadius(const GraphInput& p) {
  double largest = 0;
  for (const GraphHole& h : p.holes)
    largest = std::max({largest, h.nominalDiameter / 2, h.actualDiameter / 2});
  return largest;
}

Shape Circle(double x, double y, double r, Rgb colour, int width = 1, bool dashed = false,
             bool filled = false) {
  Shape s;
  s.kind = Shape::Kind::Circle;
  s.x1 = x;
  s.y1 = y;
  s.r = r;
  s.colour = colour;
  s.penWidth = width;
  s.dashed = dashed;
  s.filled = filled;
  return s;
}

// The kind stays at the Shape default, Line.
Shape Line(double x1, double y1, double x2, double y2, Rgb colour, int width = 1) {
  Shape s;
  s.x1 = x1;
  s.y1 = y1;
  s.x2 = x2;
  s.y2 = y2;
  s.colour = colour;
  s.penWidth = width;
  return s;
}

Shape Text(double x, double y, std::string text) {
  Shape s;
  s.kind = Shape::Kind::Text;
  s.x1 = x;
  s.y1 = y;
  s.colour = kTextColour;
  s.text = std::move(text);
  return s;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Wrong magic or version, a graph kind other than 14 (bolt circle) or a count outside
// 0..kMaxGraphCircles gives nothing, so the loop never reads past circles.
std::optional<GraphInput> GraphInputFromBlock(const CoreDataBlock& block) {
  if (block.magic != kCoreDataMagic || block.version != kCoreDataVersion) return std::nullopt;
  const GraphData& g = block.graph;
  if (g.kind != 14 || g.circleCount < 0 || g.circleCount > kMaxGraphCircles) return std::nullopt;
  GraphInput input;
  input.nominalCentreU = g.nominalCentreU;
  input.nominalCentreV = g.nominalCentreV;
  input.nominalDiameter = g.nominalPatternDiameter;
  input.actualCentreU = g.actualCentreU;
  input.actualCentreV = g.actualCentreV;
  input.actualDiameter = g.actualPatternDiameter;
  input.language = block.language;
  // The position zone is a diameter, compared with twice the radial deviation: with zone 0.1, a
  // hole 0.06 off (position 0.12) is out; a zone of 0 or less marks none.
  const double zone = block.table.values[kRowPosition][kPlusTol];
  input.holes.reserve(static_cast<std::size_t>(g.circleCount));
  for (int i = 0; i < g.circleCount; ++i) {
    const GraphCircle& c = g.circles[i];
    GraphHole h{c.nominalU, c.nominalV,       c.nominalDiameter, c.actualU,
                c.actualV,  c.actualDiameter, c.measured != 0,   false};
    // An unmeasured hole takes its nominal place and size, so stray actual values cannot fail
    // IsDrawable or widen the layout.
    if (!h.measured) {
      h.actualU = h.nominalU;
      h.actualV = h.nominalV;
      h.actualDiameter = h.nominalDiameter;
    }
    h.outOfTolerance =
        h.measured && zone > 0 && 2 * std::hypot(h.actualU - h.nominalU, h.actualV - h.nominalV) > zone;
    input.holes.push_back(h);
  }
  // Magnification is still 0 here, which leaves the choice to the layout.
  if (!IsDrawable(input)) return std::nullopt;
  return input;
}

bool IsDrawable(const GraphInput& p) {
  if (!Finite(p.nominalCentreU) || !Finite(p.nominalCentreV) || !Finite(p.nominalDiameter) ||
      !(p.nominalDiameter > 0)) {
    return false;
  }
  if (!Finite(p.actualCentreU) || !Finite(p.actualCentreV) || !Finite(p.actualDiameter) ||
      !Finite(p.magnification)) {
    return false;
  }
  for (const GraphHole& h : p.holes) {
    for (double v : {h.nominalU, h.nominalV, h.actualU, h.actualV, h.nominalDiameter, h.actualDiameter}) {
      if (!Finite(v)) return false;
    }
  }
  return true;
}

std::string MagnificationLabel(double magnification, std::int32_t language) {
  char factor[32];
  // %g keeps the label short: 200 gives "200", 2.5 gives "2.5".
  std::snprintf(factor, sizeof factor, "%g", magnification);
  if (language == 1031) return std::string("Abweichungen x") + factor;
  // The pseudo-language's form is what its generator makes of the English
  // text, so the graph shows PIG as every other text of a PIG host does.
  if (language == -1) return std::string("[Ďëṽïàţïöñš ẋ") + factor + " ~~~]";
  return std::string("Deviations x") + factor;
}

// Pattern diameter 60, largest deviation 0.012: wanted = 30/6/0.012 = 416.7, decade 100; 500
// exceeds it, so 200 is returned.
double ChooseMagnification(const GraphInput& p) {
  const double deviation = MaxDeviation(p);
  if (deviation <= 0) return 1;
  const double wanted = (p.nominalDiameter / 2) / 6 / deviation;
  if (wanted <= 1) return 1;
  const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * decade <= wanted) return step * decade;
  }
  // Reached only if log10 rounding leaves the decade above wanted.
  return decade;
}

Layout LayOutPatternGraph(const GraphInput& p, double left, double top, double width, double height) {
  Layout layout;
  // An empty layout has scale 0 and no shapes; the caller draws nothing from it.
  if (!IsDrawable(p) || width < 8 || height < 8) return layout;
  layout.magnification = p.magnification > 0 ? p.magnification : ChooseMagnification(p);

  // Everything drawn lies within this distance of the nominal centre.
  const double radius = p.nominalDiameter / 2;
  const double shift = std::hypot(p.actualCentreU - p.nominalCentreU, p.actualCentreV - p.nominalCentreV);
  // The farther of a hole outline at its magnified place and the fitted circle's edge, whose
  // centre shift and radius change are both magnified.
  const double reach =
      std::max(radius + MaxHoleRadius(p) + MaxDeviation(p) * layout.magnification,
               (shift + std::abs(p.actualDiameter / 2 - radius)) * layout.magnification + radius);
  const double margin = 6;
  const double textRoom = 14;  // one line of text below the graph
  // Half the side of the square drawing area, at least 1 so the scale stays positive and finite.
  const double half = std::max(1.0, std::min(width - 2 * margin, height - 2 * margin - textRoom) / 2);
  layout.scale = half / reach;
  const double cx = left + width / 2;
  // The graph is centred across the box but sits at its top, leaving the text line below.
  const double cy = top + margin + half;
  const double m = layout.magnification;
  // Plane coordinates to pixels, second axis up; a deviation from its nominal
  // point is drawn magnified.
  auto px = [&](double u) { return cx + (u - p.nominalCentreU) * layout.scale; };
  auto py = [&](double v) { return cy - (v - p.nominalCentreV) * layout.scale; };
  auto magnified = [&](double nominal, double actual) { return nominal + (actual - nominal) * m; };

  std::vector<Shape>& s = layout.shapes;
  s.push_back(Circle(cx, cy, radius * layout.scale, kNominalColour, 1, true));
  s.push_back(Line(cx - 6, cy, cx + 6, cy, kNominalColour));
  s.push_back(Line(cx, cy - 6, cx, cy + 6, kNominalColour));

  const double fittedX = px(magnified(p.nominalCentreU, p.actualCentreU));
  const double fittedY = py(magnified(p.nominalCentreV, p.actualCentreV));
  const double fittedR = (radius + (p.actualDiameter / 2 - radius) * m) * layout.scale;
  // A fitted diameter of 0 or less draws no fitted circle; otherwise the radius is kept to at
  // least 1 pixel.
  if (p.actualDiameter > 0) s.push_back(Circle(fittedX, fittedY, std::max(1.0, fittedR), kFittedColour, 2));

  for (const GraphHole& h : p.holes) {
    const Rgb colour = h.outOfTolerance != 0 ? kBadColour : kGoodColour;
    const double nx = px(h.nominalU), ny = py(h.nominalV);
    const double ax = px(magnified(h.nominalU, h.actualU)), ay = py(magnified(h.nominalV, h.actualV));
    // At least 2 pixels so small holes stay visible at any scale.
    s.push_back(Circle(nx, ny, std::max(2.0, h.nominalDiameter / 2 * layout.scale), kNominalColour));
    if (!h.measured) continue;  // only its nominal place is known
    s.push_back(Line(nx, ny, ax, ay, colour, 2));
    s.push_back(Circle(ax, ay, std::max(2.0, h.actualDiameter / 2 * layout.scale), colour, 2));
    // A filled dot marks the measured centre on top of the hole outline.
    s.push_back(Circle(ax, ay, 2, colour, 1, false, true));
  }

  // The label sits at the bottom left, inside the room kept by textRoom.
  s.push_back(
      Text(left + margin, top + height - textRoom, MagnificationLabel(layout.magnification, p.language)));
  return layout;
}

}  // namespace corvimo::host::graph
