/*
 * Tests NumericKeyFilter, which takes a key by reference and either leaves it alone or sets it to
 * 0 and beeps. The filter decides from the box's text, its selection, whether negatives and
 * decimals are allowed, and the user locale's decimal separator. The fixture resets the beep count
 * before each test and the test locale after it. The first test drives a table of cases straight
 * into the filter. The second shows a window and types through the box's KeyPress hook.
 */
#include "forms/forms.h"
#include "platform/numeric_key_filter.h"
#include "sys/locale.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace corvimo::platform {
namespace {

// Form::Add is brought into public view so the fixture can add a text box to the window.
class Window : public forms::Form {
 public:
  Window() : Form("Window") {}
  using Form::Add;
};

class NumericKeyFilterTest : public ::testing::Test {
 protected:
  // The typing test checks an absolute beep count of 4, so the count must start at zero.
  void SetUp() override { forms::ResetBeepCount(); }
  // Locale 0 with an empty separator undoes the test locale, so later tests do not inherit a
  // separator.
  void TearDown() override { sys::SetUserLocaleForTesting(0, QChar()); }
  Window window;
  // Declared after window, so it is initialised once window has been constructed.
  forms::TextBox* box = window.Add<forms::TextBox>("txtData");
};

TEST_F(NumericKeyFilterTest, DecidesEachKeyByTheTextAndSelection) {
  struct Case {
    QChar separator;
    const char* text;
    int selStart;
    int selLength;
    char key;
    bool negatives;
    bool decimals;
    bool accepted;
  };
  // A case counts as accepted when the key comes back unchanged with no beep. A rejected case must
  // come back as 0 with exactly one beep.
  const Case cases[] = {
      {u'.', "", 0, 0, '7', false, false, true},
      {u'.', "12", 2, 0, '\b', false, false, true},
      {u'.', "", 0, 0, 'a', true, true, false},
      {u'.', "", 0, 0, '-', false, true, false},  // negatives not allowed
      {u'.', "", 0, 0, '-', true, true, true},
      {u'.', "5", 1, 0, '-', true, true, false},    // caret after the first character
      {u'.', "-5", 0, 0, '-', true, true, false},   // a second sign
      {u'.', "-5", 0, 2, '-', true, true, true},    // the sign is in the selection it replaces
      {u'.', "1.5", 3, 0, '.', true, true, false},  // a second separator
      {u'.', "1.5", 0, 3, '.', true, true, true},   // whole text selected
      {u'.', "15", 1, 0, '.', true, false, false},  // decimals not allowed
      {u'.', "15", 1, 0, ',', true, true, false},   // not this locale's separator
      {u',', "15", 1, 0, ',', true, true, true},
      {u',', "15", 1, 0, '.', true, true, false},
      {u',', "1,5", 3, 0, ',', true, true, false},
      {u',', "1,5", 1, 2, ',', true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "separator " << c.separator.toLatin1() << ", text \"" << c.text
                                      << "\", key '" << c.key << "'");
    // The separator differs between cases, so the locale is set again on every pass.
    sys::SetUserLocaleForTesting(1033, c.separator);
    box->SetText(QString::fromLatin1(c.text));
    box->SetSelStart(c.selStart);
    box->SetSelLength(c.selLength);
    // Only the difference is checked, so beeps from earlier cases do not matter.
    const int beepsBefore = forms::BeepCount();
    std::int16_t key = c.key;
    NumericKeyFilter(key, *box, c.negatives, c.decimals);
    EXPECT_EQ(key, c.accepted ? c.key : 0);
    EXPECT_EQ(forms::BeepCount() - beepsBefore, c.accepted ? 0 : 1);
  }
}

TEST_F(NumericKeyFilterTest, TypingIntoAFilteredBoxKeepsANumber) {
  sys::SetUserLocaleForTesting(1031, u',');
  box->KeyPress = [this](std::int16_t& key) { NumericKeyFilter(key, *box, true, true); };
  window.Show();
  // Key clicks only reach the box once the window is active.
  ASSERT_TRUE(forms::WaitUntil([&] { return QApplication::activeWindow() == window.Widget(); }, 2000));
  box->SetFocus();
  // With ',' as separator: '-' is rejected because the caret is after "1", the second ',' and 'x'
  // are rejected, and '.' is not this locale's separator. That leaves "12,53" and 4 beeps.
  QTest::keyClicks(box->Widget(), "1-2,5,x.3");
  EXPECT_EQ(box->Text(), "12,53");
  EXPECT_EQ(forms::BeepCount(), 4);
  // Once the caret is at the start, a sign is accepted.
  box->SetSelStart(0);
  QTest::keyClicks(box->Widget(), "-");
  EXPECT_EQ(box->Text(), "-12,53");
}

}  // namespace
}  // namespace corvimo::platform
