// The message box as assistive technology reads it: an alert named by its
// title, the message as its text, and buttons named by their captions in the
// host's language, the default one marked so.
#include "forms/forms.h"
#include "support/accessible_tree.h"
#include "support/context_server_stub.h"
#include "support/modal_answers.h"
#include "text/frm_message_box.h"
#include "text/message_box.h"
#include "text/string_res.h"

#include <gtest/gtest.h>

namespace corvimo::text {
namespace {

using corvimo::test::AccessibleNode;
using corvimo::test::NodeOf;

class MessageBoxAccessibilityTest : public ::testing::Test {
 protected:
  test::ContextServerStub contextServer_;

  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    InitStringRes();
    SetMessageBoxTouch(false);
  }
  void TearDown() override {
    ResetStringResForTesting();
    forms::Screen::ResetForTesting();
    forms::DoEvents();
  }
};

TEST_F(MessageBoxAccessibilityTest, EveryButtonGroupInEveryLanguageReadsAsAnAlert) {
  struct Language {
    const char* name;
    std::int32_t id;
  };
  const Language languages[] = {{"English", 1033}, {"German", 1031}, {"PIG", -1}};
  // Yes/No with the question icon and No the default; OK/Cancel with the
  // critical icon; Abort/Retry/Ignore without an icon.
  const std::int16_t optionsList[] = {36 + 256, 17, 2};
  for (const Language& language : languages) {
    SetResLanguage(std::int32_t{language.id});
    for (const std::int16_t options : optionsList) {
      SCOPED_TRACE(::testing::Message() << language.name << ", options " << options);
      const QString message = QStringLiteral("The probe touched the part early.");
      test::ModalAnswers answers;
      answers.Then([&](forms::Form& form) {
        auto& box = dynamic_cast<FrmMessageBox&>(form);
        // The icon says nothing the alert and its text do not say.
        corvimo::test::ExpectWellDescribed(box, {QStringLiteral("picIcon")});
        const AccessibleNode window = corvimo::test::AccessibleTree(box).front();
        EXPECT_EQ(window.role, QAccessible::AlertMessage);
        EXPECT_EQ(window.name, QStringLiteral("Measuring"));
        EXPECT_EQ(NodeOf(box, box.MessageLabel()).name, message);
        for (int i = 1; i <= box.ButtonCount(); ++i) {
          const AccessibleNode button = NodeOf(box, box.Button(i));
          EXPECT_EQ(button.name, QString(box.Button(i)->Caption()).remove(u'&')) << "button " << i;
          EXPECT_EQ(button.state.defaultButton, i == box.DefaultButtonIndex()) << "button " << i;
        }
        test::Click(box.Button(1));
      });
      ShowMessage(message, options, QStringLiteral("Measuring"));
      EXPECT_EQ(answers.Pending(), 0);
    }
  }
}

TEST_F(MessageBoxAccessibilityTest, EnglishButtonsReadWithoutTheirAccessKeyMarks) {
  SetResLanguage(1033);
  QStringList names;
  test::ModalAnswers answers;
  answers.Then([&](forms::Form& form) {
    auto& box = dynamic_cast<FrmMessageBox&>(form);
    for (int i = 1; i <= box.ButtonCount(); ++i) names << NodeOf(box, box.Button(i)).name;
    test::Click(box.Button(2));
  });
  EXPECT_EQ(ShowMessage(QStringLiteral("Save?"), 3, QStringLiteral("Job")), 7);
  EXPECT_EQ(names, (QStringList{"Yes", "No", "Cancel"}));
}

}  // namespace
}  // namespace corvimo::text
