/*
 * Tests ShowMessage and its FrmMessageBox: the buttons, codes, icon and default chosen by the
 * options, the keys and clicks that close the box, the title, captions per language, and layout in
 * normal and touch mode at several screen sizes. Show queues a ModalAnswers callback before the
 * blocking ShowMessage call; the callback runs while the box is open, hands it to a look function,
 * then closes it with an answer, and ShowMessage's return code is what the test checks.
 * ExpectSoundLayout holds the geometry every layout test shares. The fixture fixes the screen,
 * English strings and non-touch mode, and TearDown restores them for the next test.
 */
#include "text/message_box.h"

#include "forms/forms.h"
#include "platform/text_fit.h"
#include "support/context_server_stub.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "sys/executable_name.h"
#include "text/frm_message_box.h"
#include "text/string_res.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace corvimo::text {
namespace {

// The English captions of the shipped string tables.
const QString kOk = QStringLiteral("OK");
// The '&' in a caption marks its access-key letter; OK and Cancel have none.
const QString kCancel = QStringLiteral("Cancel");
const QString kYes = QStringLiteral("&Yes");
const QString kNo = QStringLiteral("&No");
const QString kAbort = QStringLiteral("&Abort");
const QString kRetry = QStringLiteral("&Retry");
const QString kIgnore = QStringLiteral("&Ignore");

const QString kShortText = QStringLiteral("Done.");
// Long enough to wrap to at least two lines at any tested screen width.
const QString kLongText = QStringLiteral(
    "The measuring command could not be completed because the probe touched the part before it reached the "
    "programmed position. Check the clearance and the probe, then measure the pattern again or cancel the "
    "job and start it from the first page of the wizard.");

class MessageBoxTest : public ::testing::Test {
 protected:
  // Wide screens ask the host's context server; this one has no light context.
  test::ContextServerStub contextServer_;

  // InitStringRes comes before SetResLanguage so the captions are read from the English tables.
  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    InitStringRes();
    SetResLanguage(1033);
    SetMessageBoxTouch(false);
  }
  void TearDown() override {
    // Some tests turn touch mode on; it is turned off here as well, so a failing test cannot leave
    // it on for the next one.
    SetMessageBoxTouch(false);
    ResetStringResForTesting();
    forms::Screen::ResetForTesting();
    // Processes events still pending from the closed box before the next test.
    forms::DoEvents();
  }

  // Shows a message; `look` sees the open box, then `answer` closes it (by
  // default a click on its first button, as the operator reads and confirms).
  static std::int16_t Show(const QString& text, std::optional<std::int16_t> options,
                           const std::function<void(FrmMessageBox&)>& look,
                           const std::function<void(forms::Form&)>& answer = test::ClickMessageButton(1),
                           const std::optional<QString>& title = QStringLiteral("Test")) {
    // The answer is queued first because ShowMessage does not return until the box is closed; the
    // callback is what closes it.
    test::ModalAnswers answers;
    answers.Then([&](forms::Form& form) {
      auto* box = dynamic_cast<FrmMessageBox*>(&form);
      ASSERT_NE(box, nullptr);
      // CurrentMessageBox names the open box only while it is shown, and is null again once
      // ShowMessage returns (checked below).
      ASSERT_EQ(CurrentMessageBox(), box);
      if (look) look(*box);
      answer(form);
    });
    const std::int16_t code = ShowMessage(text, options, title);
    // Nothing pending proves the callback ran, that is, a modal box was really shown.
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(CurrentMessageBox(), nullptr);
    return code;
  }

  static QStringList Captions(const FrmMessageBox& box) {
    QStringList list;
    // Captions come raw, '&' included, in button order 1 to ButtonCount.
    for (int i = 1; i <= box.ButtonCount(); ++i) list << box.Button(i)->Caption();
    return list;
  }
};

// Declared here because ButtonsWidenForCaptionsLongerThanTheTouchSize uses it before its
// definition.
void ExpectSoundLayout(const FrmMessageBox& box, const QString& text);

// Options add a button group (0 to 5), an icon (16, 32, 48 or 64) and a default choice (256 second
// button, 512 third); codes lists each button's code in order and defaultButton is 1-based.
struct OptionCase {
  std::int16_t options;
  QStringList captions;
  std::vector<std::int16_t> codes;
  int defaultButton;
  MessageIcon icon;
};

// Every button group, every icon and the default-button choices, including
// choices the group cannot honour.
TEST_F(MessageBoxTest, OptionsGiveTheButtonsCodesIconAndDefault) {
  // Traced cases: 3+256 is Yes/No/Cancel with No the default, so Enter returns 7; 1+512 asks for a
  // third button that OK/Cancel lacks and falls back to button 1; 80 is 16+64, two icons at once,
  // and shows none; 7 and 15 name no group and give OK alone.
  const std::vector<OptionCase> cases = {
      {0, {kOk}, {1}, 1, MessageIcon::None},
      {256, {kOk}, {1}, 1, MessageIcon::None},
      {1 + 16, {kOk, kCancel}, {1, 2}, 1, MessageIcon::Critical},
      {1 + 512, {kOk, kCancel}, {1, 2}, 1, MessageIcon::None},
      {2 + 48 + 512, {kAbort, kRetry, kIgnore}, {3, 4, 5}, 3, MessageIcon::Exclamation},
      {3 + 256, {kYes, kNo, kCancel}, {6, 7, 2}, 2, MessageIcon::None},
      {4 + 32, {kYes, kNo}, {6, 7}, 1, MessageIcon::Question},
      {5 + 64 + 256, {kRetry, kCancel}, {4, 2}, 2, MessageIcon::Information},
      {80, {kOk}, {1}, 1, MessageIcon::None},       // 80 is no icon of the four
      {7 + 256, {kOk}, {1}, 1, MessageIcon::None},  // no buttons named: OK, so it can close
      {15 + 64, {kOk}, {1}, 1, MessageIcon::Information},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.options);
    const std::int16_t code = Show(
        kShortText, c.options,
        [&](FrmMessageBox& box) {
          EXPECT_EQ(Captions(box), c.captions);
          for (int i = 1; i <= box.ButtonCount(); ++i) {
            // The Tag holds the code as a decimal string, and only the button whose code is
            // mbresult::Cancel is marked Cancel.
            EXPECT_EQ(box.Button(i)->Tag(), QString::number(c.codes[static_cast<std::size_t>(i - 1)]));
            EXPECT_EQ(box.Button(i)->Cancel(), c.codes[static_cast<std::size_t>(i - 1)] == mbresult::Cancel);
          }
          EXPECT_EQ(box.DefaultButtonIndex(), c.defaultButton);
          EXPECT_TRUE(box.Button(c.defaultButton)->Default());
          EXPECT_TRUE(box.Button(c.defaultButton)->HasFocus());
          EXPECT_EQ(box.Icon(), c.icon);
          EXPECT_EQ(box.HasIcon(), c.icon != MessageIcon::None);
          EXPECT_EQ(box.IconBox()->Visible(), c.icon != MessageIcon::None);
          EXPECT_TRUE(box.Topmost());
          // Without a control box the window offers no close button of its own.
          EXPECT_FALSE(box.ControlBox());
        },
        // Enter presses the default button.
        test::PressMessageKey(Qt::Key_Return));
    // Enter returns the default button's code: for 2+48+512 that is Ignore, 5.
    EXPECT_EQ(code, c.codes[static_cast<std::size_t>(c.defaultButton - 1)]);
  }
}

TEST_F(MessageBoxTest, ClickingAButtonReturnsItsCode) {
  // 36 is Yes/No with the question icon, so button 2 is No; in 3 button 3 is Cancel; in 2 button 2
  // is Retry.
  EXPECT_EQ(Show(kShortText, 36, {}, test::ClickMessageButton(2)), mbresult::No);
  EXPECT_EQ(Show(kShortText, 3, {}, test::ClickMessageButton(3)), mbresult::Cancel);
  EXPECT_EQ(Show(kShortText, 2, {}, test::ClickMessageButton(2)), mbresult::Retry);
}

TEST_F(MessageBoxTest, EscPressesCancelOnlyWhereThereIsOne) {
  // 17 is OK/Cancel with the critical icon.
  EXPECT_EQ(Show(kShortText, 17, {}, test::PressMessageKey(Qt::Key_Escape)), mbresult::Cancel);

  // Yes/No has no Cancel: Esc leaves the box open, and so does a close
  // request from the window system.
  EXPECT_EQ(Show(kShortText, 36,
                 [](FrmMessageBox& box) {
                   test::PressKey(Qt::Key_Escape);
                   // A close request from the window system, sent after Esc, which must also be
                   // ignored.
                   box.Widget()->close();
                   forms::DoEvents();
                   // The box is still open here; the default answer then clicks button 1, giving
                   // Yes.
                   EXPECT_TRUE(box.Visible());
                 }),
            mbresult::Yes);
}

TEST_F(MessageBoxTest, TitleIsTheCallersOrTheProgramName) {
  test::MessageSeen seen;
  // The click records the title the box showed into seen.
  Show(kShortText, 0, {}, test::ClickMessageButton(1, &seen), QStringLiteral("Bolt Circle"));
  EXPECT_EQ(seen.title, QStringLiteral("Bolt Circle"));
  // No options means a single OK button; no title means the program's executable name.
  Show(
      kShortText, std::nullopt,
      [](FrmMessageBox& box) { EXPECT_EQ(box.ButtonCount(), 1); },  // options default to OK alone
      test::ClickMessageButton(1, &seen), std::nullopt);
  EXPECT_EQ(seen.title, sys::ExecutableName());
}

TEST_F(MessageBoxTest, ButtonsWidenForCaptionsLongerThanTheTouchSize) {
  // At 640 the touch width is 825 (see the touch sizes test); the German captions need more, so
  // every button widens to the same width while keeping the 540 touch height.
  forms::Screen::SetForTesting(640, 480, 15);
  SetMessageBoxTouch(true);
  SetResLanguage(1031);
  Show(
      kShortText, 2 + 16,
      [](FrmMessageBox& box) {
        EXPECT_GT(box.Button(1)->Width(), 825);
        // Index 0 is the template button, which must take the same size; only the shown buttons 1
        // and up are checked for caption fit.
        for (int i = 0; i <= box.ButtonCount(); ++i) {
          forms::CommandButton* button = box.Button(i);
          EXPECT_EQ(button->Width(), box.Button(1)->Width());
          EXPECT_EQ(button->Height(), 540);
          if (i > 0) {
            EXPECT_TRUE(platform::CaptionFits(button->Widget()->font(), button->Caption(),
                                              platform::CaptionRoom(*button)))
                << button->Caption().toStdString();
          }
        }
        ExpectSoundLayout(box, kShortText);
      },
      test::ClickMessageButton(2));
}

TEST_F(MessageBoxTest, CaptionsFollowTheLanguage) {
  SetResLanguage(1031);
  QStringList seen;
  Show(kShortText, 3, [&](FrmMessageBox& box) {
    seen = Captions(box);
  });
  EXPECT_EQ(seen, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
}

// The geometry every box must have: text clear of the buttons, buttons in a
// row at the bottom right, all inside the window, the window centred and on
// the screen.
void ExpectSoundLayout(const FrmMessageBox& box, const QString& text) {
  const forms::Label* label = box.MessageLabel();
  const int textBottom = label->Top() + box.WrappedTextHeight(text, label->Width());
  const forms::CommandButton* last = box.Button(box.ButtonCount());
  EXPECT_LE(last->Left() + last->Width(), box.ScaleWidth());
  EXPECT_LE(last->Top() + last->Height(), box.ScaleHeight());
  for (int i = 1; i <= box.ButtonCount(); ++i) {
    const forms::CommandButton* button = box.Button(i);
    EXPECT_GE(button->Top(), textBottom) << "button " << i << " overlaps the text";
    EXPECT_EQ(button->Top(), last->Top());
    if (i > 1) {
      EXPECT_EQ(button->Left(), box.Button(i - 1)->Left() + button->Width() + 150);
    }
  }
  EXPECT_GE(box.Button(1)->Left(), 0);
  EXPECT_LE(label->Left() + label->Width(), box.ScaleWidth());
  EXPECT_NEAR(box.Left() * 2 + box.Width(), forms::Screen::Width(), 1);
  EXPECT_NEAR(box.Top() * 2 + box.Height(), forms::Screen::Height(), 1);
  EXPECT_LE(box.Width(), forms::Screen::Width());
  if (box.HasIcon()) {
    EXPECT_GE(box.IconBox()->Top(), label->Top());
    EXPECT_EQ(label->Left(), box.IconBox()->Left() + box.IconBox()->Width() + 150);
  } else {
    // Without an icon the label starts 150 from the left edge; with one it starts 150 right of the
    // icon.
    EXPECT_EQ(label->Left(), 150);
  }
}

TEST_F(MessageBoxTest, ShortTextGetsABoxWideEnoughForItsButtons) {
  for (int screen : {640, 800, 1024}) {
    for (std::int16_t options : {0, 3, 4 + 32}) {
      SCOPED_TRACE(QStringLiteral("screen %1 options %2").arg(screen).arg(options).toStdString());
      forms::Screen::SetForTesting(screen, screen * 3 / 4, 15);
      Show(kShortText, options, [&](FrmMessageBox& box) {
        ExpectSoundLayout(box, kShortText);
        const int buttons = box.ButtonCount();
        // For three buttons of 1275 the row is 3*(1275+150)+150 = 4425; one button gives 1575 and
        // the 3700 floor wins. The box may be up to 300 narrower than that figure.
        const int rowWidth = std::max(buttons * (box.Button(1)->Width() + 150) + 150, 3700);
        EXPECT_GE(box.ScaleWidth(), rowWidth - 300);
        EXPECT_GE(box.Height(), 1080);
      });
    }
  }
}

TEST_F(MessageBoxTest, LongTextWrapsWithinTheScreenWidthLessAMargin) {
  for (int screen : {640, 800, 1024}) {
    for (std::int16_t options : {1, 1 + 16}) {
      SCOPED_TRACE(QStringLiteral("screen %1 options %2").arg(screen).arg(options).toStdString());
      forms::Screen::SetForTesting(screen, screen * 3 / 4, 15);
      Show(kLongText, options, [&](FrmMessageBox& box) {
        ExpectSoundLayout(box, kLongText);
        // The box takes the widest width allowed: the screen less 3000 twips.
        EXPECT_EQ(box.Width(), forms::Screen::Width() - 3000);
        // The height of one line at the label width; the long text must need at least two.
        const int lineHeight = box.WrappedTextHeight(QStringLiteral("X"), box.MessageLabel()->Width());
        EXPECT_GE(box.WrappedTextHeight(kLongText, box.MessageLabel()->Width()), 2 * lineHeight);
      });
    }
  }
}

TEST_F(MessageBoxTest, IconStandsLeftOfTheTextAndCentredOnIt) {
  // 64 is the information icon: it stands at 180 and is 510 wide, so with the 150 gap the label
  // starts at 840.
  Show(kShortText, 64, [](FrmMessageBox& box) {
    EXPECT_EQ(box.IconBox()->Left(), 180);
    EXPECT_EQ(box.MessageLabel()->Left(), 180 + 510 + 150);
    // A null grabbed image would mean the icon box has nothing drawn in it.
    EXPECT_FALSE(box.IconBox()->Widget()->grab().toImage().isNull());
  });
}

TEST_F(MessageBoxTest, TouchModeTakesTheScreensButtonAndLabelSizes) {
  struct Sizes {
    int screen, width, height, buttonFont, labelFont;
  };
  for (const Sizes& s :
       {Sizes{640, 825, 540, 8, 10}, Sizes{800, 1031, 675, 12, 10}, Sizes{1024, 1320, 864, 14, 12}}) {
    SCOPED_TRACE(s.screen);
    forms::Screen::SetForTesting(s.screen, s.screen * 3 / 4, 15);
    SetMessageBoxTouch(true);
    Show(
        kLongText, 3 + 48,
        [&](FrmMessageBox& box) {
          EXPECT_TRUE(box.TouchMode());
          for (int i = 0; i <= box.ButtonCount(); ++i) {  // the template too
            EXPECT_EQ(box.Button(i)->Width(), s.width);
            EXPECT_EQ(box.Button(i)->Height(), s.height);
            EXPECT_EQ(box.Button(i)->FontSize(), s.buttonFont);
          }
          EXPECT_EQ(box.MessageLabel()->FontSize(), s.labelFont);
          EXPECT_EQ(box.FontSize(), s.labelFont);
          ExpectSoundLayout(box, kLongText);
        },
        test::ClickMessageButton(3));
  }
  SetMessageBoxTouch(false);
  Show(kShortText, 1, [](FrmMessageBox& box) {
    EXPECT_FALSE(box.TouchMode());
    // Out of touch mode the buttons keep 1275 by 345 whatever the screen.
    EXPECT_EQ(box.Button(1)->Width(), 1275);
    EXPECT_EQ(box.Button(1)->Height(), 345);
    EXPECT_EQ(box.FontSize(), box.MessageLabel()->FontSize());
  });
}

TEST_F(MessageBoxTest, TextWithLineBreaksIsMeasuredByItsWidestLine) {
  const QString text =
      QStringLiteral("First line\r\nA second line that is clearly the longest of the three\r\nEnd");
  Show(text, 0, [&](FrmMessageBox& box) {
    ExpectSoundLayout(box, text);
    // The label must be at least as wide as the longest line, not sized to the whole text as one
    // line or to its first line.
    EXPECT_GE(box.MessageLabel()->Width(),
              box.TextWidth(QStringLiteral("A second line that is clearly the longest of the three")));
  });
}

}  // namespace
}  // namespace corvimo::text
