// The numeric keypad and the touch keyboard as assistive technology reads
// them, in every language and on the small and the usual screen: every key
// is named by what it shows (a key that shows a symbol or nothing by what it
// is), the entry box by the prompt above it, the number shown described by
// the prompt.
#include "forms/forms.h"
#include "support/accessible_tree.h"
#include "support/context_server_stub.h"
#include "support/modal_answers.h"
#include "text/string_res.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvimo::touch {
namespace {

using corvimo::test::AccessibleNode;
using corvimo::test::NodeOf;

struct Condition {
  const char* language;
  std::int32_t id;
  int screenPixels;
};
const Condition kConditions[] = {
    {"English", 1033, 800}, {"German", 1031, 800}, {"PIG", -1, 800}, {"English", 1033, 640}, {"PIG", -1, 640},
};

class TouchAccessibilityTest : public ::testing::Test {
 protected:
  test::ContextServerStub contextServer_;

  void SetUp() override { text::InitStringRes(); }
  void TearDown() override {
    text::ResetStringResForTesting();
    forms::Screen::ResetForTesting();
    forms::DoEvents();
  }
  static void Prepare(const Condition& c) {
    forms::Screen::SetForTesting(c.screenPixels, c.screenPixels * 3 / 4, 15);
    text::SetResLanguage(std::int32_t{c.id});
  }
  static AccessibleNode Node(forms::Form& form, const char* name, int index = -1) {
    forms::Control* control = form.FindControl(QString::fromLatin1(name), index);
    EXPECT_NE(control, nullptr) << name;
    return NodeOf(form, control);
  }
  // A string without its access-key marks, as a caption shows it.
  static QString Shown(std::int32_t n) { return forms::ShownCaption(text::GetResString(n)); }
};

TEST_F(TouchAccessibilityTest, KeypadDescribesEachKeyInEveryLanguage) {
  for (const Condition& c : kConditions) {
    SCOPED_TRACE(::testing::Message() << c.language << ", " << c.screenPixels << " pixels");
    Prepare(c);
    auto keypad = std::make_shared<FormKeypad>();
    test::ModalAnswers answers;
    answers.Then([&](forms::Form& form) {
      corvimo::test::ExpectWellDescribed(form);
      EXPECT_EQ(corvimo::test::AccessibleTree(form).front().name, Shown(110035));
      EXPECT_EQ(Node(form, "cmdSeven").name, QStringLiteral("7"));
      EXPECT_EQ(Node(form, "cmdEnter").name, Shown(110036));
      EXPECT_EQ(Node(form, "cmdClear").name, Shown(110037));
      EXPECT_EQ(Node(form, "cmdCancel").name, Shown(110005));
      EXPECT_EQ(Node(form, "lblPrompt").name, QStringLiteral("X Nominal"));
      const AccessibleNode number = Node(form, "lblNumber");
      EXPECT_EQ(number.name, QStringLiteral("12.5"));
      EXPECT_EQ(number.description, QStringLiteral("X Nominal"));
      const AccessibleNode panel = Node(form, "picNumber");
      EXPECT_EQ(panel.role, QAccessible::Pane);
      EXPECT_EQ(panel.name, QStringLiteral("X Nominal"));
      // A whole number has no decimal key.
      EXPECT_TRUE(Node(form, "cmdPeriod").state.disabled);
      test::Click(form.FindControl(QStringLiteral("cmdCancel")));
    });
    keypad->GetLong(QStringLiteral("X Nominal"), automation::Variant(QStringLiteral("12.5")));
    EXPECT_EQ(answers.Pending(), 0);
  }
}

TEST_F(TouchAccessibilityTest, KeyboardDescribesEachKeyInEveryLanguage) {
  for (const Condition& c : kConditions) {
    SCOPED_TRACE(::testing::Message() << c.language << ", " << c.screenPixels << " pixels");
    Prepare(c);
    auto keyboard = std::make_shared<FormKeyboard>();
    test::ModalAnswers answers;
    answers.Then([&](forms::Form& form) {
      corvimo::test::ExpectWellDescribed(form);
      EXPECT_EQ(Node(form, "txtValue").name, QStringLiteral("Identification"));
      // The shifted character stands above the plain one, and is read so.
      EXPECT_EQ(NodeOf(form, keyboard->Key(QStringLiteral("7&"))).name, QStringLiteral("& 7"));
      EXPECT_EQ(NodeOf(form, keyboard->Key(QStringLiteral("Q"))).name, QStringLiteral("Q"));
      const AccessibleNode space = NodeOf(form, keyboard->Key(QStringLiteral("SPACE")));
      EXPECT_EQ(space.role, QAccessible::PushButton);
      EXPECT_FALSE(space.name.trimmed().isEmpty()) << "the blank key is the space bar";
      EXPECT_EQ(NodeOf(form, keyboard->Key(QStringLiteral("ENTER"))).state.defaultButton, true);
      test::Click(keyboard->Key(QStringLiteral("CANCEL")));
    });
    keyboard->InputString(QStringLiteral("Identification"), QStringLiteral("BC"));
    EXPECT_EQ(answers.Pending(), 0);
  }
}

// Every Shift key is Shift, the narrow one that shows a symbol in place of a
// long caption on a small screen included.
TEST_F(TouchAccessibilityTest, ShiftKeysAreNamedShiftWhateverTheyShow) {
  Prepare(kConditions[4]);
  auto keyboard = std::make_shared<FormKeyboard>();
  test::ModalAnswers answers;
  answers.Then([&](forms::Form& form) {
    int shiftKeys = 0;
    int symbols = 0;
    for (forms::Control* control : form.Controls()) {
      if (control->Tag() != QLatin1String("SHIFT")) continue;
      ++shiftKeys;
      if (static_cast<forms::CommandButton*>(control)->Caption() != text::GetResString(110040)) ++symbols;
      EXPECT_EQ(NodeOf(form, control).name, Shown(110040))
          << "shows " << static_cast<forms::CommandButton*>(control)->Caption().toStdString();
    }
    EXPECT_EQ(shiftKeys, 2);
    EXPECT_EQ(symbols, 1) << "the narrow Shift key shows its symbol";
    test::Click(keyboard->Key(QStringLiteral("CANCEL")));
  });
  keyboard->InputString(QStringLiteral("Identification"), QString());
}

}  // namespace
}  // namespace corvimo::touch
