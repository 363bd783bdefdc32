/*
 * Checks the picture box of the forms layer: a C-style paint routine drawing through hDC, the
 * Paint event on repaint, a drawing image that only comes into being once something draws,
 * children placed inside the border, image-list drawing and a line control's ends. Positions given
 * in calls are twips and images are pixels at 15 twips per pixel, so a 1500 by 900 box yields a
 * 100 by 60 drawing. Each test reads pixels back from Drawing() or from a grab of the widget.
 */
#include "automation/error.h"
#include "forms_fixture.h"

#include <QTest>

namespace corvimo::forms::testing {
namespace {

class PictureBoxTest : public FormsTest {
 protected:
  TestForm form;
};

// What a graphics library written in C does with the handle.
extern "C" int16_t PaintCross(corvimo_dc* dc, int32_t, int32_t, int32_t) {
  int32_t width = 0;
  int32_t height = 0;
  corvimo_dc_get_size(dc, &width, &height);
  corvimo_dc_set_pen(dc, CORVIMO_RGB(255, 0, 0), 1);
  corvimo_dc_line(dc, 0, height / 2, width, height / 2);
  corvimo_dc_set_fill(dc, CORVIMO_RGB(0, 0, 255));
  corvimo_dc_ellipse(dc, 10, 10, 30, 30);
  corvimo_dc_fill_rect(dc, width - 5, 0, width, 5, CORVIMO_RGB(0, 255, 0));
  corvimo_dc_set_text_color(dc, CORVIMO_RGB(0, 0, 0));
  corvimo_dc_text_out(dc, 40, 2, "Ø 12");
  return 0;
}

TEST_F(PictureBoxTest, AGraphicsLibraryPaintsThroughTheDeviceContext) {
  auto* graph = form.Add<PictureBox>("picGraphic", {0, 0, 1500, 900});
  graph->SetBorderStyle(Border::None);
  corvimo_paint_fn paint = &PaintCross;
  // Called through the paint function pointer type, as a library handed the routine would call it.
  paint(graph->hDC(), 0, 0, 1234);
  const QImage drawing = graph->Drawing();
  // 1500 by 900 twips at 15 twips per pixel, with no border taking room.
  ASSERT_EQ(drawing.size(), QSize(100, 60));
  EXPECT_EQ(drawing.pixelColor(50, 30), QColor(255, 0, 0));
  EXPECT_EQ(drawing.pixelColor(20, 20), QColor(0, 0, 255));
  EXPECT_EQ(drawing.pixelColor(97, 2), QColor(0, 255, 0));
  EXPECT_EQ(drawing.pixelColor(5, 5).alpha(), 0) << "nothing drawn there";
  bool textDrawn = false;
  // Glyph pixels depend on the font, so any painted pixel right of x 40 counts as the text.
  for (int x = 40; x < 70 && !textDrawn; ++x) {
    for (int y = 2; y < 14 && !textDrawn; ++y) textDrawn = drawing.pixelColor(x, y).alpha() > 0;
  }
  EXPECT_TRUE(textDrawn);
  int32_t w = 0;
  int32_t h = 0;
  corvimo_dc_text_extent(graph->hDC(), "Ø 12", &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  graph->Cls();
  EXPECT_EQ(graph->Drawing().pixelColor(50, 30).alpha(), 0);
}

TEST_F(PictureBoxTest, PaintRunsOnEveryRepaintOnAFreshDrawing) {
  auto* graph = form.Add<PictureBox>("picGraphic", {0, 0, 1500, 900});
  int paints = 0;
  graph->Paint = [&] {
    ++paints;
    PaintCross(graph->hDC(), 0, 0, 0);
  };
  ShowActive(form);
  // Grabbing renders the widget, which runs Paint; the widget's middle lies on the line PaintCross
  // draws at half height.
  const QImage shown = graph->Widget()->grab().toImage();
  EXPECT_GE(paints, 1);
  const QPoint middle(graph->Widget()->width() / 2, graph->Widget()->height() / 2);
  EXPECT_EQ(shown.pixelColor(middle), QColor(255, 0, 0));
}

// A panel that only holds controls (a page of a window) costs no image:
// the drawing comes into being when something draws on the box.
TEST_F(PictureBoxTest, APanelNobodyDrawsOnKeepsNoDrawing) {
  auto* panel = form.Add<PictureBox>("picAgent", {210, 630, 3000, 2000});
  form.Add<TextBox>("txtData", {150, 150, 1500, 300}, panel);
  auto* strip = form.Add<PictureBox>("picType", {3300, 630, 600, 2000});
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  strip->SetPicture(picture);
  panel->SetBorderStyle(Border::None);
  panel->Move(300, 600, 2800, 2400);
  ShowActive(form);
  // Cls on a box that never drew must not create the drawing.
  panel->Cls();
  const QImage shown = strip->Widget()->grab().toImage();
  const QPoint inside = strip->Widget()->contentsRect().topLeft() + QPoint(5, 5);
  EXPECT_EQ(shown.pixelColor(inside), QColor(Qt::blue)) << "a picture shows without a drawing";

  for (PictureBox* box : {panel, strip}) {
    // DrawingBytes is zero when no drawing was made, even for the box that shows a picture.
    EXPECT_EQ(box->DrawingBytes(), 0) << box->Name().toStdString();
    const QImage drawing = box->Drawing();
    EXPECT_EQ(drawing.size(), box->Widget()->contentsRect().size());
    EXPECT_EQ(drawing.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(box->DrawingBytes(), 0) << "reading the empty drawing keeps none";
  }
}

TEST_F(PictureBoxTest, TheDrawingComesWithTheFirstDrawingAndKeepsItsPixelsWhenTheBoxGrows) {
  QImage blue(10, 10, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  const struct {
    const char* how;
    std::function<void(PictureBox&)> draw;
  } cases[] = {
      {"device context",
       [](PictureBox& box) { corvimo_dc_fill_rect(box.hDC(), 0, 0, 10, 10, CORVIMO_RGB(0, 0, 255)); }},
      {"PaintPicture", [&](PictureBox& box) { box.PaintPicture(blue, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TestForm drawn;
    auto* box = drawn.Add<PictureBox>("picGraphic", {0, 0, 1500, 900});
    box->SetBorderStyle(Border::None);
    EXPECT_EQ(box->DrawingBytes(), 0);
    c.draw(*box);
    EXPECT_GT(box->DrawingBytes(), 0);
    // Growing from 100 by 60 to 200 by 120 pixels keeps the blue 10 by 10 square in the corner and
    // leaves the new area transparent.
    box->Move(0, 0, 3000, 1800);
    const QImage drawing = box->Drawing();
    EXPECT_EQ(drawing.size(), QSize(200, 120));
    EXPECT_EQ(drawing.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(drawing.pixelColor(50, 50).alpha(), 0);
  }
}

TEST_F(PictureBoxTest, ChildrenSitInsideTheBorderAndMoveWithANewContainer) {
  auto* page0 = form.Add<PictureBox>("picAgent", {210, 630, 3000, 2000});
  auto* page1 = form.Add<PictureBox>("picAgent1", {3300, 630, 3000, 2000});
  page1->SetBorderStyle(Border::None);
  auto* grid = form.Add<PictureBox>("picData", {150, 150, 1500, 750}, page0);
  auto* cell = form.Add<TextBox>("txtData", {0, 0, 600, 300}, grid);
  // The left of contentsRect is the border width in pixels; the child at 150 twips (10 pixels)
  // sits that much further in, and ScaleWidth is the inner width in twips, 15 per border pixel on
  // each side.
  const int border = page0->Widget()->contentsRect().left();
  EXPECT_GT(border, 0);
  EXPECT_EQ(grid->Widget()->pos(), QPoint(10 + border, 10 + border));
  EXPECT_EQ(page0->ScaleWidth(), 3000 - 2 * border * 15);

  // On the borderless page the same 10 pixel offset has nothing added.
  grid->SetContainer(page1);
  EXPECT_EQ(grid->Widget()->parentWidget(), page1->Widget());
  EXPECT_EQ(grid->Widget()->pos(), QPoint(10, 10));
  EXPECT_EQ(cell->Widget()->parentWidget(), grid->Widget()) << "its own children go along";
  // grid is a child of page1 now, so making page1 its child would form a cycle, which raises.
  EXPECT_THROW(page1->SetContainer(grid), automation::AutomationError) << "no container inside its own child";
}

TEST_F(PictureBoxTest, ImageListDrawsItsPicturesOntoTheBox) {
  auto* icon = form.Add<PictureBox>("picIcon", {180, 360, 510, 510});
  icon->SetBorderStyle(Border::None);
  auto* icons = form.Add<ImageList>("imlIcons");
  QImage question(16, 16, QImage::Format_ARGB32);
  question.fill(Qt::transparent);
  question.setPixelColor(8, 8, Qt::blue);
  icons->Add("Question", question);
  // The 16 by 16 image lands at 0,0 with its transparent pixels left transparent.
  icons->Draw("Question", *icon, 0, 0);
  EXPECT_EQ(icon->Drawing().pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_EQ(icon->Drawing().pixelColor(0, 0).alpha(), 0);
  EXPECT_THROW(icons->Draw("Missing", *icon, 0, 0), automation::AutomationError);
}

TEST_F(PictureBoxTest, LineSpansItsEnds) {
  auto* line = form.Add<Line>("Line1");
  // Ends are twips: 90 and 8940 are pixels 6 and 596, and the widget spans one pixel past each
  // end, so left 5 and width 593.
  line->SetEnds(90, 5175, 8940, 5175);
  line->SetBorderColor(kSysColorButtonShadow);
  EXPECT_EQ(line->X2(), 8940);
  EXPECT_EQ(line->Widget()->geometry().left(), 6 - 1);
  EXPECT_EQ(line->Widget()->geometry().width(), 596 - 6 + 2 + 1);
  // A zero-height Move sets the ends from the rectangle: x1 0, x2 900, y1 0.
  line->Move(0, 0, 900, 0);
  EXPECT_EQ(line->X1(), 0);
  EXPECT_EQ(line->X2(), 900);
  EXPECT_EQ(line->Y1(), 0);
}

}  // namespace
}  // namespace corvimo::forms::testing
