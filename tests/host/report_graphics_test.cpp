// The report graphics library loaded from an installation's Bin folder and
// painting into a picture box's device context, as the report window uses it.
#include "host/report_graphics.h"

#include <gtest/gtest.h>

#include "forms/form.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "host/pattern_graph.h"
#include "support/host_installation.h"

namespace corvimo::host {
namespace {

// A measured bolt circle of four holes on a circle of 100; the second hole
// lies (0.03, 0.04) off its place, a true position of 0.1 against a zone of
// 0.08.
CoreDataBlock FourHoles() {
  CoreDataBlock block;
  ResetCoreDataBlock(block);
  block.table.values[kRowPosition][kPlusTol] = 0.08;
  GraphData& g = block.graph;
  g.kind = 14;
  g.circleCount = 4;
  g.nominalPatternDiameter = 100;
  g.actualPatternDiameter = 100;
  const double places[4][2] = {{50, 0}, {0, 50}, {-50, 0}, {0, -50}};
  for (int i = 0; i < 4; ++i)
    g.circles[i] = {places[i][0], places[i][1], 10, places[i][0], places[i][1], 10, 1};
  g.circles[1].actualU += 0.03;
  g.circles[1].actualV += 0.04;
  return block;
}

class ReportGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    ASSERT_TRUE(install.Ok());
    // The report window's preview box: 5250 x 1800 twips, no border.
    picture = form.Add<forms::PictureBox>(QStringLiteral("picGraphic"), {0, 0, 5250, 1800});
    picture->SetBorderStyle(forms::Border::None);
  }
  void TearDown() override {
    form.Unload();
    forms::Screen::ResetForTesting();
  }

  std::intptr_t Dc() { return reinterpret_cast<std::intptr_t>(picture->hDC()); }

  corvimo::test_support::HostInstallation install;
  forms::Form form{QStringLiteral("frmReport")};
  forms::PictureBox* picture = nullptr;
};

TEST_F(ReportGraphicsTest, PaintsTheHolesWhereTheyAre) {
  const ReportGraphicsLibrary library(install->binFolder);
  ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
  const CoreDataBlock block = FourHoles();
  EXPECT_EQ(library.Paint(Dc(), 0, 0, reinterpret_cast<std::intptr_t>(&block)), 1);

  const QImage drawing = picture->Drawing();
  ASSERT_EQ(drawing.size(), QSize(350, 120));
  // Where the layout puts each hole's measured centre, the library drew its
  // dot: green in tolerance, red for the second hole.
  const graph::Layout layout = graph::LayOutPatternGraph(*graph::GraphInputFromBlock(block), 0, 0, 350, 120);
  std::vector<QPoint> dots;
  for (const graph::Shape& s : layout.shapes) {
    if (s.kind == graph::Shape::Kind::Circle && s.filled) dots.emplace_back(qRound(s.x1), qRound(s.y1));
  }
  ASSERT_EQ(dots.size(), 4u);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const QColor c = drawing.pixelColor(dots[i]);
    const graph::Rgb expected = i == 1 ? graph::kBadColour : graph::kGoodColour;
    EXPECT_EQ(c.alpha(), 255) << "hole " << i + 1;
    EXPECT_EQ(c, QColor(expected.r, expected.g, expected.b)) << "hole " << i + 1;
  }
  // Half way between the centre and a hole there is nothing.
  const QPoint centre(175, (dots[0].y() + dots[2].y()) / 2);
  EXPECT_EQ(drawing.pixelColor((centre + dots[0]) / 2 + QPoint(0, 10)).alpha(), 0);
}

TEST_F(ReportGraphicsTest, WithoutDataItDrawsACrossedFrame) {
  const ReportGraphicsLibrary library(install->binFolder);
  ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
  CoreDataBlock notMeasured;
  ResetCoreDataBlock(notMeasured);  // no pattern fitted yet
  for (std::intptr_t address : {std::intptr_t{0}, reinterpret_cast<std::intptr_t>(&notMeasured)}) {
    picture->Cls();
    EXPECT_EQ(library.Paint(Dc(), 0, 0, address), 0);
    const QImage drawing = picture->Drawing();
    EXPECT_GT(drawing.pixelColor(0, 0).alpha(), 0) << "the frame's corner";
    int crossing = 0;  // around the point where the diagonals cross
    for (int y = 58; y <= 61; ++y) {
      for (int x = 173; x <= 176; ++x) crossing += drawing.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    EXPECT_GE(crossing, 2);
    EXPECT_EQ(drawing.pixelColor(175, 20).alpha(), 0);
  }
  EXPECT_EQ(library.Paint(0, 0, 0, 0), 0) << "no device context: nothing to do";
}

TEST_F(ReportGraphicsTest, OriginMovesTheGraph) {
  const ReportGraphicsLibrary library(install->binFolder);
  ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
  const CoreDataBlock block = FourHoles();
  EXPECT_EQ(library.Paint(Dc(), 200, 0, reinterpret_cast<std::intptr_t>(&block)), 1);
  const QImage drawing = picture->Drawing();
  int left = 0;
  int right = 0;
  for (int y = 0; y < drawing.height(); ++y) {
    for (int x = 0; x < drawing.width(); ++x) {
      if (drawing.pixelColor(x, y).alpha() == 0) continue;
      (x < 200 ? left : right) += 1;
    }
  }
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 100);
}

}  // namespace
}  // namespace corvimo::host
