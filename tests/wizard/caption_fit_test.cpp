// Every caption of the agent's windows shows whole in English, German and
// the pseudo-language PIG, on 640-, 800- and 1024-pixel screens, on touch and
// desktop hosts. Each window is opened by a factory in the table below, in
// every state whose captions differ (each wizard page, each message box
// button group); a window that joins the agent joins the table.
#include "support/caption_fit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "forms/forms.h"
#include "support/scoped_class.h"
#include "recording_agent.h"
#include "support/context_server_stub.h"
#include "support/modal_answers.h"
#include "support/scoped_registry.h"
#include "sys/locale.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"
#include "wizard/form_bolt_hole.h"

namespace corvimo::wizard::test {
namespace {

using Conditions = corvimo::test::FitConditions;

// Called for each state of a window: the window, and what state it is in.
using CheckWindow = std::function<void(const forms::Form& form, const QString& state)>;

struct WindowFactory {
  const char* name;
  // Controls that show a value, not a caption (the keypad's number, sized
  // by the keypad's own rule of showing every digit).
  QStringList valueDisplays;
  // Opens the window in every state worth checking under the conditions,
  // checks each, and closes it.
  std::function<void(const Conditions&, const CheckWindow&)> open;
};

void OpenWizard(const Conditions& c, const CheckWindow& check) {
  auto agent = RecordingAgent::Create();
  agent->mode = 1;  // automatic: the altitude rows show too
  auto form = std::make_unique<FormBoltHole>();
  bool large = c.touch;
  bool touch = c.touch;
  ASSERT_TRUE(form->Initialize(agent, c.languageId, large, touch));
  form->Show();
  agent->SetPlane(QStringLiteral("XY"));
  for (const std::int16_t step : {1, 2, 3, 4, 5, 7, 8, 9}) {
    agent->okToBack = step != 1;
    std::int16_t loaded = step;
    form->PageLoad(loaded);
    check(*form, QStringLiteral("step %1").arg(step));
  }
}

// Every button group, with a message long enough to wrap.
void OpenMessageBoxes(const Conditions& c, const CheckWindow& check) {
  text::SetMessageBoxTouch(c.touch);
  for (const std::int16_t group : {text::mb::OkOnly, text::mb::OkCancel, text::mb::AbortRetryIgnore,
                                   text::mb::YesNoCancel, text::mb::YesNo, text::mb::RetryCancel}) {
    corvimo::test::ModalAnswers answers;
    answers.Then([&](forms::Form& box) {
      check(box, QStringLiteral("buttons %1").arg(group));
      box.Unload();
    });
    text::ShowMessage(text::FormatResString(119049, QStringLiteral("7")),
                      static_cast<std::int16_t>(group + text::mb::Question), text::GetResString(119002));
  }
  text::SetMessageBoxTouch(false);
}

// The keypad with the longest prompt the wizard gives it.
void OpenKeypad(const Conditions&, const CheckWindow& check) {
  auto keypad = std::make_shared<touch::FormKeypad>();
  corvimo::test::ModalAnswers answers;
  answers.Then([&](forms::Form& form) {
    check(form, QStringLiteral("prompt 119024"));
    corvimo::test::Click(form.FindControl(QStringLiteral("cmdCancel")));
  });
  keypad->GetDouble(text::GetResString(119024), automation::Variant(QStringLiteral("1.5")));
}

void OpenKeyboard(const Conditions&, const CheckWindow& check) {
  auto keyboard = std::make_shared<touch::FormKeyboard>();
  corvimo::test::ModalAnswers answers;
  answers.Then([&](forms::Form& form) {
    check(form, QStringLiteral("feature name"));
    corvimo::test::Click(keyboard->Key(QStringLiteral("CANCEL")));
  });
  keyboard->InputString(text::GetResString(121002), QStringLiteral("BC1"));
}

// The window's name where GoogleTest and ctest name the parameter, instead
// of the factory's bytes.
void PrintTo(const WindowFactory& factory, std::ostream* os) { *os << factory.name; }

const WindowFactory kWindows[] = {
    {"Wizard", {}, OpenWizard},
    {"MessageBox", {}, OpenMessageBoxes},
    {"Keypad", {QStringLiteral("lblNumber")}, OpenKeypad},
    {"Keyboard", {}, OpenKeyboard},
};

class CaptionFitTest : public ::testing::TestWithParam<WindowFactory> {
 protected:
  void SetUp() override {
    sys::SetUserLocaleForTesting(1033, QLatin1Char('.'));
    text::InitStringRes();
  }
  void TearDown() override {
    forms::DoEvents();
    text::ResetStringResForTesting();
    sys::SetUserLocaleForTesting(0, QChar());
    forms::Screen::ResetForTesting();
  }

  corvimo::test::ScopedRegistry registry_;
  corvimo::test::ContextServerStub contextServer_;
  corvimo::test::ScopedHostClasses hostClasses_;
};

TEST_P(CaptionFitTest, EveryCaptionFitsInEveryLanguageScreenAndMode) {
  QStringList misfits;
  corvimo::test::ForEveryFitCondition([&](const Conditions& c) {
    SCOPED_TRACE(c.Describe().toStdString());
    std::int32_t id = c.languageId;
    text::SetResLanguage(id);
    GetParam().open(c, [&](const forms::Form& form, const QString& state) {
      for (const QString& misfit : corvimo::test::CaptionsThatDoNotFit(form, GetParam().valueDisplays))
        misfits << c.Describe() + QStringLiteral(", ") + state + QStringLiteral(": ") + misfit;
    });
    forms::DoEvents();
  });
  EXPECT_TRUE(misfits.isEmpty()) << misfits.size() << " captions do not fit:\n"
                                 << misfits.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(AgentWindows, CaptionFitTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowFactory>& info) { return info.param.name; });

}  // namespace
}  // namespace corvimo::wizard::test
