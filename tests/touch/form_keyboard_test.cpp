/*
 * Drives FormKeyboard's modal InputString through test::ModalAnswers. Each queued answer runs
 * while the keyboard is shown, clicks keys by tag, and has to end the request with Enter, Cancel
 * or an unload. The fixture fixes an 800x600 screen and English texts; some tests change the
 * screen to check the layout's numbers, or the language to check that captions fit. The checks
 * cover what each way of ending a request returns, Shift acting as a toggle shared by both Shift
 * keys, and keys appending at the end of the text.
 */
#include "touch/form_keyboard.h"

#include "automation/dispatch.h"
#include "forms/forms.h"
#include "platform/text_fit.h"
#include "support/context_server_stub.h"
#include "support/modal_answers.h"
#include "text/string_res.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvimo::touch {
namespace {

using automation::Variant;

// Each test starts on an 800x600 screen with English (1033) texts. TearDown resets both and runs
// DoEvents so events left by a closed form are handled before the next test.
class KeyboardTest : public ::testing::Test {
 protected:
  // Wide screens ask the host's context server; this one has no light context.
  test::ContextServerStub contextServer_;

  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    text::InitStringRes();
    text::SetResLanguage(1033);
  }
  void TearDown() override {
    text::ResetStringResForTesting();
    forms::Screen::ResetForTesting();
    forms::DoEvents();
  }

  // InputString on a new keyboard while `answer` works its keys.
  static QString Run(const QString& defaultText, const std::function<void(FormKeyboard&)>& answer) {
    auto keyboard = std::make_shared<FormKeyboard>();
    test::ModalAnswers answers;
    answers.Then([&](forms::Form& form) {
      // The answer must be working the keys of this very keyboard, not some other modal form.
      ASSERT_EQ(&form, keyboard.get());
      answer(*keyboard);
    });
    const QString result = keyboard->InputString(QStringLiteral("Identification"), defaultText);
    // Whichever key ended the request, every queued answer must have run and the form must be
    // unloaded.
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_FALSE(keyboard->IsLoaded());
    return result;
  }

  static void Press(FormKeyboard& keyboard, const QStringList& tags) {
    for (const QString& tag : tags) {
      forms::CommandButton* key = keyboard.Key(tag);
      // An ASSERT failure returns from this helper only, so the remaining tags are not pressed
      // while the caller carries on.
      ASSERT_NE(key, nullptr) << tag.toStdString();
      test::Click(key);
    }
  }
  static forms::TextBox* Box(FormKeyboard& keyboard) {
    return dynamic_cast<forms::TextBox*>(keyboard.FindControl(QStringLiteral("txtValue")));
  }
};

TEST_F(KeyboardTest, KeysTypeWithAndWithoutShift) {
  const QString result = Run(QString(), [](FormKeyboard& k) {
    // Without Shift, Q types q and 1! types 1. After Shift, each key types its upper character (7&
    // gives &) until Shift is pressed again, which is how the expected q1Q!&"7 \/ is built.
    Press(k, {"Q", "1!", "SHIFT"});
    EXPECT_TRUE(k.ShiftOn());
    // Shift stays on for every key until it is pressed again.
    Press(k, {"Q", "1!", "7&", "'\"", "SHIFT", "7&", "SPACE", "\\|", "/?"});
    EXPECT_FALSE(k.ShiftOn());
    EXPECT_EQ(Box(k)->Text(), "q1Q!&\"7 \\/");
    // After a key the caret is at the end and the box has the focus.
    EXPECT_TRUE(Box(k)->HasFocus());
    EXPECT_EQ(Box(k)->SelStart(), Box(k)->Text().size());
    Press(k, {"ENTER"});
  });
  EXPECT_EQ(result, "q1Q!&\"7 \\/");
}

TEST_F(KeyboardTest, ShiftKeysShowBoldWhileShiftIsOn) {
  Run(QString(), [](FormKeyboard& k) {
    std::vector<forms::CommandButton*> shifts;
    for (int i = 0; i < k.KeyCount(); ++i) {
      auto* key = dynamic_cast<forms::CommandButton*>(k.FindControl("cmdKey", i));
      if (key->Tag() == "SHIFT") shifts.push_back(key);
    }
    // Both Shift keys share one state: pressing one makes both bold, and clicking the other clears
    // both.
    ASSERT_EQ(shifts.size(), 2u);
    Press(k, {"SHIFT"});
    EXPECT_TRUE(shifts[0]->FontBold() && shifts[1]->FontBold());
    test::Click(shifts[1]);
    EXPECT_FALSE(shifts[0]->FontBold() || shifts[1]->FontBold());
    Press(k, {"CANCEL"});
  });
}

TEST_F(KeyboardTest, CaptionsShowTheShiftedCharacterAboveAndDoubleTheAmpersand) {
  Run(QString(), [](FormKeyboard& k) {
    EXPECT_EQ(k.Key("Q")->Caption(), "Q");
    // A two-character key shows the shifted character over the plain one, separated by CRLF. & is
    // doubled so it is not taken as an access-key mark, and ShownCaption undoes both the doubling
    // and the CR.
    EXPECT_EQ(k.Key("1!")->Caption(), "!\r\n1");
    EXPECT_EQ(k.Key("7&")->Caption(), "&&\r\n7");
    EXPECT_EQ(forms::ShownCaption(k.Key("7&")->Caption()), "&\n7");
    EXPECT_EQ(k.Key("SPACE")->Caption(), " ");
    EXPECT_EQ(k.Key("SHIFT")->Caption(), text::GetResString(110040));
    EXPECT_EQ(k.Key("DELETE")->Caption(), text::GetResString(110041));
    EXPECT_EQ(k.Key("ENTER")->Caption(), text::GetResString(110036));
    EXPECT_EQ(k.Key("CANCEL")->Caption(), text::GetResString(110005));
    EXPECT_EQ(k.Caption(), text::GetResString(110039));
    EXPECT_EQ(dynamic_cast<forms::Label*>(k.FindControl("lblPrompt"))->Caption(), "Identification");
    // 52 keys in all; Enter is the form's default button and Cancel its cancel button.
    EXPECT_EQ(k.KeyCount(), 52);
    EXPECT_TRUE(k.Key("ENTER")->Default());
    EXPECT_TRUE(k.Key("CANCEL")->Cancel());
    Press(k, {"CANCEL"});
  });
}

TEST_F(KeyboardTest, EnterReturnsTheTextCancelTheDefault) {
  EXPECT_EQ(Run("A-12",
                [](FormKeyboard& k) {
                  // The box starts with the default text and the caret after it, so "A-12" puts
                  // SelStart at 4 and 3# appends a 3.
                  EXPECT_EQ(Box(k)->Text(), "A-12");
                  EXPECT_EQ(Box(k)->SelStart(), 4);
                  Press(k, {"3#", "ENTER"});
                }),
            "A-123");
  EXPECT_EQ(Run("A-12", [](FormKeyboard& k) { Press(k, {"X", "Y", "CANCEL"}); }), "A-12");
  EXPECT_EQ(Run("AB",
                [](FormKeyboard& k) {
                  // Three Deletes on "AB" leave "" without error, and Enter returns that empty
                  // text rather than the default.
                  Press(k, {"DELETE", "DELETE", "DELETE"});
                  EXPECT_EQ(Box(k)->Text(), "");
                  Press(k, {"ENTER"});
                }),
            "");
}

TEST_F(KeyboardTest, KeysAppendAtTheEndWhereverTheCaretIs) {
  EXPECT_EQ(Run("abc",
                [](FormKeyboard& k) {
                  // The caret position is ignored: D goes to the end of "abc", and Delete removes
                  // that D, not the character before the caret, so the result is "abc".
                  Box(k)->SetSelStart(0);
                  Press(k, {"D"});
                  Box(k)->SetSelStart(1);
                  Press(k, {"DELETE", "ENTER"});
                }),
            "abc");
}

TEST_F(KeyboardTest, APhysicalKeyboardTypesEntersAndCancels) {
  EXPECT_EQ(Run("x",
                [](FormKeyboard& k) {
                  // Typing on a physical keyboard adds to the default; Return ends the request
                  // like Enter, and Escape like Cancel, which returns "x".
                  test::Type(Box(k), "yZ 9");
                  test::PressKey(Qt::Key_Return);
                }),
            "xyZ 9");
  EXPECT_EQ(Run("x",
                [](FormKeyboard& k) {
                  test::Type(Box(k), "abc");
                  test::PressKey(Qt::Key_Escape);
                }),
            "x");
}

TEST_F(KeyboardTest, TheSixFortyPixelLayoutInNumbers) {
  forms::Screen::SetForTesting(640, 480, 15);
  Run(QString(), [](FormKeyboard& k) {
    // Numbers at 640 pixels: the box is 7410 wide, which is 7770 minus 180 on each side, and
    // ScaleWidth 7770 is 360 + 13 × 570. ScaleHeight 3930 is the first row's top, 1230, plus 5 ×
    // 540.
    EXPECT_EQ(k.KeyWidth(), 570);
    EXPECT_EQ(k.KeyHeight(), 480);
    EXPECT_EQ(k.Key("1!")->Top(), 1230);
    EXPECT_EQ(k.Key("1!")->Left(), 180);
    EXPECT_EQ(k.Key("Q")->Left(), 386);
    EXPECT_EQ(k.Key("A")->Left(), 489);
    EXPECT_EQ(k.Key("Z")->Left(), 695);
    EXPECT_EQ(k.Key("CANCEL")->Left(), 695);
    EXPECT_EQ(Box(k)->Width(), 7410);
    EXPECT_EQ(k.ScaleWidth(), 7770);
    EXPECT_EQ(k.ScaleHeight(), 3930);
    Press(k, {"CANCEL"});
  });
}

TEST_F(KeyboardTest, LayoutInWholePixelsOnEveryScreen) {
  struct Screen {
    int pixels, keyWidth, keyHeight, pitch, rowStep;
  };
  // Key width 7/10 and key height 9/10 of the screen's button size, row
  // pitch the button height, each on whole pixels; rows step by the button
  // height.
  for (const Screen& s :
       {Screen{640, 570, 480, 540, 540}, Screen{800, 720, 600, 675, 675}, Screen{1024, 930, 780, 870, 864}}) {
    SCOPED_TRACE(s.pixels);
    forms::Screen::SetForTesting(s.pixels, s.pixels * 3 / 4, 15);
    Run(QString(), [&](FormKeyboard& k) {
      EXPECT_EQ(k.KeyWidth(), s.keyWidth);
      EXPECT_EQ(k.KeyHeight(), s.keyHeight);
      // Row 1 starts 360 below the box, and every row ends 13 key widths right of 180. At 1024
      // pixels the row step (864) differs from the pitch (870), so key positions use the step and
      // the form height uses the pitch.
      const int top = Box(k)->Top() + Box(k)->Height() + 360;
      const int rightEnd = 180 + 13 * s.keyWidth;
      for (const char* tag : {"1!", "Q", "A", "Z", "CANCEL"}) {
        EXPECT_EQ(k.Key(tag)->Height(), s.keyHeight) << tag;
      }
      EXPECT_EQ(k.Key("Q")->Top(), top + s.rowStep);
      EXPECT_EQ(k.Key("CANCEL")->Top(), top + 4 * s.rowStep);
      EXPECT_EQ(k.Key("\\|")->Left() + k.Key("\\|")->Width(), rightEnd);
      // The left Shift fills row 4 from the left end of row 1; the right
      // Shift and Enter reach the right end of row 1.
      forms::CommandButton* leftShift = k.Key("SHIFT");
      // The right Shift is taken by control index 47, and the check of its tag confirms that
      // index.
      auto* rightShift = dynamic_cast<forms::CommandButton*>(k.FindControl("cmdKey", 47));
      EXPECT_EQ(leftShift->Left(), 180);
      EXPECT_EQ(leftShift->Top(), top + 3 * s.rowStep);
      EXPECT_EQ(rightShift->Top(), top + 3 * s.rowStep);
      EXPECT_EQ(leftShift->Left() + leftShift->Width(), k.Key("Z")->Left());
      EXPECT_EQ(rightShift->Tag(), "SHIFT");
      EXPECT_EQ(rightShift->Left(), k.Key("/?")->Left() + s.keyWidth);
      EXPECT_EQ(rightShift->Left() + rightShift->Width(), rightEnd);
      EXPECT_EQ(k.Key("ENTER")->Left(), k.Key("'\"")->Left() + s.keyWidth);
      EXPECT_EQ(k.Key("ENTER")->Left() + k.Key("ENTER")->Width(), rightEnd);
      EXPECT_EQ(k.Key("ENTER")->Top(), top + 2 * s.rowStep);
      EXPECT_EQ(k.Key("SPACE")->Width(), 6 * s.keyWidth);
      EXPECT_EQ(k.ScaleWidth(), 360 + 13 * s.keyWidth);
      EXPECT_EQ(k.ScaleHeight(), top + 5 * s.pitch);
      // The form is centred on the screen to within one unit and is never wider than it.
      EXPECT_NEAR(k.Left() * 2 + k.Width(), forms::Screen::Width(), 1);
      EXPECT_NEAR(k.Top() * 2 + k.Height(), forms::Screen::Height(), 1);
      EXPECT_LE(k.Width(), forms::Screen::Width());
      Press(k, {"CANCEL"});
    });
  }
}

// A request that ends without Enter or Cancel (the agent unloads the
// keyboard when the host ends the job) returns its own default, never the
// answer of an earlier request.
TEST_F(KeyboardTest, ARequestEndedByCodeReturnsItsDefault) {
  // One keyboard serves two requests. The first types a and Enter, giving "xa"; the second is
  // unloaded by code and must return its own default "BC", not the earlier answer.
  auto keyboard = std::make_shared<FormKeyboard>();
  test::ModalAnswers answers;
  answers.Then([](forms::Form& form) {
           Press(dynamic_cast<FormKeyboard&>(form), {"A", "ENTER"});
         })
      .Then([](forms::Form& form) { form.Unload(); });
  EXPECT_EQ(keyboard->InputString("Name", "x"), "xa");
  EXPECT_EQ(keyboard->InputString("Name", "BC"), "BC");
}

TEST_F(KeyboardTest, AutomationCallsByName) {
  auto keyboard = std::make_shared<FormKeyboard>();
  automation::ObjectRef object = keyboard;
  test::ModalAnswers answers;
  answers.Then([](forms::Form& form) { Press(dynamic_cast<FormKeyboard&>(form), {"SHIFT", "K", "ENTER"}); });
  // Language is set through automation but cannot be read back: Get throws. InputString called by
  // name returns a Variant, and Shift then K appends an upper-case K to "BC".
  automation::Let(object, "Language", std::int32_t{1031});
  EXPECT_EQ(keyboard->Language(), 1031);
  EXPECT_EQ(automation::Call(object, "InputString", {"Name", "BC"}), Variant("BCK"));
  EXPECT_THROW(automation::Get(object, "Language"), automation::AutomationError);
}

}  // namespace
}  // namespace corvimo::touch

namespace corvimo::touch {
namespace {

// Every key shows its whole caption, on the smallest screen and in a language
// with long captions: two-line keys take a smaller font, and a Shift key too
// narrow for its caption shows the Shift arrow.
TEST_F(KeyboardTest, EveryCaptionFitsItsKey) {
  // Both languages are checked on the smallest screen: every caption must fit the room CaptionRoom
  // gives, without the font dropping below MinimumFontSize.
  forms::Screen::SetForTesting(640, 480, 15);
  for (std::int32_t language : {1033, 1031}) {
    SCOPED_TRACE(language);
    text::SetResLanguage(language);
    Run(QString(), [](FormKeyboard& k) {
      for (int i = 0; i < k.KeyCount(); ++i) {
        auto* key = dynamic_cast<forms::CommandButton*>(k.FindControl("cmdKey", i));
        EXPECT_TRUE(platform::CaptionFits(key->Widget()->font(), key->Caption(), platform::CaptionRoom(*key)))
            << key->Tag().toStdString() << " " << key->Caption().toStdString();
        EXPECT_GE(key->FontSize(), platform::MinimumFontSize());
      }
      Press(k, {"CANCEL"});
    });
  }
  // The language is still 1031 from the loop. The left Shift, too narrow for its caption, shows
  // the arrow and keeps the Shift text as its tooltip, and still works as Shift.
  Run(QString(), [](FormKeyboard& k) {
    forms::CommandButton* leftShift = k.Key("SHIFT");
    EXPECT_EQ(leftShift->Caption(), QStringLiteral("\u21E7"));
    EXPECT_EQ(leftShift->ToolTipText(), text::GetResString(110040));
    Press(k, {"SHIFT", "A", "CANCEL"});
  });
}

// On the smallest screen a long prompt stays inside ScaleWidth, with a font smaller than 9.75 and
// a measured width no wider than its label.
TEST_F(KeyboardTest, ALongPromptIsShownSmallerWithinTheWindow) {
  forms::Screen::SetForTesting(640, 480, 15);
  const QString prompt =
      QStringLiteral("Identification of the inspection report, as the customer's quality records name it");
  auto keyboard = std::make_shared<FormKeyboard>();
  test::ModalAnswers answers;
  answers.Then([&](forms::Form& form) {
    auto* label = dynamic_cast<forms::Label*>(form.FindControl("lblPrompt"));
    EXPECT_EQ(label->Caption(), prompt);
    EXPECT_LE(label->Left() + label->Width(), form.ScaleWidth());
    EXPECT_LT(label->FontSize(), 9.75);
    EXPECT_LE(platform::CaptionSize(label->Widget()->font(), prompt).width(), label->Widget()->width());
    Press(*keyboard, {"CANCEL"});
  });
  EXPECT_EQ(keyboard->InputString(prompt, "x"), "x");
}

}  // namespace
}  // namespace corvimo::touch
