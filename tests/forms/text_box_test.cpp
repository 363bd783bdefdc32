/*
 * Drives a text box on a test form with real key events and code writes, checking when Change
 * fires, the caret after SetText, KeyPress and KeyDown rewriting or swallowing keys, MaxLength,
 * Locked, multi-line text and the automation face read by member name. The fixture records the
 * text at each Change, so changes lists what the box held every time the event ran.
 */
#include "automation/dispatch.h"
#include "automation/error.h"
#include "forms_fixture.h"

#include <QTest>

namespace corvimo::forms::testing {
namespace {

class TextBoxTest : public FormsTest {
 protected:
  // Each test gets two boxes on an unloaded form; tests call ShowActive before expecting events,
  // since design-time writes raise no Change.
  void SetUp() override {
    FormsTest::SetUp();
    box = form.Add<TextBox>("txtValue", {120, 120, 2400, 285});
    other = form.Add<TextBox>("txtOther", {120, 600, 2400, 285});
    box->Change = [this] { changes << box->Text(); };
  }
  TestForm form;
  TextBox* box = nullptr;
  TextBox* other = nullptr;
  QStringList changes;
};

TEST_F(TextBoxTest, ChangeRunsOnlyForADifferentTextTypedOrSetByCode) {
  box->SetText("design");  // the form is not loaded: design values raise nothing
  EXPECT_TRUE(changes.isEmpty());
  ShowActive(form);

  // The same text set twice raises one Change, so 12 appears once; backspace after typing ab gives
  // the final a.
  box->SetText("12");
  box->SetText("12");
  box->SetText("");
  box->SetFocus();
  QTest::keyClicks(box->Widget(), "ab");
  QTest::keyClick(box->Widget(), Qt::Key_Backspace);
  EXPECT_EQ(changes, (QStringList{"12", "", "a", "ab", "a"}));
}

TEST_F(TextBoxTest, SettingTheTextPutsTheCaretAtTheStart) {
  ShowActive(form);
  box->SetText("1.5");
  EXPECT_EQ(box->SelStart(), 0);
  EXPECT_EQ(box->SelLength(), 0);
  box->SetSelStart(1);
  box->SetSelLength(5);  // held to the end of the text
  EXPECT_EQ(box->SelStart(), 1);
  // From SelStart 1 only two characters remain in 1.5, so the length of 5 becomes 2.
  EXPECT_EQ(box->SelLength(), 2);
  EXPECT_EQ(box->SelText(), ".5");
}

TEST_F(TextBoxTest, KeyPressDropsOrReplacesTheTypedCharacter) {
  box->KeyPress = [](std::int16_t& key) {
    if (key >= '0' && key <= '9') key = 0;                                    // digits are refused
    if (key >= 'a' && key <= 'z') key = static_cast<std::int16_t>(key - 32);  // letters upper case
  };
  ShowActive(form);
  box->SetFocus();
  // a becomes A, 1 is dropped, b becomes B, _ passes and 2 is dropped; dropped keys raise no
  // Change, hence three entries.
  QTest::keyClicks(box->Widget(), "a1b_2");
  EXPECT_EQ(box->Text(), "AB_");
  EXPECT_EQ(changes, (QStringList{"A", "AB", "AB_"}));
}

TEST_F(TextBoxTest, KeyDownCanTakeAKeyAwayFromTheBox) {
  QList<int> downs;
  box->KeyDown = [&](std::int16_t& key, std::int16_t) {
    // The key is recorded before the handler clears it, so Home still appears in downs.
    downs << key;
    if (key == vk::Home) key = 0;
  };
  ShowActive(form);
  box->SetText("xyz");
  box->SetSelStart(3);
  box->SetFocus();
  QTest::keyClick(box->Widget(), Qt::Key_Home);
  EXPECT_EQ(box->SelStart(), 3) << "Home was taken away and must not move the caret";
  QTest::keyClick(box->Widget(), Qt::Key_Left);
  EXPECT_EQ(box->SelStart(), 2);
  EXPECT_EQ(downs, (QList<int>{vk::Home, vk::Left}));
}

TEST_F(TextBoxTest, MaxLengthLimitsTypingButNotCode) {
  box->SetMaxLength(3);
  ShowActive(form);
  box->SetFocus();
  QTest::keyClicks(box->Widget(), "abcd");
  EXPECT_EQ(box->Text(), "abc");
  // This 17 character text comes from code and is kept whole.
  box->SetText("longer than three");
  EXPECT_EQ(box->Text(), "longer than three");
  box->SetSelStart(0);
  box->SetSelLength(17);
  QTest::keyClicks(box->Widget(), "xy");  // typing over a selection shortens the text
  EXPECT_EQ(box->Text(), "xy");
}

TEST_F(TextBoxTest, LockedBoxTakesTheFocusButNoTyping) {
  box->SetLocked(true);
  ShowActive(form);
  // Code can still write a locked box.
  box->SetText("fixed");
  box->SetFocus();
  QTest::keyClicks(box->Widget(), "zz");
  EXPECT_EQ(box->Text(), "fixed");
  EXPECT_TRUE(box->HasFocus());
}

TEST_F(TextBoxTest, MultiLineBoxKeepsItsEventsAndLines) {
  box->SetMultiLine(true);
  ShowActive(form);
  box->SetText("X:\r\nY:");
  // The CR LF pair is stored as a single line feed.
  EXPECT_EQ(box->Text(), "X:\nY:");
  EXPECT_EQ(changes, (QStringList{"X:\nY:"}));
  box->SetFocus();
  QTest::keyClicks(box->Widget(), "!");
  EXPECT_EQ(changes.size(), 2);
}

TEST_F(TextBoxTest, AutomationFaceReadsAndWritesTheBox) {
  using automation::Get;
  using automation::Let;
  ShowActive(form);
  const automation::ObjectRef face = box->Object();
  Let(face, "Text", 12.5);
  EXPECT_EQ(box->Text(), "12.5");
  EXPECT_EQ(changes, (QStringList{"12.5"}));
  // Member names are matched without regard to case, so text reads Text.
  EXPECT_EQ(Get(face, "text").ToString(), "12.5");
  EXPECT_FALSE(Get(face, "Locked").ToBool());
  box->SetLocked(true);
  EXPECT_TRUE(Get(face, "Locked").ToBool());
  EXPECT_EQ(Get(face, "Name").ToString(), "txtValue");
}

TEST_F(TextBoxTest, AutomationFaceOfAnUnloadedBoxRaises91) {
  automation::ObjectRef face;
  {
    TestForm shortLived;
    // face keeps its reference after the form and its box are destroyed at the closing brace.
    face = shortLived.Add<TextBox>("txtGone")->Object();
  }
  try {
    automation::Get(face, "Text");
    FAIL() << "expected error 91";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Number(), 91);
  }
}

}  // namespace
}  // namespace corvimo::forms::testing
