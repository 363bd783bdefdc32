/*
 * Tests the conversion of twip coordinates to pixels at the test screen's resolution, and which
 * controls may act as containers. It also covers a form's client size against its outer size, the
 * screen size reported in twips, auto-sized and wrapped labels, the caption shown for access-key
 * marks, and text measurement. Each test sets the screen through Screen::SetForTesting, or relies
 * on the 800 by 600, 15 twips-per-pixel setup of FormsTest.
 */
#include "forms_fixture.h"

namespace corvimo::forms::testing {
namespace {

class GeometryTest : public FormsTest {};

TEST_F(GeometryTest, TwipsBecomePixelsAtTheScreensResolution) {
  struct Case {
    int twipsPerPixel;
    QRect expected;
  };
  // At 15 twips per pixel, {1500, 300, 1200, 360} gives 100, 20, 80 and 24 pixels; at 12 it gives
  // 125, 25, 100 and 30. Left and Width stay in twips either way.
  for (const Case& c : {Case{15, QRect(100, 20, 80, 24)}, Case{12, QRect(125, 25, 100, 30)}}) {
    SCOPED_TRACE(c.twipsPerPixel);
    Screen::SetForTesting(800, 600, c.twipsPerPixel);
    TestForm form;
    auto* button = form.Add<CommandButton>("cmdOK", {1500, 300, 1200, 360});
    EXPECT_EQ(button->Widget()->geometry(), c.expected);
    EXPECT_EQ(button->Left(), 1500);
    EXPECT_EQ(button->Width(), 1200);
  }
}

TEST_F(GeometryTest, OnlyPictureBoxesAndFramesHoldControls) {
  TestForm form;
  auto* panel = form.Add<TextBox>("txtNotAContainer");
  // A TextBox is not a container, so placing a label in it throws.
  EXPECT_THROW(form.Add<Label>("lblInside", {}, panel), automation::AutomationError);
}

TEST_F(GeometryTest, FormSizeIncludesBorderAndCaption) {
  TestForm form;
  form.Move(1500, 750, 9060, 6015);
  EXPECT_EQ(form.ScaleWidth(), 9060 - form.NonClientWidth());
  EXPECT_EQ(form.ScaleHeight(), 6015 - form.NonClientHeight());
  EXPECT_GT(form.NonClientHeight(), form.NonClientWidth());
  // The widget has the client size, so the 15 twips-per-pixel division applies after the border
  // and caption are taken off.
  EXPECT_EQ(form.Widget()->size(), QSize(form.ScaleWidth() / 15, form.ScaleHeight() / 15));
  // 1500 / 15 = 100 and 750 / 15 = 50.
  EXPECT_EQ(form.Widget()->pos(), QPoint(100, 50));
}

TEST_F(GeometryTest, ScreenSizeIsSettableForTests) {
  Screen::SetForTesting(640, 480, 15);
  // 640 × 15 = 9600 and 480 × 15 = 7200; later, 1024 × 12 = 12288.
  EXPECT_EQ(Screen::Width(), 9600);
  EXPECT_EQ(Screen::Height(), 7200);
  EXPECT_EQ(Screen::TwipsPerPixelX(), 15);
  Screen::SetForTesting(1024, 768, 12);
  EXPECT_EQ(Screen::Width(), 12288);
  EXPECT_EQ(Screen::TwipsPerPixelY(), 12);
}

TEST_F(GeometryTest, AutoSizedLabelTakesTheSizeOfItsCaption) {
  TestForm form;
  auto* label = form.Add<Label>("lblPrompt", {150, 150, 100, 100});
  label->SetAutoSize(true);
  label->SetCaption("A rather long prompt");
  const int oneLine = label->Height();
  EXPECT_GT(label->Width(), 100);
  label->SetWordWrap(true);
  // The width leaves room for "A rather" plus 30 twips only, so the wrapped caption needs more
  // than one line.
  label->SetWidth(form.TextWidth("A rather") + 30);
  label->SetCaption("A rather long prompt");
  EXPECT_GT(label->Height(), oneLine);
}

TEST_F(GeometryTest, LabelHidesAccessKeyMarks) {
  // A single & is dropped, && shows as one &, and \r\n becomes \n.
  EXPECT_EQ(ShownCaption("&Feature && Name"), "Feature & Name");
  EXPECT_EQ(ShownCaption("a\r\nb"), "a\nb");
}

TEST_F(GeometryTest, TextMeasuresGrowWithTheText) {
  TestForm form;
  EXPECT_GT(form.TextWidth("WWWW"), form.TextWidth("WW"));
  EXPECT_EQ(form.TextHeight("a\nb"), 2 * form.TextHeight("a"));
  const int width = form.TextWidth("one two three four five six");
  // Sixty twips more than the one-line width keeps the text on one line; a third of that width
  // makes it wrap.
  EXPECT_EQ(form.WrappedTextHeight("one two three four five six", width + 60), form.TextHeight("x"));
  EXPECT_GT(form.WrappedTextHeight("one two three four five six", width / 3), form.TextHeight("x"));
}

}  // namespace
}  // namespace corvimo::forms::testing
