// Step 6: the command list built, posted and checked; the report window of a
// bolt circle and its records; the instruction array; the ways a run ends.
#include "agent/measure.h"
#include "agent/report_format.h"

#include "agent_fixture.h"
#include "automation/error.h"
#include "host/cmm_executor.h"
#include "host/core_data_store.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "support/printers.h"
#include "support/scripted_machine.h"
#include "text/string_res.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvimo::agent {
namespace {

using automation::Call;
using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::Variant;
using testing::Action;
using testing::AgentOnHost;
using testing::Next;
using testing::SetThenNext;

using Steps = std::vector<std::int16_t>;


// Any command other than RECTANGLE gets the bolt circle's default entries. The returned action
// sets them and then presses Next on the first page.
Action EnterAndNext(const QString& command) {
  return SetThenNext(command == QLatin1String("RECTANGLE") ? testing::EnterDefaultRectangle
                                                           : testing::EnterDefaultBoltCircle);
}

// The pages of a pattern up to its run: the entries, then Next on each page.
void WalkToTheRun(testing::WindowScript& script, const QString& command) {
  // One entry page and four Next presses make five pages, which is as far as either pattern goes
  // before its run: steps 1 to 5 for a circle, and 1, 2, 7, 8, 9 for a rectangle.
  script.pageActions.push_back(EnterAndNext(command));
  for (int i = 0; i < 4; ++i) script.pageActions.push_back(Next());
}

// Report records a report window appends when the operator presses OK.
Action AppendReportRecords() {
  // The records are added through the agent's Kestor object, as a report window would add them.
  // The flag 1 records are posted and listed. The flag 4 note must appear in neither place, which
  // the tests below check.
  return [](const ObjectRef& agent) {
    const ObjectRef library = Get(agent, QStringLiteral("Kestor")).ToObject();
    Call(library, QStringLiteral("AppendRecord"), {Variant(std::int32_t{1}), Variant(QStringLiteral("SF BC7,0"))});
    Call(library, QStringLiteral("AppendRecord"), {Variant(std::int32_t{4}), Variant(QStringLiteral("# listed only"))});
    Call(library, QStringLiteral("AppendRecord"),
         {Variant(std::int32_t{1}), Variant(QStringLiteral("RP %?#!ANPMDO:X,Y,DI,TP"))});
  };
}

// The loop reads both bounds from the array instead of assuming zero, and it includes UBound, so
// an array based at 1 loses no element. An array whose UBound is below its LBound gives an empty
// list.
QStringList Elements(const automation::SafeArray& array) {
  QStringList texts;
  for (std::int32_t i = array.LBound(); i <= array.UBound(); ++i) texts << array.At(i).ToString();
  return texts;
}

// Each case installs a host with the given headings and circle rows, then builds the format for
// one plane. The cases show the rules. A leading "&" appears only where column titles are off. The
// bilateral list loses its spaces and commas, so " N, P ,M" becomes "NPM". In the rows, 1 and 2
// become the plane's first and second axes and PS becomes TP, so "2,1,PS" on YZ gives "Z,Y,TP".
// With circles not reported, the whole format is empty.
TEST(ReportFormat, FromTheOperatorsInspectionDefaults) {
  struct Case {
    const char* what;
    bool columnTitles, featureName, featureType, seqNum, featureGraph;
    const char* bilateral;
    const char* rows;
    const char* plane;
    bool reportCircles;
    const char* expected;
  };
  const Case cases[] = {
      {"every heading", true, true, true, true, true, "N, P ,M", "DI, 1 ,2, PS", "XY", true, "%?#!NPM:DI,X,Y,TP"},
      {"no column titles first", false, false, false, false, false, "A,N", "1,2", "ZX", true, "&AN:Z,X"},
      {"plane YZ", true, false, true, false, false, "D", "2,1,PS", "YZ", true, "?D:Z,Y,TP"},
      {"circles not reported", true, true, true, true, true, "N,P", "DI", "XY", false, ""},
  };
  for (const Case& c : cases) {
    // All cases share one test, so the trace names the case that failed.
    SCOPED_TRACE(c.what);
    host::InstallationOptions options;
    options.columnTitles = c.columnTitles;
    options.featureName = c.featureName;
    options.featureType = c.featureType;
    options.sequenceNumber = c.seqNum;
    options.featureGraph = c.featureGraph;
    options.bilateralColumns = QString::fromLatin1(c.bilateral);
    // Only the Circle row list is set; the other rows keep the installation's defaults.
    options.rows.insert(QStringLiteral("Circle"), QString::fromLatin1(c.rows));
    // Each case gets a fresh installation, so one case's registry values cannot leak into the
    // next.
    test::HostInstallation install(options);
    // An ASSERT inside the loop stops the whole test, not just this case, and it prints why the
    // installation failed.
    ASSERT_TRUE(install.Ok()) << install.Error().toStdString();
    EXPECT_EQ(MakeReportFormat(install->userKey, c.reportCircles, QString::fromLatin1(c.plane)),
              QString::fromLatin1(c.expected));
  }
}

// Deleting the ColumnTitles value must give the same leading "&" that a false value gives.
TEST(ReportFormat, AMissingColumnTitlesValueCountsAsFalse) {
  test::HostInstallation install;
  ASSERT_TRUE(install.Ok());
  platform::RegEntry headings;
  // This opens the same headings key the format reads, under the installation's user key.
  headings.OpenKey(platform::settings::HeadingsKey(install->userKey));
  headings.DeleteValue(QStringLiteral("ColumnTitles"));
  EXPECT_TRUE(MakeReportFormat(install->userKey, true, QStringLiteral("XY")).startsWith(QLatin1Char('&')));
}

// Without the inspection defaults, the headings key does not exist. The key is opened before the
// circle flag matters, so even with reportCircles false the call raises instead of returning an
// empty string.
TEST(ReportFormat, AMissingHeadingsKeyRaisesEvenWithoutCircles) {
  host::InstallationOptions options;
  options.withInspectionDefaults = false;
  test::HostInstallation install(options);
  ASSERT_TRUE(install.Ok());
  try {
    MakeReportFormat(install->userKey, false, QStringLiteral("XY"));
    // This line is reached only if the call returned normally. ADD_FAILURE records that and lets
    // the test go on.
    ADD_FAILURE() << "no error for a missing key";
  } catch (const automation::AutomationError& e) {
    // The registry's own error number comes through unchanged.
    EXPECT_EQ(e.Number(), platform::regerr::OpenFailed);
  }
}

// A rectangle job runs through its five pages and its run. The test then checks the instruction
// array the host received against what was posted.
TEST(MeasurementRun, RectangularPatternToTheEndWithItsInstructionArray) {
  AgentOnHost job({}, testing::HostFor(QStringLiteral("RECTANGLE")));
  auto& script = job.windows.Script();
  WalkToTheRun(script, QStringLiteral("RECTANGLE"));
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  ASSERT_TRUE(job.RunToEnd());

  // false means the job finished rather than being cancelled. A rectangle opens no report window.
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(false));
  EXPECT_EQ(script.reportsShown, 0);
  // A finished job hands the host exactly one instruction array.
  ASSERT_EQ(job.host->Context()->Instructions().size(), 1u);
  const QStringList instructions = Elements(job.host->Context()->Instructions()[0]);
  const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();
  const QString prefix = Get(library, QStringLiteral("FeatureNamePrefix")).ToString();
  // The prefix is resource string 110087 with "1" appended.
  EXPECT_EQ(prefix, text::GetResString(110087) + QStringLiteral("1"));
  ASSERT_GE(instructions.size(), 3);
  // The first two elements are "3" and the prefix plus "Measure", and the commands start at index
  // 2. The ASSERT_GE above guards these index reads.
  EXPECT_EQ(instructions[0], QStringLiteral("3"));
  EXPECT_EQ(instructions[1], prefix + QStringLiteral("Measure"));

  // Every measuring command posted (after the probe query) is listed in
  // order; the job's end, which FinishCommandList adds, is listed but was
  // never posted; notes (flag 4) are neither.
  QStringList posted = job.PostedCommands();
  // The probe query PR is posted before the list and is not part of it. On an empty list, value(0)
  // gives an empty string, so the test fails cleanly instead of indexing out of range.
  ASSERT_EQ(posted.value(0), QStringLiteral("PR"));
  posted.removeFirst();
  // For example, if PR, A, B were posted, the array from index 2 must be A, B, EJ.
  EXPECT_EQ(instructions.mid(2), posted + QStringList{QStringLiteral("EJ")});
  for (const QString& text : instructions) EXPECT_FALSE(text.startsWith(QLatin1Char('#'))) << text.toStdString();
  for (const auto& command : job.host->Context()->Commands()) {
    // Only the probe query carries the report flag. Every command of the measuring list is posted
    // without it.
    EXPECT_EQ(command.report, command.text == QLatin1String("PR")) << command.text.toStdString();
  }
  // With every circle reported, the library got the registry's format.
  EXPECT_EQ(Get(library, QStringLiteral("BPFormat")).ToString(), QStringLiteral("%?#!ANPMDO:X,Y,DI,TP"));
  // The run disables the wizard's buttons before it posts anything.
  EXPECT_TRUE(script.wizardCalls.contains(QStringLiteral("DisableAll(true)")));
}

// In this circle job, the report window on OK appends two records and one note. The records must
// be posted after the measuring commands and listed just before EJ.
TEST(MeasurementRun, BoltCircleReportRecordsArePostedAfterTheMeasuringCommands) {
  AgentOnHost job;
  auto& script = job.windows.Script();
  WalkToTheRun(script, QStringLiteral("CIRCLE"));
  double diameterDuringReport = 0;
  // While the window is open, the action reads the library's Diameter and then appends the
  // records.
  script.reports.push_back({report_result::Ok, [&diameterDuringReport](const ObjectRef& agent) {
                              const ObjectRef library = Get(agent, QStringLiteral("Kestor")).ToObject();
                              diameterDuringReport = Get(library, QStringLiteral("Diameter")).ToDouble();
                              AppendReportRecords()(agent);
                            }});
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());

  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(false));
  EXPECT_EQ(script.reportsShown, 1);
  EXPECT_DOUBLE_EQ(diameterDuringReport, 100.0);  // the pattern's, in the place of the hole's
  // The wizard is hidden while the report window is open.
  EXPECT_TRUE(script.wizardCalls.contains(QStringLiteral("Hide")));
  const QStringList posted = job.PostedCommands();
  ASSERT_GE(posted.size(), 3);
  // The note between the two records is not posted, so the last two posted commands are SF and RP,
  // in the order they were appended.
  EXPECT_EQ(posted.mid(posted.size() - 2), QStringList({"SF BC7,0", "RP %?#!ANPMDO:X,Y,DI,TP"}));
  // The report's records leave failures to the host; the measuring commands don't.
  const auto& commands = job.host->Context()->Commands();
  // The posted list ends with the SF and RP records. That makes back() the RP record and size()-3
  // the last measuring command.
  EXPECT_TRUE(commands.back().report);
  EXPECT_FALSE(commands[commands.size() - 3].report);

  ASSERT_EQ(job.host->Context()->Instructions().size(), 1u);
  const QStringList instructions = Elements(job.host->Context()->Instructions()[0]);
  EXPECT_EQ(instructions[1], QStringLiteral("BC7Measure"));  // the name the report window chose
  // The array ends with both records and EJ, and the note is absent here too.
  EXPECT_EQ(instructions.mid(instructions.size() - 3), QStringList({"SF BC7,0", "RP %?#!ANPMDO:X,Y,DI,TP", "EJ"}));
}

// After the report, both Repeat and Remeasure take the operator back to step 1. Repeat first posts
// the report's records and hands the host an instruction array; Remeasure does neither.
TEST(MeasurementRun, RepeatAndRemeasureStartAgainAtStepOne) {
  struct Case {
    std::int16_t result;
    bool reportPosted;
  };
  for (const Case c : {Case{report_result::Repeat, true}, Case{report_result::Remeasure, false}}) {
    SCOPED_TRACE(c.result);
    AgentOnHost job;
    auto& script = job.windows.Script();
    WalkToTheRun(script, QStringLiteral("CIRCLE"));
    Steps historyOnReturn;
    // The sixth page action runs on the return to step 1. It saves the history, which must be back
    // to just step 1, and then cancels the job.
    script.pageActions.push_back([&historyOnReturn](const ObjectRef& agent) {
      historyOnReturn = dynamic_cast<Measure&>(*agent).StepHistory();
      Let(agent, QStringLiteral("Cancel"), Variant(true));
    });
    script.reports.push_back({c.result, AppendReportRecords()});
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    ASSERT_TRUE(job.RunToEnd());

    // The five pages of the first pass come first, then step 1 again.
    EXPECT_EQ(script.pagesShown, (Steps{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(historyOnReturn, Steps{1});
    EXPECT_EQ(job.PostedCommands().contains(QStringLiteral("SF BC7,0")), c.reportPosted);
    EXPECT_EQ(job.host->Context()->Instructions().size(), c.reportPosted ? 1u : 0u);
    // The wizard is shown once for each pass.
    EXPECT_EQ(script.wizardCalls.filter(QStringLiteral("Show")).size(), 2);
    // The buttons that were disabled for the run are enabled again when the wizard comes back.
    EXPECT_TRUE(script.wizardCalls.contains(QStringLiteral("DisableAll(false)")));
    // The operator cancelled on the second visit of step 1.
    EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
  }
}

// The host's ShowSelf brings forward the window the operator works in: the
// wizard while a page waits, the report window while it is open.
TEST(MeasurementRun, ShowSelfBringsTheWizardOrTheReport) {
  // ShowSelf is called once while page 1 waits and once inside the report window. The test records
  // which wizard calls each of those two produced.
  AgentOnHost job;
  auto& script = job.windows.Script();
  QStringList onPage, inReport;
  // The built action keeps only the wizard calls that ShowSelf made, by slicing the list from the
  // count taken before the call.
  const auto showSelf = [&script](QStringList* calls) {
    return [&script, calls](const ObjectRef& agent) {
      const qsizetype before = script.wizardCalls.size();
      Call(agent, QStringLiteral("ShowSelf"));
      *calls = script.wizardCalls.mid(before);
    };
  };
  // The page action calls ShowSelf before making the entries and pressing Next, so the page is
  // still waiting when ShowSelf runs.
  script.pageActions.push_back([&](const ObjectRef& agent) {
    showSelf(&onPage)(agent);
    EnterAndNext(QStringLiteral("CIRCLE"))(agent);
  });
  for (int i = 0; i < 4; ++i) script.pageActions.push_back(Next());
  script.reports.push_back({report_result::Ok, [&](const ObjectRef& agent) {
                              showSelf(&inReport)(agent);
                              AppendReportRecords()(agent);
                            }});
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());
  // On a page, ShowSelf reaches the wizard's ShowSelf. While the report is open, it becomes
  // ReportSetFocus instead.
  EXPECT_EQ(onPage, QStringList{QStringLiteral("ShowSelf")});
  EXPECT_EQ(inReport, QStringList{QStringLiteral("ReportSetFocus")});
  // Neither call disturbs the job, which still finishes.
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(false));
}

// The records are appended before Cancel is pressed. Even so, nothing is posted from them and no
// instruction array is handed over.
TEST(MeasurementRun, CancelInTheReportEndsTheJob) {
  AgentOnHost job;
  auto& script = job.windows.Script();
  WalkToTheRun(script, QStringLiteral("CIRCLE"));
  script.reports.push_back({report_result::Cancel, AppendReportRecords()});
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());
  // The job ends with the report: no page after it (the script has none to
  // give, so a wizard shown again would fail the test too).
  EXPECT_EQ(script.pagesShown, (Steps{1, 2, 3, 4, 5}));
  EXPECT_EQ(script.reportsShown, 1);
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
  EXPECT_FALSE(job.PostedCommands().contains(QStringLiteral("SF BC7,0")));
  EXPECT_TRUE(job.host->Context()->Instructions().empty());
}

// The scripted machine fails a PT touch, and the operator is asked whether to cancel. Choosing No
// (button 2) keeps the job on its last page, with its history and buttons restored. Choosing Yes
// (button 1) ends the job at once, so the page action never runs and the saved history stays
// empty.
TEST(MeasurementRun, AFailedCommandAsksWhetherToCancel) {
  struct Case {
    const char* command;
    int button;  // 1 Yes, 2 No
    Steps pages;
    Steps historyOnReturn;
  };
  const Case cases[] = {
      {"RECTANGLE", 2, {1, 2, 7, 8, 9, 9}, {1, 2, 7, 8, 9}},
      {"CIRCLE", 2, {1, 2, 3, 4, 5, 5}, {1, 2, 3, 4, 5}},
      {"CIRCLE", 1, {1, 2, 3, 4, 5}, {}},
  };
  for (const Case& c : cases) {
    const QString command = QString::fromLatin1(c.command);
    SCOPED_TRACE(QStringLiteral("%1, button %2").arg(command).arg(c.button).toStdString());
    AgentOnHost job({}, testing::HostFor(command));
    // The executor is swapped before Initialize, so every command of this job goes through the
    // scripted machine.
    job.host->Context()->SetExecutor(std::make_shared<test::ScriptedMachine>(*job.host, test::FailNth(QStringLiteral("PT"), 3, 4)));
    auto& script = job.windows.Script();
    WalkToTheRun(script, command);
    Steps historyOnReturn;
    bool buttonsOnReturn = false;
    // This action runs only if a page is shown after the failure, which happens only after No.
    script.pageActions.push_back([&](const ObjectRef& agent) {
      historyOnReturn = dynamic_cast<Measure&>(*agent).StepHistory();
      buttonsOnReturn = script.wizardCalls.contains(QStringLiteral("DisableAll(false)"));
      Let(agent, QStringLiteral("Cancel"), Variant(true));
    });
    test::ModalAnswers answers;
    test::MessageSeen seen;
    answers.Then(test::ClickMessageButton(c.button, &seen));
    ASSERT_TRUE(job.Initialize(command));
    ASSERT_TRUE(job.RunToEnd());

    // The message is resource 119049 filled with 4, shown under the wizard's caption.
    EXPECT_EQ(seen.text, text::FormatResString(119049, Variant(std::int32_t{4})));
    EXPECT_EQ(seen.title, QStringLiteral("Scripted wizard"));
    EXPECT_EQ(script.pagesShown, c.pages);
    EXPECT_EQ(historyOnReturn, c.historyOnReturn);
    // The buttons are enabled again only when the operator chose to stay.
    EXPECT_EQ(buttonsOnReturn, c.button == 2);
    EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
    // Nothing after the failed touch was posted.
    EXPECT_EQ(job.PostedCommands().filter(QRegularExpression(QStringLiteral("^PT "))).size(), 3);
    // A job that ends this way hands over no instruction array.
    EXPECT_TRUE(job.host->Context()->Instructions().empty());
  }
}

TEST(MeasurementRun, TheLibraryRefusingTheListCancelsTheJob) {
  AgentOnHost job;
  auto& script = job.windows.Script();
  // The defaults are entered first, then PointsNeeded is lowered, then Next is pressed.
  script.pageActions.push_back(SetThenNext([](const ObjectRef& agent) {
    testing::EnterDefaultBoltCircle(agent);
    Let(agent, QStringLiteral("PointsNeeded"), Variant(std::int16_t{2}));  // a circle needs three
  }));
  for (int i = 0; i < 4; ++i) script.pageActions.push_back(Next());
  test::ModalAnswers answers;
  test::MessageSeen seen;
  // Button 1 closes the refusal message, and seen keeps its text.
  answers.Then(test::ClickMessageButton(1, &seen));
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());
  EXPECT_EQ(seen.text, text::GetResString(119045));
  // The library refuses before any measuring command, so only the probe query was posted.
  EXPECT_EQ(job.PostedCommands(), QStringList{QStringLiteral("PR")});
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
}

TEST(MeasurementRun, HostsCancelDuringACommandEndsTheRun) {
  host::SimulatedHostOptions options;
  // Each command takes 5 ms on the simulated machine until the fourth one completes.
  options.context.machineTimeMs = 5;
  AgentOnHost job({}, options);
  auto& script = job.windows.Script();
  WalkToTheRun(script, QStringLiteral("CIRCLE"));
  // The host asks to cancel while the fifth command of the list runs: from
  // the fourth's completion on the machine takes far longer than the cancel
  // does to come, however loaded the test machine is.
  int completions = 0;
  // When the fourth completion arrives, the machine time is raised to a minute, so the fifth
  // command is still running when the cancel arrives.
  QObject::connect(job.host->Context().get(), &host::Context::commandCompleted, [&](qint32, int) {
    if (++completions == 4) {
      job.host->Context()->Settings().machineTimeMs = 60000;
      // The cancel is queued on the event loop instead of being set inside the signal handler.
      // That way it arrives while command five runs, not during the completion of command four.
      QTimer::singleShot(1, QCoreApplication::instance(),
                         [&job] { Let(job.agent, QStringLiteral("Cancel"), Variant(true)); });
    }
  });
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
  const auto& commands = job.host->Context()->Commands();
  // Five commands are expected: four completed and a fifth aborted by the cancel. On failure, the
  // message lists everything that was posted.
  ASSERT_EQ(commands.size(), 5u) << job.PostedCommands().join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(commands.back().state, host::PostedCommand::State::Aborted);
  // The run ends before the report window can open.
  EXPECT_EQ(script.reportsShown, 0);
}

// Terminate, whether during a command or inside the report window, ends the job silently. No
// completion is sent, no instruction array is handed over, no monitor events occur, and no report
// record is posted.
TEST(MeasurementRun, TerminateDuringTheRunEndsItSilently) {
  struct Case {
    const char* what;
    bool duringReport;
  };
  for (const Case c : {Case{"during a command", false}, Case{"during the report", true}}) {
    SCOPED_TRACE(c.what);
    host::SimulatedHostOptions options;
    options.context.machineTimeMs = 5;
    AgentOnHost job({}, options);
    auto& script = job.windows.Script();
    WalkToTheRun(script, QStringLiteral("CIRCLE"));
    // The report action appends the records and then terminates, so the records never reach the
    // machine.
    script.reports.push_back({report_result::Ok, [](const ObjectRef& agent) {
                                AppendReportRecords()(agent);
                                Call(agent, QStringLiteral("Terminate"));
                              }});
    if (!c.duringReport) {
      // This applies only in the command case. Terminating when command 3 completes stops any
      // further posting, so exactly three commands remain.
      QObject::connect(job.host->Context().get(), &host::Context::commandCompleted, [&job](qint32 id, int) {
        if (id == 3) Call(job.agent, QStringLiteral("Terminate"));
      });
    }
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    ASSERT_TRUE(job.RunToEnd());
    // Unlike Cancel, which sends true, Terminate sends no completion at all.
    EXPECT_FALSE(job.host->Context()->AgentCompletion().has_value());
    EXPECT_TRUE(job.host->Context()->Instructions().empty());
    EXPECT_TRUE(job.host->Context()->MonitorEvents().empty());
    EXPECT_EQ(script.reportsShown, c.duringReport ? 1 : 0);
    if (!c.duringReport) {
      EXPECT_EQ(job.host->Context()->Commands().size(), 3u);
    }
    EXPECT_FALSE(job.PostedCommands().contains(QStringLiteral("SF BC7,0")));
  }
}

// With display values turned off in the installation, ReportCircles is false. The library then
// gets an empty format and no RC command is posted.
TEST(MeasurementRun, WithoutCirclesReportedTheLibraryGetsAnEmptyFormat) {
  host::InstallationOptions install;
  install.displayValues = false;
  AgentOnHost job(install, testing::HostFor(QStringLiteral("RECTANGLE")));
  WalkToTheRun(job.windows.Script(), QStringLiteral("RECTANGLE"));
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  // The flag is read after Initialize but before the run, so it comes from the installation and
  // not from the run.
  EXPECT_EQ(Get(job.agent, QStringLiteral("ReportCircles")), Variant(false));
  ASSERT_TRUE(job.RunToEnd());
  const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();
  EXPECT_EQ(Get(library, QStringLiteral("BPFormat")), Variant(QString()));
  EXPECT_FALSE(job.PostedCommands().join(QLatin1Char('\n')).contains(QLatin1String("RC ")));
}

}  // namespace
}  // namespace corvimo::agent
