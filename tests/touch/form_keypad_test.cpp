/*
 * Drives the numeric touch keypad through its modal requests by queuing answers that press its
 * keys while the request waits, then checks the text shown, the value returned, the beeps and the
 * layout. Every test goes through Run, which creates a fresh keypad and lets the request show it
 * modally. The queued answer must close the keypad with Enter, Cancel or Escape, or the request
 * would not return. SetUp fixes the screen size, string language and user locale, and TearDown
 * undoes them, so a test that changes the screen or locale does not carry into the next. The
 * layout cases recompute the key grid from the button sizes of each screen width.
 */
#include "touch/form_keypad.h"

#include "automation/dispatch.h"
#include "forms/forms.h"
#include "platform/text_fit.h"
#include "support/context_server_stub.h"
#include "support/modal_answers.h"
#include "sys/locale.h"
#include "text/string_res.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvimo::touch {
namespace {

using automation::Variant;

class KeypadTest : public ::testing::Test {
 protected:
  // Wide screens ask the host's context server; this one has no light context.
  test::ContextServerStub contextServer_;

  void SetUp() override {
    // An 800-pixel-wide screen is the default for every test; the layout tests replace it before
    // opening a keypad.
    forms::Screen::SetForTesting(800, 600, 15);
    // Beeps are counted globally, so each test starts from zero.
    forms::ResetBeepCount();
    text::InitStringRes();
    text::SetResLanguage(1033);
    // Language 1033 with a period as decimal separator; the comma test overrides this to show that
    // the keypad follows the user locale.
    sys::SetUserLocaleForTesting(1033, QLatin1Char('.'));
  }
  void TearDown() override {
    // Clearing locale, strings and screen restores the global state the next test builds on, and
    // DoEvents lets events still queued from the closed keypad run first.
    sys::SetUserLocaleForTesting(0, QChar());
    text::ResetStringResForTesting();
    forms::Screen::ResetForTesting();
    forms::DoEvents();
  }

  // Runs `request` on a new keypad while `answer` works its keys.
  template <class R>
  static R Run(const std::function<R(FormKeypad&)>& request, const std::function<void(FormKeypad&)>& answer) {
    auto keypad = std::make_shared<FormKeypad>();
    test::ModalAnswers answers;
    // The answer runs when the keypad is shown modally, inside the request call below, and is
    // handed the form that was shown.
    answers.Then([&](forms::Form& form) {
      // Guards that the modal form handed over is the keypad this call created and not some other
      // form.
      ASSERT_EQ(&form, keypad.get());
      answer(*keypad);
    });
    const R result = request(*keypad);
    // The queued answer must have been used, which shows the request really opened the keypad
    // modally.
    EXPECT_EQ(answers.Pending(), 0);
    // Closing with a key must also unload the keypad.
    EXPECT_FALSE(keypad->IsLoaded());
    return result;
  }

  // Records a failure naming the key if no control of that name is a command button.
  static forms::CommandButton* KeyOf(FormKeypad& keypad, const QString& name) {
    auto* key = dynamic_cast<forms::CommandButton*>(keypad.FindControl(name));
    EXPECT_NE(key, nullptr) << name.toStdString();
    return key;
  }
  static void Press(FormKeypad& keypad, const QStringList& names) {
    for (const QString& name : names) test::Click(KeyOf(keypad, name));
  }
  // The number label's caption is what the operator sees, which for a secure keypad is stars
  // rather than digits.
  static QString Display(FormKeypad& keypad) {
    return dynamic_cast<forms::Label*>(keypad.FindControl(QStringLiteral("lblNumber")))->Caption();
  }
};

// One keystroke script for GetDouble: the default passed in, the keys pressed, the display
// expected then, the closing key and the value GetDouble must return.
struct KeyCase {
  const char* name;
  Variant defaultValue;
  QStringList keys;  // pressed before the last key
  QString shown;     // what the display shows then
  QString last;      // cmdEnter or cmdCancel
  double result;
};

TEST_F(KeypadTest, KeysBuildTheNumberThatGetDoubleReturns) {
  const Variant none = Variant::Missing();
  const std::vector<KeyCase> cases = {
      {"enter with nothing typed", none, {}, "", "cmdEnter", 0},
      {"a lone leading zero is dropped", none, {"cmdZero"}, "", "cmdEnter", 0},
      {"zero after a digit stays", none, {"cmdFive", "cmdZero"}, "50", "cmdEnter", 50},
      {"sign goes in front", none, {"cmdFive", "cmdSign"}, "-5", "cmdEnter", -5},
      {"sign twice takes it away", none, {"cmdFive", "cmdSign", "cmdSign"}, "5", "cmdEnter", 5},
      {"typing starts from the default", "12.5", {"cmdThree"}, "12.53", "cmdEnter", 12.53},
      {"a second separator is refused",
       none,
       {"cmdOne", "cmdPeriod", "cmdFive", "cmdPeriod"},
       "1.5",
       "cmdEnter",
       1.5},
      {"delete takes the last character", "12.5", {"cmdDel", "cmdDel"}, "12", "cmdEnter", 12},
      {"delete on nothing", none, {"cmdDel"}, "", "cmdEnter", 0},
      {"clear then type", "12.5", {"cmdClear", "cmdSeven"}, "7", "cmdEnter", 7},
      {"a sign alone is no number", none, {"cmdSign"}, "-", "cmdEnter", 0},
      {"a separator alone is no number", none, {"cmdPeriod"}, ".", "cmdEnter", 0},
      {"cancel returns the default", "12.5", {"cmdClear", "cmdNine"}, "9", "cmdCancel", 12.5},
      {"cancel without default returns 0", none, {"cmdNine"}, "9", "cmdCancel", 0},
      {"a number default", Variant(2.25), {}, "2.25", "cmdEnter", 2.25},
      {"the sign of an exponent is not the number's sign", "1E-05", {"cmdSign"}, "-1E-05", "cmdEnter", -1e-5},
  };
  // Each case gets its own keypad through Run, so nothing carries between cases except the beep
  // counter, reset below.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    forms::ResetBeepCount();
    // Example: default "12.5" plus cmdThree appends to the shown default, giving "12.53", and
    // Enter returns 12.53; with cmdCancel the typed text is dropped and the default comes back, or
    // 0 when none was given.
    const double result =
        Run<double>([&](FormKeypad& k) { return k.GetDouble(QStringLiteral("Value"), c.defaultValue); },
                    [&](FormKeypad& k) {
                      Press(k, c.keys);
                      EXPECT_EQ(Display(k), c.shown);
                      Press(k, {c.last});
                    });
    EXPECT_DOUBLE_EQ(result, c.result);
    // Only a refused second separator beeps: the one case that presses cmdPeriod twice expects
    // exactly one beep, and every other case expects none.
    EXPECT_EQ(forms::BeepCount(), c.keys.count("cmdPeriod") > 1 ? 1 : 0);
  }
}

TEST_F(KeypadTest, EscCancels) {
  // The prompt is empty and the default is "4"; pressing One would make the display "41", so
  // getting 4 back shows that Escape cancels like cmdCancel.
  const double result = Run<double>([](FormKeypad& k) { return k.GetDouble(QString(), "4"); },
                                    [](FormKeypad& k) {
                                      Press(k, {"cmdOne"});
                                      test::PressKey(Qt::Key_Escape);
                                    });
  EXPECT_DOUBLE_EQ(result, 4);
}

TEST_F(KeypadTest, TheFourRequestsDisableTheirKeysAndRound) {
  struct Request {
    const char* name;
    std::function<double(FormKeypad&, const Variant&)> call;
    bool period;
    bool sign;
  };
  // Each request, with whether its period and sign keys are enabled: only the double requests
  // allow a separator, and only the signed ones allow a sign.
  const std::vector<Request> requests = {
      {"GetDouble", [](FormKeypad& k, const Variant& d) { return k.GetDouble("p", d); }, true, true},
      {"GetUnsignedDouble", [](FormKeypad& k, const Variant& d) { return k.GetUnsignedDouble("p", d); }, true,
       false},
      {"GetLong", [](FormKeypad& k, const Variant& d) { return double(k.GetLong("p", d)); }, false, true},
      {"GetUnsignedLong", [](FormKeypad& k, const Variant& d) { return double(k.GetUnsignedLong("p", d)); },
       false, false},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.name);
    // Under half-even rounding 2.5 gives 2, 3.5 gives 4 and -7.25 gives -7; the unsigned requests
    // still return a negative default, because only their keys are disabled.
    for (const char* value : {"2.5", "3.5", "-7.25"}) {
      const double result = Run<double>([&](FormKeypad& k) { return r.call(k, value); },
                                        [&](FormKeypad& k) {
                                          EXPECT_EQ(KeyOf(k, "cmdPeriod")->Enabled(), r.period);
                                          EXPECT_EQ(KeyOf(k, "cmdSign")->Enabled(), r.sign);
                                          Press(k, {"cmdEnter"});
                                        });
      const double typed = QString(value).toDouble();
      // Integer requests return the default rounded half to even, and double requests return it
      // unchanged.
      EXPECT_DOUBLE_EQ(result, r.period ? typed : automation::RoundHalfEven(typed));
    }
  }
}

// 3000000000 does not fit a signed 32-bit integer, so GetLong gives 0; -2147483648 is the smallest
// value that fits and comes back unchanged.
TEST_F(KeypadTest, LongOutside32BitsGivesZero) {
  EXPECT_EQ(Run<std::int32_t>([](FormKeypad& k) { return k.GetLong("p", "3000000000"); },
                              [](FormKeypad& k) { Press(k, {"cmdEnter"}); }),
            0);
  // The expected value is written as -2147483647 - 1 because 2147483648 is not an int literal, so
  // negating it would not give an int32 constant.
  EXPECT_EQ(Run<std::int32_t>([](FormKeypad& k) { return k.GetLong("p", "-2147483648"); },
                              [](FormKeypad& k) { Press(k, {"cmdEnter"}); }),
            -2147483647 - 1);
}

TEST_F(KeypadTest, SecureShowsOneStarPerCharacter) {
  const double result = Run<double>(
      [](FormKeypad& k) {
        k.SetSecure(true);
        return k.GetDouble("PIN", "12");
      },
      [](FormKeypad& k) {
        Press(k, {"cmdThree", "cmdFour"});
        // Default "12" plus typed "34" is four characters, so four stars are shown, yet Enter
        // returns the digits as 1234.
        EXPECT_EQ(Display(k), "****");
        Press(k, {"cmdEnter"});
      });
  EXPECT_DOUBLE_EQ(result, 1234);
}

TEST_F(KeypadTest, CommaLocaleShowsAndReadsAComma) {
  // Locale 1031 with a comma separator: the period key shows a comma, the display uses it, and the
  // typed "1,5" is read back as 1.5.
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  const double result = Run<double>([](FormKeypad& k) { return k.GetDouble("Wert"); },
                                    [](FormKeypad& k) {
                                      EXPECT_EQ(KeyOf(k, "cmdPeriod")->Caption(), ",");
                                      Press(k, {"cmdOne", "cmdPeriod", "cmdFive"});
                                      EXPECT_EQ(Display(k), "1,5");
                                      Press(k, {"cmdEnter"});
                                    });
  EXPECT_DOUBLE_EQ(result, 1.5);
}

TEST_F(KeypadTest, CaptionsComeFromTheStringTables) {
  Run<double>([](FormKeypad& k) { return k.GetDouble("Diameter"); },
              [](FormKeypad& k) {
                // The form and key captions come from the string resources of the language set in
                // SetUp; only the prompt is shown exactly as passed.
                EXPECT_EQ(k.Caption(), text::GetResString(110035));
                EXPECT_EQ(KeyOf(k, "cmdEnter")->Caption(), text::GetResString(110036));
                EXPECT_EQ(KeyOf(k, "cmdClear")->Caption(), text::GetResString(110037));
                EXPECT_EQ(KeyOf(k, "cmdDel")->Caption(), text::GetResString(110038));
                EXPECT_EQ(KeyOf(k, "cmdCancel")->Caption(), text::GetResString(110005));
                EXPECT_EQ(dynamic_cast<forms::Label*>(k.FindControl("lblPrompt"))->Caption(), "Diameter");
                // No control box is shown, so the window offers no close button of its own.
                EXPECT_FALSE(k.ControlBox());
                Press(k, {"cmdEnter"});
              });
}

TEST_F(KeypadTest, LayoutFollowsTheScreensButtonSize) {
  struct Screen {
    int pixels, w, h, font;
  };
  for (const Screen& s :
       {Screen{640, 825, 540, 8}, Screen{800, 1031, 675, 12}, Screen{1024, 1320, 864, 14}}) {
    SCOPED_TRACE(s.pixels);
    // The height is three quarters of the width, so the keypad must centre within 480, 600 or 768
    // pixels.
    forms::Screen::SetForTesting(s.pixels, s.pixels * 3 / 4, 15);
    Run<double>([](FormKeypad& k) { return k.GetDouble("p"); },
                [&](FormKeypad& k) {
                  // Keys are 120 apart with a 120 margin, so column c starts at 120 + c * (w +
                  // 120); for 640 pixels, w = 825 gives 120, 1065, 2010 and 2955.
                  const int columns[4] = {120, s.w + 240, 2 * s.w + 360, 3 * s.w + 480};
                  // Rows start at 1380, below the number display, and step by h + 120; for h = 540
                  // that is 1380, 2040, 2700 and 3360.
                  const int rows[4] = {1380, s.h + 1500, 2 * s.h + 1620, 3 * s.h + 1740};
                  // The bottom-right cell is empty because Enter, in the last column of the third
                  // row, spans two rows.
                  const char* grid[4][4] = {{"cmdSeven", "cmdEight", "cmdNine", "cmdClear"},
                                            {"cmdFour", "cmdFive", "cmdSix", "cmdDel"},
                                            {"cmdOne", "cmdTwo", "cmdThree", "cmdEnter"},
                                            {"cmdZero", "cmdPeriod", "cmdSign", nullptr}};
                  for (int r = 0; r < 4; ++r) {
                    for (int c = 0; c < 4; ++c) {
                      if (grid[r][c] == nullptr) continue;
                      forms::CommandButton* key = KeyOf(k, grid[r][c]);
                      EXPECT_EQ(key->Left(), columns[c]) << grid[r][c];
                      EXPECT_EQ(key->Top(), rows[r]) << grid[r][c];
                      EXPECT_EQ(key->Width(), s.w) << grid[r][c];
                      EXPECT_EQ(key->FontSize(), s.font) << grid[r][c];
                    }
                  }
                  // Enter is two key heights plus 135 tall; at 640 pixels that is 2 * 540 + 135 =
                  // 1215.
                  EXPECT_EQ(KeyOf(k, "cmdEnter")->Height(), 2 * s.h + 135);
                  forms::CommandButton* cancel = KeyOf(k, "cmdCancel");
                  // Cancel sits below the grid, three keys wide, and is centred within one unit
                  // because halving an odd width rounds.
                  EXPECT_EQ(cancel->Top(), 4 * s.h + 1980);
                  EXPECT_EQ(cancel->Width(), 3 * s.w);
                  EXPECT_NEAR(cancel->Left() * 2 + cancel->Width(), k.Width(), 1);
                  // Four key columns and five 120 gaps give 4w + 600.
                  EXPECT_EQ(k.ScaleWidth(), 4 * s.w + 600);
                  EXPECT_EQ(k.ScaleHeight(), cancel->Top() + cancel->Height() + 120);
                  // The number panel spans from the left edge of the first column to the right
                  // edge of the last, 4w + 360, and its label is 200 narrower.
                  EXPECT_EQ(k.FindControl("picNumber")->Width(), 4 * s.w + 360);
                  EXPECT_EQ(k.FindControl("lblNumber")->Width(), 4 * s.w + 160);
                  // The keypad is centred on the screen within one unit in both directions.
                  EXPECT_NEAR(k.Left() * 2 + k.Width(), forms::Screen::Width(), 1);
                  EXPECT_NEAR(k.Top() * 2 + k.Height(), forms::Screen::Height(), 1);
                  Press(k, {"cmdEnter"});
                });
  }
}

// The same layout at 640 pixels with the numbers written out, so the formulas above are checked
// against fixed values.
TEST_F(KeypadTest, TheSixFortyPixelLayoutInNumbers) {
  forms::Screen::SetForTesting(640, 480, 15);
  Run<double>([](FormKeypad& k) { return k.GetDouble("p"); },
              [](FormKeypad& k) {
                EXPECT_EQ(KeyOf(k, "cmdSeven")->Left(), 120);
                EXPECT_EQ(KeyOf(k, "cmdEight")->Left(), 1065);
                EXPECT_EQ(KeyOf(k, "cmdNine")->Left(), 2010);
                EXPECT_EQ(KeyOf(k, "cmdClear")->Left(), 2955);
                EXPECT_EQ(KeyOf(k, "cmdSeven")->Top(), 1380);
                EXPECT_EQ(KeyOf(k, "cmdFour")->Top(), 2040);
                EXPECT_EQ(KeyOf(k, "cmdOne")->Top(), 2700);
                EXPECT_EQ(KeyOf(k, "cmdZero")->Top(), 3360);
                EXPECT_EQ(KeyOf(k, "cmdEnter")->Height(), 1215);
                EXPECT_EQ(KeyOf(k, "cmdCancel")->Top(), 4140);
                EXPECT_EQ(KeyOf(k, "cmdCancel")->Width(), 2475);
                Press(k, {"cmdEnter"});
              });
}

TEST_F(KeypadTest, AutomationCallsByName) {
  // One keypad for each request, as callers use it.
  automation::ObjectRef object = std::make_shared<FormKeypad>();
  // Two keypads, because the answers are used in order and each call shows its own keypad.
  automation::ObjectRef second = std::make_shared<FormKeypad>();
  test::ModalAnswers answers;
  answers.Then([](forms::Form& form) {
    auto& k = dynamic_cast<FormKeypad&>(form);
    // The first answer belongs to the GetDouble call: default "7.5" with the sign becomes "-7.5",
    // four characters, shown as stars because secure is on.
    Press(k, {"cmdSign"});
    EXPECT_EQ(Display(k), "****");
    Press(k, {"cmdEnter"});
  });
  answers.Then([](forms::Form& form) { Press(dynamic_cast<FormKeypad&>(form), {"cmdEnter"}); });
  // Property names resolve whatever their case: set as "secure" and read as "Secure".
  automation::Let(object, "secure", true);
  EXPECT_TRUE(automation::Get(object, "Secure").ToBool());
  const Variant d = automation::Call(object, "GetDouble", {"Offset", "7.5"});
  EXPECT_EQ(d, Variant(-7.5));
  const Variant l = automation::Call(second, "GetUnsignedLong", {"Count", 6});
  // GetUnsignedLong comes back through automation as a 32-bit integer, not a double.
  EXPECT_EQ(l, Variant(std::int32_t{6}));
  // A method name the keypad does not expose throws AutomationError.
  EXPECT_THROW(automation::Call(object, "GetText", {"x"}), automation::AutomationError);
}

}  // namespace
}  // namespace corvimo::touch

namespace corvimo::touch {
namespace {

TEST_F(KeypadTest, LongPromptsAndNumbersAreShownSmallerNotCut) {
  // At 640 pixels the prompt and number labels have the least room.
  forms::Screen::SetForTesting(640, 480, 15);
  const QString wide = QStringLiteral("Diameter of the pattern circle");
  const QString veryLong = QStringLiteral(
      "Distance from the first hole of the pattern to the clearance plane along the probe axis");
  for (const QString& prompt : {wide, veryLong}) {
    SCOPED_TRACE(prompt.toStdString());
    // The default "-1234567890123.25" is long enough that the number label has to shrink to fit.
    Run<double>([&](FormKeypad& k) { return k.GetDouble(prompt, "-1234567890123.25"); },
                [&](FormKeypad& k) {
                  auto* label = dynamic_cast<forms::Label*>(k.FindControl("lblPrompt"));
                  // The prompt shrinks below 12 points but not under the platform minimum; only
                  // the longer prompt also wraps, while the shorter one fits on one line at its
                  // smaller size.
                  EXPECT_LT(label->FontSize(), 12);
                  EXPECT_GE(label->FontSize(), platform::MinimumFontSize());
                  EXPECT_EQ(label->WordWrap(), prompt == veryLong);
                  if (prompt == wide) {
                    EXPECT_TRUE(platform::CaptionFits(label->Widget()->font(), prompt,
                                                      platform::CaptionRoom(*label)));
                  }
                  auto* number = dynamic_cast<forms::Label*>(k.FindControl("lblNumber"));
                  // 20.25 is the number label's full size, and a long number is drawn smaller
                  // until its text width fits the label widget.
                  EXPECT_LT(number->FontSize(), 20.25);
                  EXPECT_LE(platform::CaptionSize(number->Widget()->font(), number->Caption()).width(),
                            number->Widget()->width());
                  // Back to the full size once the number is short again.
                  Press(k, {"cmdClear", "cmdSeven"});
                  // After clearing and typing one digit, the number label returns to its full
                  // size.
                  EXPECT_EQ(number->FontSize(), 20.25);
                  Press(k, {"cmdEnter"});
                });
  }
}

}  // namespace
}  // namespace corvimo::touch
