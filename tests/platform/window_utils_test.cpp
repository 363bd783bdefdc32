/*
 * Exercises the window helpers on a bare test form. ApplyGuiFont gives each control the GUI face
 * and raises small sizes to a minimum that depends on the locale. EnableControl pairs the enabled
 * state with a scheme background, SelectText selects all of a box's text or none, and CenterForm
 * centres a form on the screen. The fixture fakes an 800 by 600 screen at 15 units per pixel and a
 * known GUI face, and TearDown resets the screen, face and locale so no case carries into the
 * next.
 */
#include "forms/forms.h"
#include "platform/window_utils.h"
#include "sys/locale.h"

#include <gtest/gtest.h>

namespace corvimo::platform {
namespace {

using forms::Bounds;
using forms::CheckBox;
using forms::Form;
using forms::Label;
using forms::TextBox;

// The using declaration makes Form::Add public, so the tests can place controls on a plain form.
class Window : public Form {
 public:
  Window() : Form("Window") {}
  using Form::Add;
};

class WindowUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    forms::SetGuiFontFaceForTesting("Desk Sans");
  }
  void TearDown() override {
    forms::Screen::ResetForTesting();
    forms::SetGuiFontFaceForTesting({});
    sys::SetUserLocaleForTesting(0, QChar());
  }
  Window window;
};

TEST_F(WindowUtilsTest, GuiFontKeepsStyleAndRaisesSmallSizesByLocale) {
  struct Case {
    long lcid;
    double designSize;
    double expected;
  };
  // Traced from the table: under 1033 a 6 rises to 8 and 8.25 stays; under 1041 both 6 and 8.25
  // become 9; 2052 lifts 7 to 9; 1031 lifts 7.5 to 8. Sizes at or above the minimum, such as 12
  // and 10, are kept.
  const Case cases[] = {
      {1033, 8.25, 8.25}, {1033, 6, 8}, {1033, 8, 8},   {1033, 12, 12}, {1041, 6, 9},
      {1041, 8.25, 9},    {1028, 9, 9}, {1042, 10, 10}, {2052, 7, 9},   {1031, 7.5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "locale " << c.lcid << ", size " << c.designSize);
    sys::SetUserLocaleForTesting(c.lcid, u'.');
    // Each pass builds a fresh form, so a font applied under one locale can't carry into the next.
    Window form;
    auto* label = form.Add<Label>("lblHeading");
    label->SetFontName("Old Face");
    label->SetFontSize(c.designSize);
    label->SetFontBold(true);
    auto* check = form.Add<CheckBox>("chkItalic");
    check->SetFontItalic(true);
    auto* timer = form.Add<forms::Timer>("Timer1");  // has no font and is left alone
    (void)timer;
    ApplyGuiFont(form);
    EXPECT_EQ(form.FontName(), "Desk Sans");
    EXPECT_EQ(label->FontName(), "Desk Sans");
    EXPECT_DOUBLE_EQ(label->FontSize(), c.expected);
    EXPECT_TRUE(label->FontBold());
    // Style stays with each control: the bold label stays upright and the italic check box keeps
    // its italic.
    EXPECT_FALSE(label->FontItalic());
    EXPECT_TRUE(check->FontItalic());
  }
}

TEST_F(WindowUtilsTest, EnableControlSetsStateAndSchemeBackground) {
  auto* box = window.Add<TextBox>("txtData");
  box->SetBackColor(forms::kColorWhite);
  EnableControl(box, false);
  EXPECT_FALSE(box->Enabled());
  EXPECT_EQ(box->BackColor(), forms::kSysColorButtonFace);
  EnableControl(box, true);
  EXPECT_TRUE(box->Enabled());
  EXPECT_EQ(box->BackColor(), forms::kSysColorWindow);
  EnableControl(nullptr, true);  // an absent control: nothing
}

TEST_F(WindowUtilsTest, SelectTextSelectsAllOrNothing) {
  auto* box = window.Add<TextBox>("txtParam");
  SelectText(*box, true);
  EXPECT_EQ(box->SelStart(), 0);
  EXPECT_EQ(box->SelLength(), 0);
  box->SetText("12.500");
  box->SetSelStart(3);
  SelectText(*box, true);
  EXPECT_EQ(box->SelStart(), 0);
  EXPECT_EQ(box->SelLength(), 6);
  SelectText(*box, false);
  EXPECT_EQ(box->SelStart(), 0);
  EXPECT_EQ(box->SelLength(), 0);
}

TEST_F(WindowUtilsTest, CenterFormPlacesTheFormInTheMiddleAndKeepsItsSize) {
  window.Move(0, 0, 9060, 6015);
  CenterForm(window);
  // At 15 units per pixel the screen measures 12000 by 9000, so a 9060-wide form lands at left
  // 1470 and a 6015-high form at top 1492 after integer division.
  EXPECT_EQ(window.Left(), (12000 - 9060) / 2);
  EXPECT_EQ(window.Top(), (9000 - 6015) / 2);
  window.Move(0, 0, 14000, 10000);
  CenterForm(window);
  // A form larger than the screen gets negative offsets, (12000 - 14000) / 2 = -1000, and keeps
  // its size.
  EXPECT_EQ(window.Left(), -1000);
  EXPECT_EQ(window.Top(), -500);
  EXPECT_EQ(window.Width(), 14000);
  EXPECT_EQ(window.Height(), 10000);
}

}  // namespace
}  // namespace corvimo::platform
