// The scripted operator on the small windows it answers in passing: the
// message box, the numeric keypad and the touch keyboard, each shown modally
// as the agent shows them; and the scripts it refuses. The wizard and the
// report window are worked in the whole jobs (tests/agent, tests/apps).
#include "operator/scripted_operator.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/forms.h"
#include "operator/job_script.h"
#include "operator/window_actions.h"
#include "support/modal_answers.h"
#include "support/modal_fallback.h"
#include "sys/locale.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"

namespace corvimo::scripted {
namespace {

// Runs the script while `show` shows its modal window, with a fallback that
// closes a window the operator leaves open.
template <typename Show>
void Operate(const QStringList& script, Show show) {
  ScriptedOperator person;
  QString error;
  ASSERT_TRUE(person.AddScript(script, &error)) << error.toStdString();
  person.SetStepTimeoutMs(5000);
  test::ModalAnswers fallback(10000);
  fallback.Then([&person](forms::Form&) { person.Start(); });
  show();
  EXPECT_TRUE(person.Done()) << "still waiting for " << person.Waiting().toStdString();
  EXPECT_FALSE(person.Failed()) << person.Error().toStdString();
}

TEST(ScriptedOperator, AnswersTheSmallWindowsInPassing) {
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  std::int16_t answer = 0;
  Operate({QStringLiteral("answer 2")},
          [&] { answer = text::ShowMessage(QStringLiteral("Save?"), text::mb::YesNoCancel); });
  EXPECT_EQ(answer, text::mbresult::No);

  // The keypad starts from the box's number: the operator clears it, and
  // the sign goes on last.
  double number = 0;
  Operate({QStringLiteral("keypad -12,5")}, [&] {
    auto keypad = std::make_shared<touch::FormKeypad>();
    number = keypad->GetDouble(QStringLiteral("Diameter"), QStringLiteral("7"));
  });
  EXPECT_DOUBLE_EQ(number, -12.5);

  // What the keyboard shows is erased; "_" is the second character of its
  // key, after Shift.
  QString name;
  Operate({QStringLiteral("keyboard bc_7")}, [&] {
    auto keyboard = std::make_shared<touch::FormKeyboard>();
    name = keyboard->InputString(QStringLiteral("Name"), QStringLiteral("OLD"));
  });
  EXPECT_EQ(name, QStringLiteral("bc_7"));
  sys::SetUserLocaleForTesting(0, QChar());
}

// A message box the script does not answer stops an operator who is alone at
// the windows at once, saying what the box says; otherwise the box is left
// to whoever else answers the windows.
TEST(ScriptedOperator, AMessageBoxTheScriptDoesNotAnswerStopsItAtOnce) {
  text::InitStringRes();
  std::int32_t english = 1033;
  text::SetResLanguage(english);
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "alone" : "with others");
    ScriptedOperator person;
    ASSERT_TRUE(person.AddScript({QStringLiteral("window FormInspectionRpt")}));
    person.SetStepTimeoutMs(60000);
    person.SetStopAtUnansweredMessageBox(alone);
    QObject::connect(&person, &ScriptedOperator::failed, [] {
      for (forms::Form* form : forms::ModalForms()) form->Unload();
    });
    test::ModalAnswers others(10000);
    others.Then([&person](forms::Form& box) {
      person.Start();
      // Someone else at the windows reads the box a while, then answers it.
      forms::WaitUntil([&person] { return person.Failed(); }, 300);
      if (!person.Failed()) Click(box.FindControl(QStringLiteral("cmdButton"), 2));
    });
    const std::int16_t answer =
        text::ShowMessage(QStringLiteral("The machine reported status 5.\n\nCancel the measurement?"),
                          text::mb::YesNo, QStringLiteral("Bolt Circle"));
    person.Stop();
    EXPECT_EQ(person.Failed(), alone);
    if (alone) {
      EXPECT_TRUE(person.Error().startsWith(QStringLiteral(
          "the agent showed a message box the script does not answer: \"Bolt Circle\": The machine reported "
          "status 5. Cancel the measurement? [Yes] [No]")))
          << person.Error().toStdString();
    } else {
      EXPECT_EQ(answer, text::mbresult::No);
    }
  }
  text::ResetStringResForTesting();
}

// A box that comes up inside a step's own work (Tab out of a box whose value
// is refused) is answered by the step after it.
TEST(ScriptedOperator, ABoxOpenedInsideAStepIsAnsweredByTheNextStep) {
  forms::Screen::SetForTesting(800, 600, 15);
  forms::Form form(QStringLiteral("FormEntry"));
  form.Move(0, 0, 6000, 4500);
  auto* value = form.Add<forms::TextBox>(QStringLiteral("txtValue"), {120, 120, 2400, 285});
  form.Add<forms::TextBox>(QStringLiteral("txtOther"), {120, 600, 2400, 285});
  std::int16_t answer = 0;
  value->LostFocus = [&] { answer = text::ShowMessage(QStringLiteral("Refused."), text::mb::OkCancel); };
  form.Show();
  ScriptedOperator person;
  ASSERT_TRUE(person.AddScript(
      {QStringLiteral("window FormEntry"), QStringLiteral("enter txtValue 5"), QStringLiteral("answer 2")}));
  person.SetStepTimeoutMs(5000);
  person.SetStopAtUnansweredMessageBox(true);
  // Closes a box left open, so that a failure cannot hang the test.
  test::ModalFallback guard(10000);
  person.Start();
  forms::WaitUntil([&] { return person.Done() || person.Failed(); }, 10000);
  EXPECT_TRUE(person.Done()) << person.Error().toStdString();
  EXPECT_EQ(answer, text::mbresult::Cancel);
  form.Unload();
  forms::Screen::ResetForTesting();
}

TEST(ScriptedOperator, RefusesAScriptItCannotReadAndKeepsNothingOfIt) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"wave cmdNext", "unknown step \"wave\""},
      {"page", "page takes one number"},
      {"page two", "page takes one number"},
      {"click", "click takes a control name"},
      {"click optMode first", "click takes a control name"},
      {"enter txtParam", "enter takes a control name"},
      {"keypad 1.2.3", "keypad takes a number"},
      {"key F5", "key takes"},
      {"window", "window takes a form name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptedOperator person;
    person.Next(0);
    QString error;
    EXPECT_FALSE(person.AddScript(
        {QStringLiteral("page 0   # a comment"), QString(), QString::fromLatin1(c.line)}, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("line 3: ")) && error.contains(QLatin1String(c.why)))
        << error.toStdString();
    EXPECT_EQ(person.Waiting(), QStringLiteral("page 0 (work)")) << "the steps before it stay, none of it";
  }
}

// The steps a person takes for a job read off the part: numbers in the
// user's separator without trailing zeros, through the keypad on a touch
// host, angles without a sign, and Repeat before the last report.
TEST(JobScript, TheStepsOfAJob) {
  JobDescription job;
  job.circles = 5;
  job.patternDiameter = 80.5;
  job.startAngle = -30;
  job.centre[0] = 12.25;
  job.centre[1] = -4;
  job.centre[2] = -10;
  job.holeDiameter = 8;
  job.plane = 1;
  job.external = true;
  job.decimalSeparator = QLatin1Char(',');
  job.touchEntry = true;
  job.featureNames = QStringList{QStringLiteral("BC1"), QStringLiteral("BC2")};
  job.measurements = 2;
  const QStringList lines = ScriptFor(job);
  for (const char* expected :
       {"click optType 1", "click optPlane 1", "keypad 330", "keypad 80,5", "keypad 12,25", "keypad -4",
        "keyboard BC1", "click cmdRepeat", "keyboard BC2", "click cmdOK"}) {
    EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected << "\n"
                                                         << lines.join('\n').toStdString();
  }
  EXPECT_FALSE(lines.filter(QStringLiteral("enter ")).size()) << "typed past the keypad";
  EXPECT_LT(lines.indexOf(QStringLiteral("click cmdRepeat")), lines.indexOf(QStringLiteral("keyboard BC2")));
  ScriptedOperator person;
  QString error;
  EXPECT_TRUE(person.AddScript(lines, &error)) << error.toStdString();
}

}  // namespace
}  // namespace corvimo::scripted
