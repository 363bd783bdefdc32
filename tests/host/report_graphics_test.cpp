// The report graphics library loaded from an installation's Bin folder and
// painting into a picture box's device context, as the report window uses it.
#include "host/report_graphics.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/form.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "host/core_data_store.h"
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

// A store published as the host publishes its core data, holding `block`;
// its handle is the DataAddress the library is given.
std::shared_ptr<CoreDataStore> Published(const CoreDataBlock& block) {
  auto store = CoreDataStore::Create(CoreDataStore::Sharing::Published);
  store->Modify([&](CoreDataBlock& b) { b = block; });
  return store;
}

class ReportGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    ASSERT_TRUE(install.Ok());
    // The report window's preview box: 5250 x 1800 twips, no border.
    picture = form.Add<forms::PictureBox>(QStringLiteral("picGraphic"), {0, 0, 5250, 1800});
    picture->SetBorderStyle(forms::Border::None);
    if (!CoreDataStore::Create(CoreDataStore::Sharing::Published)->IsPublished())
      GTEST_SKIP() << "this system gives no shared memory segment";
  }
  void TearDown() override {
    form.Unload();
    forms::Screen::ResetForTesting();
  }

  corvimo_dc* Dc() { return picture->hDC(); }

  corvimo::test::HostInstallation install;
  forms::Form form{QStringLiteral("frmReport")};
  forms::PictureBox* picture = nullptr;
};

TEST_F(ReportGraphicsTest, PaintsTheHolesWhereTheyAre) {
  const ReportGraphicsLibrary library(install->binFolder);
  ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
  const CoreDataBlock block = FourHoles();
  const auto store = Published(block);
  EXPECT_EQ(library.Paint(Dc(), 0, 0, store->Handle()), 1);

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
  const auto empty = Published(notMeasured);
  CoreDataBlock foreign = FourHoles();
  foreign.version = kCoreDataVersion + 1;  // a block of another build
  const auto otherVersion = Published(foreign);
  foreign = FourHoles();
  foreign.magic = 0;
  const auto noMagic = Published(foreign);
  // Data the library cannot reach: kept on this process's heap.
  const auto inProcess = CoreDataStore::Create(CoreDataStore::Sharing::InProcess);
  inProcess->Modify([](CoreDataBlock& b) { b = FourHoles(); });
  std::int32_t gone = 0;  // the handle of a store that has ended
  {
    const auto store = Published(FourHoles());
    gone = store->Handle();
  }
  const struct {
    const char* what;
    std::int32_t address;
  } cases[] = {
      {"zero", 0},
      {"negative", -5},
      {"nothing measured", empty->Handle()},
      {"other version", otherVersion->Handle()},
      {"no magic", noMagic->Handle()},
      {"not published", inProcess->Handle()},
      {"store ended", gone},
      {"unknown", 0x7ffffe01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    picture->Cls();
    EXPECT_EQ(library.Paint(Dc(), 0, 0, c.address), 0);
    const QImage drawing = picture->Drawing();
    EXPECT_GT(drawing.pixelColor(0, 0).alpha(), 0) << "the frame's corner";
    int crossing = 0;  // around the point where the diagonals cross
    for (int y = 58; y <= 61; ++y) {
      for (int x = 173; x <= 176; ++x) crossing += drawing.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    EXPECT_GE(crossing, 2);
    EXPECT_EQ(drawing.pixelColor(175, 20).alpha(), 0);
  }
  EXPECT_EQ(library.Paint(nullptr, 0, 0, empty->Handle()), 0) << "no device context: nothing to do";
}

TEST_F(ReportGraphicsTest, OriginMovesTheGraph) {
  const ReportGraphicsLibrary library(install->binFolder);
  ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
  const auto store = Published(FourHoles());
  EXPECT_EQ(library.Paint(Dc(), 200, 0, store->Handle()), 1);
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
