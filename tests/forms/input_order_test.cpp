#include "forms_fixture.h"

#include <QTest>
#include <QTimer>

// The order in which the operator's keys and clicks reach the handlers: the
// box being edited finishes its LostFocus work (a grid correction, the copy
// of the plus tolerance into the minus box) before anything else acts.
namespace corvimo::forms::testing {
namespace {

class InputOrderTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    plus = form.Add<TextBox>("txtPlus", {120, 120, 2400, 285});
    plus->LostFocus = [this] { log << "plus.LostFocus"; };
  }
  void ShowWithFocusInPlus() {
    ShowActive(form);
    plus->SetFocus();
    log.clear();
  }
  TestForm form;
  TextBox* plus = nullptr;
  QStringList log;
};

TEST_F(InputOrderTest, AnAccessKeyMovesTheFocusBeforeItPresses) {
  auto* next = form.Add<CommandButton>("cmdNext", {2760, 1200, 1200, 360});
  next->SetCaption("&Next >");
  auto* values = form.Add<CheckBox>("chkShowValues", {120, 1800, 2400, 300});
  values->SetCaption("Show &values");
  auto* circle = form.Add<OptionButton>("optCircle", {120, 2200, 2400, 300});
  circle->SetCaption("&Circle");
  auto* grid = form.Add<OptionButton>("optGrid", {120, 2600, 2400, 300});
  grid->SetCaption("&Grid");
  grid->SetValue(true);
  next->GotFocus = [this] { log << "next.GotFocus"; };
  next->Click = [this] { log << "next.Click"; };
  values->GotFocus = [this] { log << "values.GotFocus"; };
  values->Click = [this, values] { log << QStringLiteral("values.Click %1").arg(values->Value()); };
  circle->GotFocus = [this] { log << "circle.GotFocus"; };
  circle->Click = [this] { log << "circle.Click"; };

  struct Case {
    const char* name;
    Qt::Key key;
    QStringList expected;
  };
  const Case cases[] = {
      {"command button", Qt::Key_N, {"plus.LostFocus", "next.GotFocus", "next.Click"}},
      {"check box", Qt::Key_V, {"plus.LostFocus", "values.GotFocus", "values.Click 1"}},
      {"option button", Qt::Key_C, {"plus.LostFocus", "circle.GotFocus", "circle.Click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWithFocusInPlus();
    test::PressKey(c.key, Qt::AltModifier);
    EXPECT_EQ(log, c.expected);
  }
  EXPECT_TRUE(circle->Value());
  EXPECT_FALSE(grid->Value());
}

TEST_F(InputOrderTest, AnAccessKeyDoesNotPressAButtonThatLostFocusDisabled) {
  auto* next = form.Add<CommandButton>("cmdNext", {2760, 1200, 1200, 360});
  next->SetCaption("&Next >");
  next->Click = [this] { log << "next.Click"; };
  plus->LostFocus = [this, next] {
    log << "plus.LostFocus";
    next->SetEnabled(false);  // the entry left the page incomplete
  };
  ShowWithFocusInPlus();
  test::PressKey(Qt::Key_N, Qt::AltModifier);
  WaitUntil([] { return false; }, 150);  // longer than a button's press animation
  EXPECT_EQ(log, QStringList{"plus.LostFocus"});
}

// A handler of the press processes events (it asks the host, as a grid
// correction does); the operator lets go of the button meanwhile.
TEST_F(InputOrderTest, APressThatEndsDuringAWaitClicksOnlyWhenReleasedOverTheButton) {
  auto* next = form.Add<CommandButton>("cmdNext", {2760, 1200, 1200, 360});
  int clicks = 0;
  next->Click = [&] { ++clicks; };
  QPoint releaseAt;
  next->MouseDown = [&](std::int16_t, std::int16_t, int, int) {
    bool released = false;
    QTimer::singleShot(0, [&] {
      QTest::mouseRelease(next->Widget(), Qt::LeftButton, Qt::NoModifier, releaseAt);
      released = true;
    });
    WaitUntil([&] { return released; }, 2000);
  };
  struct Case {
    const char* name;
    QPoint releaseAt;
    int clicks;
  };
  const QPoint center = next->Widget()->rect().center();
  const Case cases[] = {
      {"released over the button", center, 1},
      {"released beside the button", QPoint(-40, center.y()), 0},
      {"released below the button", QPoint(center.x(), next->Widget()->height() + 10), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWithFocusInPlus();
    clicks = 0;
    releaseAt = c.releaseAt;
    QTest::mousePress(next->Widget(), Qt::LeftButton, Qt::NoModifier, center);
    DoEvents();
    EXPECT_EQ(clicks, c.clicks);
  }
}

// On a touch screen a press on an entry box opens the keypad from the box's
// MouseDown. The box that had the focus copies its value into the pressed
// box when it is left; the keypad's value must come after that copy.
TEST_F(InputOrderTest, AFocusMovesBeforeABoxsMouseDownOpensAWindow) {
  auto* minus = form.Add<TextBox>("txtMinus", {120, 600, 2400, 285});
  plus->LostFocus = [this, minus] {
    log << "plus.LostFocus";
    minus->SetText(plus->Text());
  };
  minus->GotFocus = [this] { log << "minus.GotFocus"; };
  minus->MouseDown = [this, minus](std::int16_t, std::int16_t, int, int) {
    log << "minus.MouseDown";
    TestForm keypad("Keypad");
    auto* value = keypad.Add<TextBox>("txtValue", {120, 120, 2400, 285});
    auto* enter = keypad.Add<CommandButton>("cmdEnter", {120, 600, 1200, 360});
    enter->SetDefault(true);
    enter->Click = [&keypad] { keypad.Hide(); };
    test::ModalAnswers answers;
    answers.Then([value](Form&) {
      test::Type(value, "-0.02");
      test::PressKey(Qt::Key_Return);
    });
    keypad.ShowModal();
    minus->SetText(value->Text());
  };
  ShowActive(form);
  plus->SetText("0.05");
  plus->SetFocus();
  log.clear();
  test::Click(minus);
  EXPECT_EQ(minus->Text(), "-0.02");
  EXPECT_EQ(log, (QStringList{"plus.LostFocus", "minus.GotFocus", "minus.MouseDown"}));
  EXPECT_TRUE(minus->HasFocus());
}

}  // namespace
}  // namespace corvimo::forms::testing
