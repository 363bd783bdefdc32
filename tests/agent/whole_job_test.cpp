// Whole jobs as a host runs them: the host creates the agent by its ProgID
// and ends the job on AgentComplete; an operator works the real wizard (types
// into its boxes, clicks its buttons), answers the message boxes and the
// report window.
#include "agent/measure.h"

#include "agent_fixture.h"

#include "automation/class_registry.h"
#include "forms/event_loop.h"
#include "forms/forms.h"
#include "host/agent_job.h"
#include "host/feature_library.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "operator/scripted_operator.h"
#include "operator/window_actions.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "support/host_installation.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "support/modal_fallback.h"
#include "support/printers.h"
#include "support/scoped_class.h"
#include "support/scripted_machine.h"
#include "sys/locale.h"
#include "text/frm_message_box.h"
#include "text/string_res.h"
#include "wizard/form_bolt_hole.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace corvimo::agent {
namespace {

using automation::Variant;

// The operator in front of the wizard: the scripted operator, looking in
// from the start. The job runs inside the agent's waits, so the operator
// looks in from a timer: once the page it expects is shown and ready (the
// pointer back to the arrow), it does that page's work.
class WizardOperator : public scripted::ScriptedOperator {
 public:
  WizardOperator() { Start(); }
};

forms::TextBox* Box(forms::Form& form, const char* name, int index) {
  return dynamic_cast<forms::TextBox*>(form.FindControl(QString::fromLatin1(name), index));
}

void Enter(forms::Form& form, const char* name, int index, const QString& text) {
  forms::TextBox* box = Box(form, name, index);
  ASSERT_NE(box, nullptr) << name << "(" << index << ")";
  test::Type(box, text);
}

void ClickNext(forms::Form& form) { test::Click(form.FindControl(QStringLiteral("cmdNext"))); }

// The pages of the default part's bolt circle up to the last one.
void BoltCirclePagesBeforeTheLast(WizardOperator& op, bool automatic = false) {
  op.On(0, [automatic](forms::Form& form) {
    test::Click(form.FindControl(QStringLiteral("optMode"), automatic ? 1 : 0));
    ClickNext(form);
  });
  op.Next(1);
  op.On(2, [](forms::Form& form) {
    Enter(form, "txtParam", 0, QStringLiteral("4"));
    Enter(form, "txtParam", 1, QStringLiteral("6"));
    Enter(form, "txtParam", 2, QStringLiteral("0"));
    Enter(form, "txtParam", 3, QStringLiteral("0"));
    ClickNext(form);
  });
  op.On(3, [](forms::Form& form) {
    Enter(form, "txtData", 0, QStringLiteral("100"));
    Enter(form, "txtData", 1, QStringLiteral("0"));
    Enter(form, "txtData", 2, QStringLiteral("0"));
    // The nominal along the plane's normal is off in manual mode: the
    // operator guides the probe to the height.
    ClickNext(form);
  });
}

// The default part's six holes of 10 on a circle of 100 round the origin, in
// the decimal separator of the user's locale.
void BoltCirclePages(WizardOperator& op, QChar separator, bool automatic = false) {
  BoltCirclePagesBeforeTheLast(op, automatic);
  op.On(4, [separator](forms::Form& form) {
    Enter(form, "txtData", 4, QStringLiteral("10"));
    Enter(form, "txtData", 5, QStringLiteral("0") + separator + QStringLiteral("05"));
    ClickNext(form);
  });
}

// The default grid: 3 x 2 holes of 8, first at (20, 20), spacings 40 and 30.
// `circlesReported` false clears "include values", so only the pattern is
// reported.
void RectanglePages(WizardOperator& op, bool automatic = false, bool circlesReported = true) {
  op.On(0, [automatic](forms::Form& form) {
    test::Click(form.FindControl(QStringLiteral("optMode"), automatic ? 1 : 0));
    ClickNext(form);
  });
  op.Next(1);
  op.On(5, [](forms::Form& form) {
    Enter(form, "txtParam", 4, QStringLiteral("4"));
    Enter(form, "txtParam", 5, QStringLiteral("3"));
    Enter(form, "txtParam", 6, QStringLiteral("2"));
    Enter(form, "txtParam", 7, QStringLiteral("40"));
    Enter(form, "txtParam", 8, QStringLiteral("30"));
    ClickNext(form);
  });
  op.Next(6);
  op.On(7, [circlesReported](forms::Form& form) {
    Enter(form, "txtData", 17, QStringLiteral("8"));
    Enter(form, "txtData", 20, QStringLiteral("20"));
    Enter(form, "txtData", 23, QStringLiteral("20"));
    Enter(form, "txtData", 26, QStringLiteral("-10"));
    if (!circlesReported) test::Click(form.FindControl(QStringLiteral("chkIncludeValues"), 1));
    ClickNext(form);
  });
}

// One job on the simulated host with an installation of its own.
struct HostedJob {
  explicit HostedJob(const host::InstallationOptions& installOptions = {}, host::SimulatedHostOptions options = {})
      : installation(installOptions) {
    forms::Screen::SetForTesting(800, 600, 15);
    RegisterMeasureClass();
    host = std::make_unique<host::SimulatedHost>(&installation.Get(), std::move(options));
    job = std::make_unique<host::AgentJob>(host->Context());
  }
  ~HostedJob() {
    job.reset();
    forms::DoEvents();
    forms::Screen::ResetForTesting();
  }
  // Starts the job and waits for its end; the operator must be done by then.
  void Run(const QString& command, WizardOperator& op, int timeoutMs = 20000) {
    // The job runs in waits nested below this one: past the time a timer
    // inside them closes every modal window and terminates the agent.
    test::ModalFallback fallback(timeoutMs, [this] { job->Terminate(); });
    QString error;
    ASSERT_TRUE(job->Start(command, &error)) << error.toStdString();
    job->WaitForEnd(-1);
    const bool ended = !fallback.Expired();
    EXPECT_TRUE(ended) << "the job did not end; the operator waits for " << op.Waiting().toStdString();
    EXPECT_TRUE(op.Done()) << "the operator still waits for " << op.Waiting().toStdString();
  }
  const host::Context& Context() const { return *host->Context(); }
  QStringList Posted() const {
    QStringList texts;
    for (const auto& command : host->Context()->Commands()) texts << command.text;
    return texts;
  }

  test::HostInstallation installation;
  std::unique_ptr<host::SimulatedHost> host;
  std::unique_ptr<host::AgentJob> job;
};

void ClickReportButton(test::ModalAnswers& answers, const char* button) {
  answers.Then([button](forms::Form& report) {
    if (auto* box = dynamic_cast<text::FrmMessageBox*>(&report)) {
      ADD_FAILURE() << "message instead of the report: " << box->MessageLabel()->Caption().toStdString();
      test::Click(box->Button(1));
      return;
    }
    ASSERT_EQ(report.Name(), QStringLiteral("FormInspectionRpt"));
    test::Click(report.FindControl(QString::fromLatin1(button)));
  });
}

TEST(WholeJob, BoltCircleMeasuredAndReported) {
  HostedJob hosted;
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char('.'));
  test::ModalAnswers answers(20000);
  ClickReportButton(answers, "cmdOK");
  hosted.Run(QStringLiteral("CIRCLE"), op);

  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
  EXPECT_EQ(answers.Answered(), 1);
  const QStringList posted = hosted.Posted();
  EXPECT_EQ(posted.value(0), QStringLiteral("PR"));
  EXPECT_FALSE(posted.filter(QRegularExpression(QStringLiteral("^RP "))).isEmpty()) << posted.join(" | ").toStdString();
  for (const auto& command : hosted.Context().Commands()) EXPECT_EQ(command.status, 0) << command.text.toStdString();
  ASSERT_EQ(hosted.Context().Instructions().size(), 1u);
  EXPECT_EQ(hosted.Context().Instructions()[0].At(0), Variant(QStringLiteral("3")));
  EXPECT_EQ(hosted.host->WrittenReports().size(), 1u);
  EXPECT_TRUE(hosted.Context().MonitorEvents().empty());
}

// Remeasure and Repeat measure the pattern again with every entry kept: the
// operator only confirms the pages. The report showed the pattern circle's
// diameter where a hole's would be; the next measurement must still use the
// hole diameter the operator entered.
TEST(WholeJob, RemeasureAndRepeatMeasureAgainWithTheEnteredHoleDiameter) {
  HostedJob hosted;
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char('.'));
  QStringList holeDiameterShown;
  for (int again = 0; again < 2; ++again) {
    op.Next(0).Next(1).Next(2).Next(3);
    op.On(4, [&holeDiameterShown](forms::Form& form) {
      holeDiameterShown << Box(form, "txtData", 4)->Text();
      ClickNext(form);
    });
  }
  test::ModalAnswers answers(20000);
  ClickReportButton(answers, "cmdRemeasure");
  ClickReportButton(answers, "cmdRepeat");
  ClickReportButton(answers, "cmdOK");
  hosted.Run(QStringLiteral("CIRCLE"), op);

  EXPECT_EQ(holeDiameterShown, QStringList({QStringLiteral("10.0000"), QStringLiteral("10.0000")}));
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
  EXPECT_EQ(answers.Answered(), 3);
  for (const auto& command : hosted.Context().Commands()) EXPECT_EQ(command.status, 0) << command.text.toStdString();
  // Remeasure keeps nothing; Repeat and OK keep a feature each.
  EXPECT_EQ(hosted.Context().Instructions().size(), 2u);
  EXPECT_EQ(hosted.host->WrittenReports().size(), 2u);
}

// Names the feature in the report window and presses OK.
void NameAndKeepReport(test::ModalAnswers& answers, const QString& name) {
  answers.Then([name](forms::Form& report) {
    ASSERT_EQ(report.Name(), QStringLiteral("FormInspectionRpt"));
    EXPECT_TRUE(scripted::Enter(report.FindControl(QStringLiteral("txtFeatureName")), name));
    test::Click(report.FindControl(QStringLiteral("cmdOK")));
  });
}

// Collects what Qt says about the shared-memory segment of the published
// core data while it lives: a lock taken twice by one thread is only a
// warning, and the inner unlock leaves the outer holder unprotected.
class SegmentWarnings {
 public:
  SegmentWarnings() {
    lines().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      if (text.contains(QLatin1String("QSharedMemory"))) lines() << text;
    });
  }
  ~SegmentWarnings() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList seen;
    return seen;
  }

 private:
  QtMessageHandler previous_ = nullptr;
};

// One host session, job after job, as an operator runs them: each kept
// feature gets the next number, and every job starts from the part's pattern
// as the host's current feature.
TEST(WholeJob, JobAfterJobOnOneHost) {
  HostedJob hosted;
  ASSERT_TRUE(hosted.host->Store()->IsPublished());
  SegmentWarnings warnings;
  for (const char* name : {"BC1", "BC2"}) {
    SCOPED_TRACE(name);
    hosted.job = std::make_unique<host::AgentJob>(hosted.host->Context());
    WizardOperator op;
    BoltCirclePages(op, QLatin1Char('.'));
    test::ModalAnswers answers(20000);
    NameAndKeepReport(answers, QString::fromLatin1(name));
    hosted.Run(QStringLiteral("CIRCLE"), op);
    ASSERT_EQ(hosted.job->Completion(), std::optional<bool>(false));
    // What the next job's agent copies: the holes' diameter, not the
    // pattern's that the last fit left in row 5.
    EXPECT_EQ(hosted.host->Store()->Value(host::kRowDiameter, host::kNominal), 10);
  }
  const std::vector<host::FeatureReport>& reports = hosted.host->Cmm()->Reports();
  ASSERT_EQ(reports.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reports[i].name, QStringLiteral("BC%1").arg(i + 1));
    EXPECT_EQ(reports[i].featureNumber, i + 1);
    EXPECT_NEAR(reports[i].table.values[host::kRowDiameter][host::kActual], 100, 0.05);
    ASSERT_TRUE(reports[i].pattern.has_value());
    EXPECT_EQ(reports[i].pattern->circles.size(), 6u);
  }
  EXPECT_EQ(hosted.host->WrittenReports().size(), 2u);
  EXPECT_TRUE(hosted.host->ReportErrors().isEmpty()) << hosted.host->ReportErrors().join('\n').toStdString();
  EXPECT_TRUE(SegmentWarnings::lines().isEmpty()) << SegmentWarnings::lines().join('\n').toStdString();
}

// Under limit tolerancing the host's current feature holds limits; the agent
// copies them into the library, and the measured pattern and its holes carry
// limits round their own nominals.
TEST(WholeJob, LimitTolerancingKeepsTheLimits) {
  host::SimulatedHostOptions options;
  // Away from the origin and turned, so that no nominal is 0; every hole
  // within its tolerances.
  const host::PartReadResult read = host::ParsePart(QStringLiteral(R"(corvimo-part 1
thickness 20
noise 0.0003
seed 11
boltcircle 40 30 100 6 10 15
deviate 2 0.02 -0.01
)"));
  ASSERT_TRUE(read.part.has_value()) << read.error.toStdString();
  options.part = *read.part;
  options.limitTolerancing = true;
  HostedJob hosted({}, options);
  WizardOperator op;
  // The host's nominals and limits as offered; the polar angle of the first
  // hole is the operator's to enter.
  op.Next(0).Next(1);
  op.On(2, [](forms::Form& form) {
    Enter(form, "txtParam", 2, QStringLiteral("15"));
    ClickNext(form);
  });
  op.Next(3).Next(4);
  test::ModalAnswers answers(20000);
  ClickReportButton(answers, "cmdOK");
  hosted.Run(QStringLiteral("CIRCLE"), op);
  ASSERT_EQ(hosted.job->Completion(), std::optional<bool>(false));

  ASSERT_EQ(hosted.host->Cmm()->Reports().size(), 1u);
  const host::FeatureReport& report = hosted.host->Cmm()->Reports().front();
  EXPECT_TRUE(report.limitTolerancing);
  const host::ValueTable& t = report.table;
  EXPECT_NEAR(t.values[host::kRowX][host::kPlusTol], 40.1, 1e-9);
  EXPECT_NEAR(t.values[host::kRowY][host::kMinusTol], 29.9, 1e-9);
  EXPECT_NEAR(t.values[host::kRowDiameter][host::kPlusTol], 100.1, 1e-9);
  EXPECT_NEAR(t.values[host::kRowDiameter][host::kMinusTol], 99.9, 1e-9);
  for (int row = 0; row < host::kValueRows; ++row) EXPECT_EQ(t.values[row][host::kOutOfTol], 0) << "row " << row;
  for (const host::CircleResult& c : hosted.host->Cmm()->Pattern()->circles) {
    EXPECT_NEAR(c.table.values[host::kRowX][host::kPlusTol], c.nominalCentre.x + 0.1, 1e-9) << "circle " << c.index;
    EXPECT_NEAR(c.table.values[host::kRowDiameter][host::kPlusTol], 10.05, 1e-9) << "circle " << c.index;
  }
}

TEST(WholeJob, RectangularPatternEndsWithItsInstructionArray) {
  host::SimulatedHostOptions options;
  options.part = host::Part::DefaultRectangle();
  HostedJob hosted({}, options);
  WizardOperator op;
  RectanglePages(op);
  hosted.Run(QStringLiteral("RECTANGLE"), op);

  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
  ASSERT_EQ(hosted.Context().Instructions().size(), 1u);
  const automation::SafeArray& instructions = hosted.Context().Instructions()[0];
  const int measuring = hosted.Posted().size() - 1;  // all but the probe query
  EXPECT_EQ(instructions.UBound(), measuring + 2);  // "3", the name, the commands, the job's end
  EXPECT_EQ(instructions.At(1).ToString(), text::GetResString(110087) + QStringLiteral("1Measure"));
  // The host terminated the agent after AgentComplete: its wizard is gone.
  EXPECT_FALSE(hosted.job->Running());
  EXPECT_EQ(dynamic_cast<wizard::FormBoltHole*>(forms::Screen::ActiveForm()), nullptr);
}

TEST(WholeJob, FailedCommandAnsweredYesCancelsAndNoGoesBackToTheTolerancePage) {
  for (const int button : {1, 2}) {
    SCOPED_TRACE(button == 1 ? "Yes" : "No");
    host::SimulatedHostOptions options;
    options.part = host::Part::DefaultRectangle();
    HostedJob hosted({}, options);
    // The third touch fails once; measured again, the pattern goes through.
    hosted.host->Context()->SetExecutor(
        std::make_shared<test::ScriptedMachine>(*hosted.host, test::FailNth(QStringLiteral("PT"), 3, 4)));
    WizardOperator op;
    RectanglePages(op);
    if (button == 2) op.Next(7);  // the tolerance page again, Next measures again
    test::ModalAnswers answers(20000);
    QString message;
    answers.Then(test::ClickMessageButton(button, &message));
    hosted.Run(QStringLiteral("RECTANGLE"), op);

    EXPECT_EQ(message, text::FormatResString(119049, Variant(std::int32_t{4})));
    EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(button == 1));
    EXPECT_EQ(hosted.Context().Instructions().size(), button == 1 ? 0u : 1u);
    // The prefix numbers each run of a rectangular pattern.
    if (button == 2 && !hosted.Context().Instructions().empty()) {
      EXPECT_EQ(hosted.Context().Instructions()[0].At(1).ToString(),
                text::GetResString(110087) + QStringLiteral("2Measure"));
    }
  }
}

TEST(WholeJob, CancelFromTheWizardOrTheHost) {
  for (const bool byHost : {false, true}) {
    SCOPED_TRACE(byHost ? "host" : "operator");
    HostedJob hosted;
    WizardOperator op;
    op.Next(0);
    host::AgentJob* job = hosted.job.get();
    op.On(1, [byHost, job](forms::Form& form) {
      if (byHost) {
        job->Cancel();
      } else {
        test::Click(form.FindControl(QStringLiteral("cmdCancel")));
      }
    });
    test::ModalAnswers noWindows;
    hosted.Run(QStringLiteral("CIRCLE"), op);
    EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(true));
    EXPECT_TRUE(hosted.Posted().isEmpty());
    EXPECT_TRUE(noWindows.Captions().isEmpty());
  }
}

// On a touch host a press on a box opens the agent's keypad, with the box's
// label as its prompt; what the operator enters there is the box's value and
// reaches the agent.
TEST(WholeJob, OnATouchHostTheKeypadEntersAValue) {
  host::SimulatedHostOptions options;
  options.context.touchScreen = true;
  HostedJob hosted({}, options);
  WizardOperator op;
  test::ModalAnswers answers;
  QString prompt;
  answers.Then([&prompt](forms::Form& keypad) {
    prompt = dynamic_cast<forms::Label*>(keypad.FindControl(QStringLiteral("lblPrompt")))->Caption();
    for (const char* key : {"cmdClear", "cmdFive", "cmdPeriod", "cmdFive", "cmdEnter"})
      test::Click(keypad.FindControl(QString::fromLatin1(key)));
  });
  QString shown;
  Variant points;
  op.Next(0);
  op.Next(1);
  op.On(2, [&](forms::Form& form) {
    test::Click(Box(form, "txtParam", 0));  // the keypad opens and is answered inside the press
    shown = Box(form, "txtParam", 0)->Text();
    points = automation::Get(hosted.job->Agent(), QStringLiteral("PointsNeeded"));
    test::Click(form.FindControl(QStringLiteral("cmdCancel")));
  });
  hosted.Run(QStringLiteral("CIRCLE"), op);
  EXPECT_EQ(prompt, QStringLiteral("Points per circle"));
  EXPECT_EQ(shown, QStringLiteral("5.5"));
  EXPECT_EQ(points, Variant(std::int16_t{6}));
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(true));
}

// The host terminates the agent in each of its waits: the job ends at once,
// every window of the agent closes and the host hears nothing more.
// The windows' own message boxes are the job's too: the wizard's help
// message, the report window's notice that there is no program information
// file and its question whether to take a name used before. Terminate closes
// them, and what their answer would have set off (the name taken, the report
// settings written) does not happen.
TEST(WholeJob, TerminateInEveryWait) {
  enum class Wait {
    Operator,
    Command,
    Message,
    Keypad,
    Report,
    HelpMessage,
    ReportNotice,
    ReportQuestion,
    ReportTabChange,
    ReportCorrection
  };
  const std::pair<Wait, const char*> waits[] = {{Wait::Operator, "operator"},
                                                {Wait::Command, "command"},
                                                {Wait::Message, "message box"},
                                                {Wait::Keypad, "keypad"},
                                                {Wait::Report, "report window"},
                                                {Wait::HelpMessage, "the wizard's help message"},
                                                {Wait::ReportNotice, "the report's notice"},
                                                {Wait::ReportQuestion, "the report's question"},
                                                {Wait::ReportTabChange, "the report's tab change"},
                                                {Wait::ReportCorrection, "the report's grid correction"}};
  for (const auto& [wait, name] : waits) {
    SCOPED_TRACE(name);
    host::SimulatedHostOptions options;
    options.context.touchScreen = wait == Wait::Keypad;
    options.context.machineTimeMs = 2;
    host::InstallationOptions install;
    install.writeHelpFiles = wait != Wait::HelpMessage;
    if (wait == Wait::ReportNotice) install.programName.clear();
    if (wait == Wait::ReportQuestion) {
      install.programEntries[QStringLiteral("SupportFunctions")][QStringLiteral("MeasureBC9")] =
          QStringLiteral("1");
    }
    HostedJob hosted(install, options);
    host::AgentJob* job = hosted.job.get();
    int logSize = -1;
    const host::Context* context = hosted.host->Context().get();
    auto terminate = [job, context, &logSize] {
      job->Terminate();
      logSize = static_cast<int>(context->CallLog().size());
    };
    if (wait == Wait::Message) {
      hosted.host->Context()->SetExecutor(
          std::make_shared<test::ScriptedMachine>(*hosted.host, test::FailNth(QStringLiteral("PT"), 1, 4)));
    }
    // The report's own waits for the host: the host terminates while the
    // machine runs the command the report waits for.
    QString terminateOn;
    if (wait == Wait::ReportTabChange || wait == Wait::ReportCorrection) {
      hosted.host->Context()->SetExecutor(std::make_shared<test::ScriptedMachine>(
          *hosted.host, [&terminateOn, terminate](const QString& command) -> std::optional<int> {
            if (!terminateOn.isEmpty() && command.startsWith(terminateOn)) {
              terminateOn.clear();
              terminate();
            }
            return std::nullopt;  // the machine runs it
          }));
    }
    if (wait == Wait::Command) {
      QObject::connect(hosted.host->Context().get(), &host::Context::commandCompleted, [&](qint32 id, int) {
        if (id == 4) QTimer::singleShot(0, [terminate] { terminate(); });
      });
    }
    WizardOperator op;
    test::ModalAnswers answers(20000);
    switch (wait) {
      case Wait::Operator:
        op.Next(0);
        op.On(1, [terminate](forms::Form&) { terminate(); });
        break;
      case Wait::Keypad:
        op.Next(0);
        op.Next(1);
        // On a touch host a click into a box opens the keypad.
        op.On(2, [](forms::Form& form) { test::Click(Box(form, "txtParam", 0)); });
        answers.Then([terminate](forms::Form&) { terminate(); });
        break;
      case Wait::HelpMessage:
        // No help file for the language: Help says so in a message box.
        op.Next(0);
        op.On(1, [](forms::Form& form) { test::Click(form.FindControl(QStringLiteral("cmdHelp"))); });
        answers.Then([terminate](forms::Form&) { terminate(); });
        break;
      case Wait::ReportQuestion:
        // The name was used before; the operator also takes the graph out
        // of the report, which OK would keep as the next report's default.
        BoltCirclePages(op, QLatin1Char('.'));
        answers.Then([](forms::Form& report) {
          EXPECT_TRUE(
              scripted::Enter(report.FindControl(QStringLiteral("txtFeatureName")), QStringLiteral("BC9")));
          test::Click(report.FindControl(QStringLiteral("chkShowGraph")));
          test::Click(report.FindControl(QStringLiteral("cmdOK")));
        });
        answers.Then([terminate](forms::Form& question) {
          terminate();
          // An operator who answers Yes all the same, if the question is still there.
          if (question.Visible()) test::Click(dynamic_cast<text::FrmMessageBox&>(question).Button(1));
        });
        break;
      case Wait::ReportTabChange:
        // The nominal and tolerance tab asks the host for the values again.
        BoltCirclePages(op, QLatin1Char('.'));
        answers.Then([&terminateOn](forms::Form& report) {
          terminateOn = QStringLiteral("FM 0,");
          dynamic_cast<forms::TabStrip*>(report.FindControl(QStringLiteral("tabReport")))->SetSelectedIndex(1);
        });
        break;
      case Wait::ReportCorrection:
        // A plus tolerance typed into the grid goes to the host's table.
        BoltCirclePages(op, QLatin1Char('.'));
        answers.Then([&terminateOn](forms::Form& report) {
          terminateOn = QStringLiteral("DT ");
          EXPECT_TRUE(scripted::Enter(report.FindControl(QStringLiteral("txtData"), 2), QStringLiteral("0.2")));
        });
        break;
      default:
        BoltCirclePages(op, QLatin1Char('.'));
        if (wait != Wait::Command) answers.Then([terminate](forms::Form&) { terminate(); });
        break;
    }
    QString error;
    ASSERT_TRUE(hosted.job->Start(QStringLiteral("CIRCLE"), &error)) << error.toStdString();
    EXPECT_TRUE(forms::WaitUntil([&] { return logSize >= 0; }, 30000));
    // Let whatever is still on its way arrive: the machine runs what is
    // queued, and what that sets off has its turn.
    EXPECT_TRUE(hosted.host->Context()->WaitUntilIdle(10000));
    forms::DoEvents();
    EXPECT_EQ(static_cast<int>(context->CallLog().size()), logSize) << "the host was called after Terminate";
    EXPECT_FALSE(hosted.job->Completion().has_value());
    EXPECT_TRUE(forms::ModalForms().empty());
    EXPECT_EQ(dynamic_cast<wizard::FormBoltHole*>(forms::Screen::ActiveForm()), nullptr);
    platform::RegEntry headings;
    headings.OpenKey(platform::settings::HeadingsKey(hosted.installation->userKey));
    EXPECT_TRUE(headings.GetBoolean(QString::fromLatin1(platform::settings::kFeatureGraph)))
        << "the report's settings were written after Terminate";
  }
}

TEST(WholeJob, DefaultsSavedByOneJobAreTheNextJobsStart) {
  host::SimulatedHostOptions options;
  options.part = host::Part::DefaultRectangle();
  HostedJob first({}, options);
  WizardOperator op;
  RectanglePages(op, /*automatic=*/true, /*circlesReported=*/false);
  first.Run(QStringLiteral("RECTANGLE"), op);
  ASSERT_EQ(first.job->Completion(), std::optional<bool>(false));

  // The second job on the same installation starts where the first ended.
  auto host2 = std::make_unique<host::SimulatedHost>(&first.installation.Get(), options);
  host::AgentJob second(host2->Context());
  bool automaticSelected = false;
  bool includeValues = true;
  WizardOperator op2;
  op2.On(0, [&](forms::Form& form) {
    automaticSelected = dynamic_cast<forms::OptionButton*>(form.FindControl(QStringLiteral("optMode"), 1))->Value();
    ClickNext(form);
  });
  op2.Next(1).Next(5).Next(6);
  op2.On(7, [&](forms::Form& form) {
    includeValues = dynamic_cast<forms::CheckBox*>(form.FindControl(QStringLiteral("chkIncludeValues"), 1))->Value() != 0;
    test::Click(form.FindControl(QStringLiteral("cmdCancel")));
  });
  QString error;
  ASSERT_TRUE(second.Start(QStringLiteral("RECTANGLE"), &error)) << error.toStdString();
  EXPECT_TRUE(second.WaitForEnd(30000));
  EXPECT_TRUE(op2.Done());
  EXPECT_TRUE(automaticSelected);
  EXPECT_FALSE(includeValues);
}

TEST(WholeJob, GermanWithADecimalComma) {
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  host::SimulatedHostOptions options;
  options.context.language = 1031;
  HostedJob hosted({}, options);
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char(','));
  double diameterPlus = 0;
  test::ModalAnswers answers(20000);
  ClickReportButton(answers, "cmdOK");
  QObject::connect(hosted.host->Context().get(), &host::Context::commandCompleted, [&](qint32, int) {
    if (!hosted.job->Agent()) return;
    const automation::ObjectRef library = automation::Get(hosted.job->Agent(), QStringLiteral("Kestor")).ToObject();
    if (!library) return;
    Variant plus, minus;
    automation::Call(library, QStringLiteral("GetBPTolerances"),
                     {Variant(QStringLiteral("D")), automation::ByRef(plus), automation::ByRef(minus)});
    diameterPlus = plus.ToDouble();
  });
  hosted.Run(QStringLiteral("CIRCLE"), op);
  sys::SetUserLocaleForTesting(0, QChar());
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(diameterPlus, 0.05);
  EXPECT_EQ(answers.Answered(), 1);
  EXPECT_EQ(text::ResLanguageCode(), QStringLiteral("DEU"));
}

// Next on the last page asks the host for the probe's size ("PR") and waits
// for the answer, the wizard's buttons still live. A button pressed in that
// wait ends it without a probe size: Back goes back and Cancel cancels, also
// where the clearance check would have failed, and a second Next (Enter
// pressed twice) asks again. Nothing is measured on a question not answered:
// a hole too narrow for the probe would pass against no probe at all.
TEST(WholeJob, AButtonPressedWhileTheProbeIsQueried) {
  enum class Press { SecondEnter, Back, Cancel, HostCancel };
  struct Case {
    const char* what;
    Press press;
    const char* holeDiameter;  // the probe (2) and twice the clearance (2) need more than 6
    QStringList posted;
    bool clearanceMessage;
  };
  const Case cases[] = {
      {"Enter twice, a hole too narrow", Press::SecondEnter, "5", {"PR", "PR"}, true},
      {"Back", Press::Back, "10", {"PR"}, false},
      {"Cancel, a hole too narrow", Press::Cancel, "4", {"PR"}, false},
      {"the host cancels, a hole too narrow", Press::HostCancel, "4", {"PR"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::SimulatedHostOptions options;
    options.context.machineTimeMs = 300;  // the host takes its time to answer
    HostedJob hosted({}, options);
    WizardOperator op;
    BoltCirclePagesBeforeTheLast(op, /*automatic=*/true);
    host::AgentJob* job = hosted.job.get();
    op.On(4, [&c, job](forms::Form& form) {
      Enter(form, "txtData", 4, QString::fromLatin1(c.holeDiameter));
      test::PressKey(Qt::Key_Return);
      // The step machine posts the query as soon as this returns; the second
      // press comes while the host works on it.
      forms::Form* wizard = &form;
      const Press press = c.press;
      QTimer::singleShot(0, [wizard, press, job] {
        if (press == Press::HostCancel) job->Cancel();
        if (press == Press::SecondEnter) test::PressKey(Qt::Key_Return);
        if (press == Press::Back) test::Click(wizard->FindControl(QStringLiteral("cmdBack")));
        if (press == Press::Cancel) test::Click(wizard->FindControl(QStringLiteral("cmdCancel")));
      });
    });
    // What the operator sees next: the page before, or the message that the
    // probe does not clear the hole; then the operator gives up.
    auto cancel = [](forms::Form& form) { test::Click(form.FindControl(QStringLiteral("cmdCancel"))); };
    if (c.press == Press::Back) op.On(3, cancel);
    if (c.press == Press::SecondEnter) op.On(4, cancel);
    test::ModalAnswers answers(20000);
    QString message;
    if (c.clearanceMessage) answers.Then(test::ClickMessageButton(1, &message));
    hosted.Run(QStringLiteral("CIRCLE"), op, 15000);

    EXPECT_EQ(hosted.Posted(), c.posted);
    ASSERT_FALSE(hosted.Context().Commands().empty());
    EXPECT_EQ(hosted.Context().Commands().front().state, host::PostedCommand::State::Aborted);
    EXPECT_EQ(message, c.clearanceMessage ? text::GetResString(119050) : QString());
    EXPECT_EQ(answers.Captions().size(), c.clearanceMessage ? 1 : 0);
    EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(true));
  }
}

// The host cancels while the operator reads that the probe does not clear
// the hole: the job ends when the message is answered, and does not wait on
// the tolerance page again.
TEST(WholeJob, TheHostsCancelDuringTheNoClearanceMessageEndsTheJob) {
  HostedJob hosted;
  WizardOperator op;
  BoltCirclePagesBeforeTheLast(op, /*automatic=*/true);
  op.On(4, [](forms::Form& form) {
    Enter(form, "txtData", 4, QStringLiteral("5"));  // the probe (2) and twice the clearance (2) need more than 6
    ClickNext(form);
  });
  host::AgentJob* job = hosted.job.get();
  test::ModalAnswers answers(20000);
  QString message;
  answers.Then([job, &message](forms::Form& form) {
    auto* box = dynamic_cast<text::FrmMessageBox*>(&form);
    ASSERT_NE(box, nullptr) << form.Name().toStdString();
    message = box->MessageLabel()->Caption();
    job->Cancel();
    if (box->Visible()) test::Click(box->Button(1));
  });
  hosted.Run(QStringLiteral("CIRCLE"), op, 10000);
  EXPECT_EQ(message, text::GetResString(119050));
  EXPECT_EQ(hosted.Posted(), QStringList{QStringLiteral("PR")});
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(true));
}

// The report shows the pattern circle's diameter where a hole's would be,
// and the list is finished with it whichever button ends the report. The
// hole diameter the operator entered comes back when the wizard starts over.
TEST(WholeJob, RepeatFinishesTheListWithThePatternDiameter) {
  HostedJob hosted;
  QList<double> atFinish;
  QList<double> atBuild;
  testing::LibraryHook hook([&](const QString& member, automation::CallKind kind,
                                const automation::ObjectRef& library) {
    if (kind != automation::CallKind::Method) return;
    const auto diameter = [&library] {
      return automation::Get(library, QStringLiteral("Diameter")).ToDouble();
    };
    if (member.compare(QLatin1String("FinishCommandList"), Qt::CaseInsensitive) == 0) atFinish << diameter();
    if (member.compare(QLatin1String("MakeCommandList"), Qt::CaseInsensitive) == 0) atBuild << diameter();
  });
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char('.'));
  op.Next(0).Next(1).Next(2).Next(3).Next(4);
  test::ModalAnswers answers(20000);
  ClickReportButton(answers, "cmdRepeat");
  ClickReportButton(answers, "cmdOK");
  hosted.Run(QStringLiteral("CIRCLE"), op);

  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
  EXPECT_EQ(atFinish, (QList<double>{100, 100}));
  EXPECT_EQ(atBuild, (QList<double>{10, 10}));
  EXPECT_EQ(hosted.Context().Instructions().size(), 2u);
}

// The descriptors this process has open.
int OpenDescriptors() {
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// An operator who repeats the measurement all shift long: each report window
// is gone once the next comes up, so the agent holds the same widgets at the
// fourth report window as at the second (counts, not memory).
TEST(WholeJob, RepeatedMeasurementsKeepNoEarlierReportWindow) {
  HostedJob hosted;
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char('.'));
  constexpr int kMeasurements = 4;
  for (int again = 1; again < kMeasurements; ++again) op.Next(0).Next(1).Next(2).Next(3).Next(4);
  test::ModalAnswers answers(20000);
  std::vector<int> widgets;
  for (int i = 1; i <= kMeasurements; ++i) {
    const QString button = QString::fromLatin1(i < kMeasurements ? "cmdRepeat" : "cmdOK");
    answers.Then([&widgets, button](forms::Form& report) {
      widgets.push_back(static_cast<int>(QApplication::allWidgets().size()));
      ASSERT_EQ(report.Name(), QStringLiteral("FormInspectionRpt"));
      test::Click(report.FindControl(button));
    });
  }
  hosted.Run(QStringLiteral("CIRCLE"), op, 60000);

  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
  ASSERT_EQ(widgets.size(), static_cast<std::size_t>(kMeasurements));
  EXPECT_EQ(widgets[3], widgets[1]) << "widgets at each report window: " << ::testing::PrintToString(widgets);
}

// Job after job in one host session: once the first job has warmed what
// lives for the session, the process comes back to the same descriptors and
// widgets after every job, and the agents the host created are gone.
TEST(WholeJob, JobAfterJobReturnsToTheSameDescriptorsWidgetsAndObjects) {
  HostedJob hosted;
  std::vector<std::weak_ptr<automation::Dispatch>> agents;
  std::vector<int> descriptors;
  std::vector<int> widgets;
  for (int i = 0; i < 3; ++i) {
    hosted.job = std::make_unique<host::AgentJob>(hosted.host->Context());
    WizardOperator op;
    BoltCirclePages(op, QLatin1Char('.'));
    test::ModalAnswers answers(20000);
    answers.Then([&agents, &hosted](forms::Form& report) {
      agents.push_back(hosted.job->Agent());
      ASSERT_EQ(report.Name(), QStringLiteral("FormInspectionRpt"));
      test::Click(report.FindControl(QStringLiteral("cmdOK")));
    });
    hosted.Run(QStringLiteral("CIRCLE"), op);
    ASSERT_EQ(hosted.job->Completion(), std::optional<bool>(false));
    hosted.job.reset();
    // The host's own event loop turns between jobs.
    forms::DoEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    descriptors.push_back(OpenDescriptors());
    widgets.push_back(static_cast<int>(QApplication::allWidgets().size()));
  }
  EXPECT_EQ(descriptors[2], descriptors[1]) << ::testing::PrintToString(descriptors);
  EXPECT_EQ(widgets[2], widgets[1]) << ::testing::PrintToString(widgets);
  ASSERT_EQ(agents.size(), 3u);
  for (const auto& agent : agents) EXPECT_TRUE(agent.expired()) << "an agent outlived its job";
}

// A host's feature command library that measures with another count of
// touches than the one it is asked for, and says so through the count
// MakeCommandList takes by reference (the simulated library never does).
class CountChoosingLibrary final : public automation::Dispatch {
 public:
  static constexpr std::int16_t kTouches = 5;
  Variant Invoke(const QString& member, automation::CallKind kind, automation::Args& args) override {
    if (kind == automation::CallKind::Method && member.compare(QLatin1String("MakeCommandList"), Qt::CaseInsensitive) == 0) {
      automation::ArgRef(args, 0) = Variant(kTouches);
    }
    return library_->Invoke(member, kind, args);
  }

 private:
  automation::ObjectRef library_ = std::make_shared<host::KestorLibrary>();
};

// The wizard comes back after Repeat: its count box shows the count the
// agent now holds, the library's, so Next is enabled and the pattern
// measured is the one on the page.
TEST(WholeJob, AfterTheLibraryChoseAnotherCountThePageShowsIt) {
  HostedJob hosted;
  test::ScopedClass library(QString::fromLatin1(host::kFeatureLibraryProgId),
                            [] { return std::make_shared<CountChoosingLibrary>(); });
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char('.'));
  op.Next(0).Next(1);
  bool enabled = false;
  QString shown, boxTip = QStringLiteral("unread"), nextTip = QStringLiteral("unread");
  op.On(2, [&](forms::Form& form) {
    forms::Control* next = form.FindControl(QStringLiteral("cmdNext"));
    forms::TextBox* points = Box(form, "txtParam", 0);
    shown = points->Text();
    enabled = next->Enabled();
    boxTip = points->ToolTipText();
    nextTip = next->ToolTipText();
    ClickNext(form);
  });
  op.Next(3).Next(4);
  test::ModalAnswers answers(20000);
  ClickReportButton(answers, "cmdRepeat");
  ClickReportButton(answers, "cmdOK");
  hosted.Run(QStringLiteral("CIRCLE"), op);

  EXPECT_EQ(shown, QString::number(CountChoosingLibrary::kTouches));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(boxTip, QString());
  EXPECT_EQ(nextTip, QString());
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
}

// While the report window's touch keyboard is open, the host's ShowSelf
// brings the keyboard forward: the window the operator has to answer, not
// the report behind it.
TEST(WholeJob, ShowSelfBringsTheInnermostWindowForward) {
  host::SimulatedHostOptions options;
  options.context.touchScreen = true;
  HostedJob hosted({}, options);
  WizardOperator op;
  BoltCirclePages(op, QLatin1Char('.'));
  host::AgentJob* job = hosted.job.get();
  QString activeAfterShowSelf;
  test::ModalAnswers answers(20000);
  answers.Then([](forms::Form& report) {
    ASSERT_EQ(report.Name(), QStringLiteral("FormInspectionRpt"));
    // On a touch host a click into the name opens the touch keyboard.
    test::Click(report.FindControl(QStringLiteral("txtFeatureName")));
    test::Click(report.FindControl(QStringLiteral("cmdOK")));
  });
  answers.Then([job, &activeAfterShowSelf](forms::Form& keyboard) {
    ASSERT_EQ(keyboard.Name(), QStringLiteral("FormKeyboard"));
    job->ShowSelf();
    forms::WaitUntil([] { return false; }, 100);
    forms::Form* active = forms::Screen::ActiveForm();
    activeAfterShowSelf = active != nullptr ? active->Name() : QStringLiteral("none");
    test::PressKey(Qt::Key_Escape);
  });
  hosted.Run(QStringLiteral("CIRCLE"), op);
  EXPECT_EQ(activeAfterShowSelf, QStringLiteral("FormKeyboard"));
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(false));
}

// The wizard's load traps no errors: a host call that fails while it loads,
// in the load's own code or in the Change handling of the defaults it sets,
// fails the agent's Initialize with the error, and no wizard is left.
TEST(WholeJob, AHostCallFailingWhileTheWizardLoadsFailsTheStart) {
  struct Case {
    const char* what;
    const char* member;
    automation::CallKind kind;
  };
  const Case cases[] = {
      {"the altitude the load reads", "Altitude", automation::CallKind::PropertyGet},
      {"the first polar angle a default stores", "Offset", automation::CallKind::PropertyLet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostedJob hosted;
    testing::LibraryHook hook(
        [&c](const QString& member, automation::CallKind kind, const automation::ObjectRef&) {
          if (kind == c.kind && member.compare(QLatin1String(c.member), Qt::CaseInsensitive) == 0) {
            automation::Raise(1001, QStringLiteral("KestorLibrary"), QStringLiteral("the library is locked"));
          }
        });
    QString error;
    EXPECT_FALSE(hosted.job->Start(QStringLiteral("CIRCLE"), &error));
    forms::DoEvents();
    const std::vector<host::MonitorEvent>& events = hosted.Context().MonitorEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 9);
    EXPECT_EQ(events[0].data.At(0), Variant(std::int32_t{1001}));
    EXPECT_EQ(events[0].data.At(1).ToString(), QStringLiteral("Corvimo.Measure (KestorLibrary)"));
    EXPECT_EQ(events[0].data.At(2).ToString(), QStringLiteral("the library is locked"));
    EXPECT_FALSE(hosted.job->Completion().has_value());
    for (QWidget* window : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    }
  }
}

// PageLoad traps no errors either: tolerances the library cannot give while
// the circles' page fills its boxes end the job with message 119047, which
// names the step, and AgentComplete(True), instead of showing a page with
// values that are not the library's.
TEST(WholeJob, AStoreFailingWhileAPageLoadsEndsTheJob) {
  HostedJob hosted;
  bool locked = false;
  testing::LibraryHook hook(
      [&locked](const QString& member, automation::CallKind, const automation::ObjectRef&) {
        if (locked && member.compare(QLatin1String("GetBPTolerances"), Qt::CaseInsensitive) == 0) {
          automation::Raise(1001, QStringLiteral("KestorLibrary"), QStringLiteral("the tolerances are locked"));
        }
      });
  WizardOperator op;
  op.Next(0).Next(1).Next(2);
  op.On(3, [&locked](forms::Form& form) {
    locked = true;
    ClickNext(form);
  });
  test::ModalAnswers answers(20000);
  QString message;
  answers.Then(test::ClickMessageButton(1, &message));
  hosted.Run(QStringLiteral("CIRCLE"), op, 10000);
  const Variant what(QStringLiteral("1001: \"the tolerances are locked\""));
  EXPECT_EQ(message, text::FormatResString(119047, what, Variant(QStringLiteral("5"))));
  EXPECT_EQ(hosted.job->Completion(), std::optional<bool>(true));
}

}  // namespace
}  // namespace corvimo::agent
