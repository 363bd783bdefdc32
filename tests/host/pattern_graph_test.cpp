// The graph's data taken from the core data and laid out in a box.
#include "host/pattern_graph.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/simulated_host.h"

namespace corvimo::host::graph {
namespace {

// A measured bolt circle of four holes on a circle of 100, the second one
// off its place by (0.03, 0.04): a true position of 0.1.
CoreDataBlock FourHoles(double positionTolerance) {
  CoreDataBlock block;
  ResetCoreDataBlock(block);
  block.table.values[kRowPosition][kPlusTol] = positionTolerance;
  GraphData& g = block.graph;
  g.kind = 14;
  g.plane = 2;
  g.circleCount = 4;
  g.nominalPatternDiameter = 100;
  g.actualPatternDiameter = 100.01;
  const double places[4][2] = {{50, 0}, {0, 50}, {-50, 0}, {0, -50}};
  for (int i = 0; i < 4; ++i) {
    g.circles[i] = {places[i][0], places[i][1], 10, places[i][0], places[i][1], 10.01, 1};
  }
  g.circles[1].actualU += 0.03;
  g.circles[1].actualV += 0.04;
  return block;
}

TEST(PatternGraph, TakesTheBoltCircleFromTheCoreData) {
  const CoreDataBlock block = FourHoles(0.08);
  const std::optional<GraphInput> input = GraphInputFromBlock(block);
  ASSERT_TRUE(input.has_value());
  ASSERT_EQ(input->holes.size(), 4u);
  EXPECT_EQ(input->nominalDiameter, 100);
  EXPECT_FALSE(input->holes[0].outOfTolerance);
  EXPECT_TRUE(input->holes[1].outOfTolerance) << "a true position of 0.1 exceeds a zone of 0.08";

  // No zone set: nothing is marked.
  EXPECT_FALSE(GraphInputFromBlock(FourHoles(0))->holes[1].outOfTolerance);

  // A hole not measured is drawn at its nominal place only.
  CoreDataBlock partly = FourHoles(0.08);
  partly.graph.circles[1].measured = 0;
  const GraphHole hole = GraphInputFromBlock(partly)->holes[1];
  EXPECT_FALSE(hole.measured);
  EXPECT_EQ(hole.actualU, hole.nominalU);
  EXPECT_FALSE(hole.outOfTolerance);
}

TEST(PatternGraph, RefusesWhatIsNoBoltCircle) {
  struct Case {
    const char* what;
    void (*spoil)(CoreDataBlock&);
  };
  const Case cases[] = {
      {"wrong magic", [](CoreDataBlock& b) { b.magic = 0; }},
      {"other version", [](CoreDataBlock& b) { b.version = kCoreDataVersion + 1; }},
      {"rectangular pattern", [](CoreDataBlock& b) { b.graph.kind = 15; }},
      {"nothing measured yet", [](CoreDataBlock& b) { b.graph.kind = 0; }},
      {"circle count out of range", [](CoreDataBlock& b) { b.graph.circleCount = kMaxGraphCircles + 1; }},
      {"no pattern diameter", [](CoreDataBlock& b) { b.graph.nominalPatternDiameter = 0; }},
      {"not a number", [](CoreDataBlock& b) { b.graph.circles[2].actualU = std::nan(""); }},
  };
  for (const Case& c : cases) {
    CoreDataBlock block = FourHoles(0.08);
    c.spoil(block);
    EXPECT_FALSE(GraphInputFromBlock(block).has_value()) << c.what;
  }
}

TEST(PatternGraph, MagnificationShowsTheLargestDeviation) {
  struct Case {
    double deviation;
    double expected;
  };
  // Radius 50: the largest deviation is drawn about 50 / 6 long, with the
  // factor rounded down to 1, 2 or 5 times a power of ten.
  const Case cases[] = {{0, 1}, {0.05, 100}, {0.022, 200}, {0.001, 5000}, {10, 1}};
  for (const Case& c : cases) {
    GraphInput input;
    input.nominalDiameter = 100;
    input.holes.push_back({50, 0, 10, 50 + c.deviation, 0, 10, true, false});
    EXPECT_EQ(ChooseMagnification(input), c.expected) << c.deviation;
  }
}

TEST(PatternGraph, LayoutStaysInsideItsBox) {
  const GraphInput input = *GraphInputFromBlock(FourHoles(0.08));
  const double left = 30, top = 20, width = 350, height = 120;
  const Layout layout = LayOutPatternGraph(input, left, top, width, height);
  ASSERT_FALSE(layout.shapes.empty());
  int circles = 0;
  for (const Shape& s : layout.shapes) {
    if (s.kind != Shape::Kind::Circle) continue;
    ++circles;
    EXPECT_GE(s.x1 - s.r, left - 0.5);
    EXPECT_LE(s.x1 + s.r, left + width + 0.5);
    EXPECT_GE(s.y1 - s.r, top - 0.5);
    EXPECT_LE(s.y1 + s.r, top + height + 0.5);
  }
  EXPECT_EQ(circles, 2 + 4 * 3) << "two pattern circles, and per hole its nominal, actual and centre dot";
  // The second hole is red, the others green.
  int red = 0;
  for (const Shape& s : layout.shapes) red += s.colour == kBadColour ? 1 : 0;
  EXPECT_EQ(red, 3);
  EXPECT_TRUE(LayOutPatternGraph(input, 0, 0, 4, 4).shapes.empty()) << "no room, nothing drawn";
}

// The label under the graph is in the host's language: the host puts its
// language into the core data, where the report graphics library reads it.
TEST(PatternGraph, TheLabelIsInTheHostsLanguage) {
  const struct {
    std::int32_t language;
    const char* label;
  } cases[] = {
      {1033, "Deviations x"},
      {1031, "Abweichungen x"},
      {-1, "[Ďëṽïàţïöñš ẋ"},
      {1036, "Deviations x"},  // no words of its own: English
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    SimulatedHostOptions options;
    options.context.language = c.language;
    options.publishCoreData = false;
    const SimulatedHost host(nullptr, options);
    CoreDataBlock block = FourHoles(0.08);
    block.language = host.Store()->With([](const CoreDataBlock& b) { return b.language; });
    const Layout layout = LayOutPatternGraph(*GraphInputFromBlock(block), 0, 0, 350, 120);
    std::string label;
    for (const Shape& s : layout.shapes) {
      if (s.kind == Shape::Kind::Text) label = s.text;
    }
    EXPECT_EQ(label.rfind(c.label, 0), 0u) << label;
  }
}

}  // namespace
}  // namespace corvimo::host::graph
