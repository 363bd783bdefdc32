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
#include "host/installation.h"
#include "host/simulated_host.h"
#include "operator/scripted_operator.h"
#include "operator/window_actions.h"
#include "support/host_installation.h"
#include "support/modal_answers.h"
#include "support/printers.h"
#include "sys/locale.h"
#include "text/frm_message_box.h"
#include "text/string_res.h"
#include "wizard/form_bolt_hole.h"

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

// The default part's six holes of 10 on a circle of 100 round the origin, in
// the decimal separator of the user's locale.
void BoltCirclePages(WizardOperator& op, QChar separator, bool automatic = false) {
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
    bool expired = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [this, &expired] {
      expired = true;
      for (forms::Form* form : forms::ModalForms()) form->Unload();
      job->Terminate();
    });
    fallback.start(timeoutMs);
    QString error;
    ASSERT_TRUE(job->Start(command, &error)) << error.toStdString();
    job->WaitForEnd(-1);
    const bool ended = !expired;
    EXPECT_TRUE(ended) << "the job did not end; the operator waits for " << op.Waiting().toStdString();
    EXPECT_TRUE(op.Done()) << "the operator still waits for " << op.Waiting().toStdString();
  }
  const host::Context& Context() const { return *host->Context(); }
  QStringList Posted() const {
    QStringList texts;
    for (const auto& command : host->Context()->Commands()) texts << command.text;
    return texts;
  }

  test_support::HostInstallation installation;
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

void ClickMessageButton(test::ModalAnswers& answers, int button, QString* textSeen = nullptr) {
  answers.Then([button, textSeen](forms::Form& form) {
    auto* box = dynamic_cast<text::FrmMessageBox*>(&form);
    ASSERT_NE(box, nullptr) << form.Name().toStdString();
    if (textSeen != nullptr) *textSeen = box->MessageLabel()->Caption();
    test::Click(box->Button(button));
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
        std::make_shared<testing::FailingExecutor>(*hosted.host, QStringLiteral("PT"), 3, 4));
    WizardOperator op;
    RectanglePages(op);
    if (button == 2) op.Next(7);  // the tolerance page again, Next measures again
    test::ModalAnswers answers(20000);
    QString message;
    ClickMessageButton(answers, button, &message);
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

// The host terminates the agent in each of its waits: the job ends at once,
// every window of the agent closes and the host hears nothing more.
TEST(WholeJob, TerminateInEveryWait) {
  enum class Wait { Operator, Command, Message, Keypad, Report };
  const std::pair<Wait, const char*> waits[] = {{Wait::Operator, "operator"}, {Wait::Command, "command"},
                                                {Wait::Message, "message box"}, {Wait::Keypad, "keypad"},
                                                {Wait::Report, "report window"}};
  for (const auto& [wait, name] : waits) {
    SCOPED_TRACE(name);
    host::SimulatedHostOptions options;
    options.context.touchScreen = wait == Wait::Keypad;
    options.context.machineTimeMs = 2;
    HostedJob hosted({}, options);
    host::AgentJob* job = hosted.job.get();
    int logSize = -1;
    const host::Context* context = hosted.host->Context().get();
    auto terminate = [job, context, &logSize] {
      job->Terminate();
      logSize = static_cast<int>(context->CallLog().size());
    };
    if (wait == Wait::Message) {
      hosted.host->Context()->SetExecutor(
          std::make_shared<testing::FailingExecutor>(*hosted.host, QStringLiteral("PT"), 1, 4));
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
      default:
        BoltCirclePages(op, QLatin1Char('.'));
        if (wait == Wait::Message || wait == Wait::Report) answers.Then([terminate](forms::Form&) { terminate(); });
        break;
    }
    QString error;
    ASSERT_TRUE(hosted.job->Start(QStringLiteral("CIRCLE"), &error)) << error.toStdString();
    EXPECT_TRUE(forms::WaitUntil([&] { return logSize >= 0; }, 30000));
    // Let whatever is still on its way arrive.
    forms::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(static_cast<int>(context->CallLog().size()), logSize) << "the host was called after Terminate";
    EXPECT_FALSE(hosted.job->Completion().has_value());
    EXPECT_TRUE(forms::ModalForms().empty());
    EXPECT_EQ(dynamic_cast<wizard::FormBoltHole*>(forms::Screen::ActiveForm()), nullptr);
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

}  // namespace
}  // namespace corvimo::agent
