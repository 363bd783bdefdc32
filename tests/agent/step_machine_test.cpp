// The step machine behind MainThread, with a scripted wizard that presses
// Next, Back and Cancel by member name, on the simulated host.
#include "agent/measure.h"

#include "agent_fixture.h"
#include "automation/class_registry.h"
#include "automation/error.h"
#include "forms/event_loop.h"
#include "forms/screen.h"
#include "host/context_server.h"
#include "host/core_data_store.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "support/printers.h"
#include "support/scoped_class.h"
#include "text/frm_message_box.h"
#include "text/string_res.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvimo::agent {
namespace {

using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::Variant;
using testing::Action;
using testing::AgentOnHost;
using testing::Back;
using testing::CancelJob;
using testing::Next;
using testing::SetThenNext;
using testing::TerminateAgent;

using Steps = std::vector<std::int16_t>;

// A dynamic_cast to a reference throws std::bad_cast if the agent is not a Measure. A wrong agent
// therefore fails the test instead of being used.
Measure& AsMeasure(const ObjectRef& agent) { return dynamic_cast<Measure&>(*agent); }

// Keeps the agent's page history as it is when the action runs, then acts.
Action Remember(Steps* history, Action then) {
  // The history is copied before the wrapped action runs, so it shows the steps as they stood when
  // this page was shown.
  return [history, then](const ObjectRef& agent) {
    *history = AsMeasure(agent).StepHistory();
    then(agent);
  };
}

// SetThenNext enters the pattern's defaults and then presses Next, which is what the first page of
// each pattern needs.
Action EnterCircle() { return SetThenNext(testing::EnterDefaultBoltCircle); }
Action EnterRectangle() { return SetThenNext(testing::EnterDefaultRectangle); }

// Pressing Next on each of the five pages walks the circle through steps 1 to 5 and the rectangle
// through 1, 2, 7, 8, 9. Only the circle opens the report window, and both jobs finish.
TEST(StepMachine, NextOnEveryPageWalksThePatternsSteps) {
  struct Case {
    const char* command;
    Action enter;
    Steps pages;
    bool reportShown;
  };
  const Case cases[] = {
      {"CIRCLE", EnterCircle(), {1, 2, 3, 4, 5}, true},
      {"RECTANGLE", EnterRectangle(), {1, 2, 7, 8, 9}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AgentOnHost job({}, testing::HostFor(QString::fromLatin1(c.command)));
    auto& script = job.windows.Script();
    // There is one action per page. A sixth page would find the script empty, and scriptRanOut
    // would report it.
    script.pageActions = {c.enter, Next(), Next(), Next(), Next()};
    // The report gets OK with no action. The rectangle never reaches it.
    script.reports.push_back({report_result::Ok, {}});
    ASSERT_TRUE(job.Initialize(QString::fromLatin1(c.command)));
    EXPECT_TRUE(job.RunToEnd());
    EXPECT_EQ(script.pagesShown, c.pages);
    EXPECT_EQ(script.reportsShown, c.reportShown ? 1 : 0);
    // After a finished walk, the history holds every step shown, in order.
    EXPECT_EQ(job.measure->StepHistory(), c.pages);
    EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(false));
    EXPECT_FALSE(script.scriptRanOut);
    for (const auto& command : job.host->Context()->Commands()) {
      // A status of 0 on every posted command means none of them failed.
      EXPECT_EQ(command.status, 0) << command.text.toStdString();
    }
    // The probe query on the last page comes before the measuring commands.
    ASSERT_FALSE(job.PostedCommands().isEmpty());
    EXPECT_EQ(job.PostedCommands().first(), QStringLiteral("PR"));
  }
}

TEST(StepMachine, BackShowsThePreviousPageAndShortensTheHistory) {
  struct Case {
    const char* command;
    std::vector<Action> forward;  // actions that lead to the page where Back is pressed
    Steps pagesAfterBack;
    Steps historyOnReturn;
  };
  // Back shows the previous step and drops the last step from the history. For example, after
  // steps 1, 2, 3, Back leads to step 2 with history 1, 2.
  const Case cases[] = {
      {"CIRCLE", {Next(), Next()}, {1, 2, 3, 2}, {1, 2}},
      {"RECTANGLE", {Next(), Next(), Next(), Next()}, {1, 2, 7, 8, 9, 8}, {1, 2, 7, 8}},
      {"CIRCLE", {Next(), Next(), Next(), Next()}, {1, 2, 3, 4, 5, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AgentOnHost job;
    auto& script = job.windows.Script();
    Steps history;
    for (const Action& a : c.forward) script.pageActions.push_back(a);
    script.pageActions.push_back(Back());
    // The page reached by Back records the history and then cancels.
    script.pageActions.push_back(Remember(&history, CancelJob()));
    ASSERT_TRUE(job.Initialize(QString::fromLatin1(c.command)));
    ASSERT_TRUE(job.RunToEnd());
    EXPECT_EQ(script.pagesShown, c.pagesAfterBack);
    EXPECT_EQ(history, c.historyOnReturn);
  }
}

// Back on step 1 just shows step 1 again. When Back and Advance are both set on step 2, the agent
// moves on to step 3.
TEST(StepMachine, BackOnTheFirstPageIsIgnoredAndAdvanceWinsOverBack) {
  AgentOnHost job;
  auto& script = job.windows.Script();
  script.pageActions = {Back(), Next(),
                        [](const ObjectRef& agent) {
                          Let(agent, QStringLiteral("Back"), Variant(true));
                          Let(agent, QStringLiteral("Advance"), Variant(true));
                        },
                        CancelJob()};
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());
  EXPECT_EQ(script.pagesShown, (Steps{1, 1, 2, 3}));
}

// OkToBack is read on a rectangle's steps 1, 2 and 7. It is false only on step 1.
TEST(StepMachine, OkToBackIsFalseOnlyOnTheFirstPage) {
  AgentOnHost job;
  auto& script = job.windows.Script();
  std::vector<bool> okToBack;
  auto record = [&okToBack](Action then) {
    return [&okToBack, then](const ObjectRef& agent) {
      okToBack.push_back(Get(agent, QStringLiteral("OkToBack")).ToBool());
      then(agent);
    };
  };
  script.pageActions = {record(Next()), record(Next()), record(CancelJob())};
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  ASSERT_TRUE(job.RunToEnd());
  EXPECT_EQ(okToBack, (std::vector<bool>{false, true, true}));
}

// Cancel or Terminate on any page ends the job at once, without a message
// and without a command: Cancel tells the host the job was cancelled,
// Terminate tells it nothing and the wizard goes with it.
TEST(StepMachine, CancelOrTerminateOnAnyPageEndsTheJobWithoutAMessage) {
  // Each ending is tried on pages 1 to 5 of both patterns, twenty jobs in all.
  struct Ending {
    const char* what;
    Action action;
    std::optional<bool> completion;  // what the host hears
  };
  const Ending endings[] = {{"Cancel", CancelJob(), true}, {"Terminate", TerminateAgent(), std::nullopt}};
  for (const Ending& e : endings) {
    for (const char* command : {"CIRCLE", "RECTANGLE"}) {
      for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(QStringLiteral("%1, %2, page %3").arg(QLatin1String(e.what), QLatin1String(command)).arg(page + 1)
                         .toStdString());
        AgentOnHost job;
        auto& script = job.windows.Script();
        // After page Next presses, the job is on page page + 1, where the ending runs.
        for (int i = 0; i < page; ++i) script.pageActions.push_back(Next());
        script.pageActions.push_back(e.action);
        test::ModalAnswers noMessages;  // a message box would find no answer and fail the test
        ASSERT_TRUE(job.Initialize(QString::fromLatin1(command)));
        ASSERT_TRUE(job.RunToEnd());
        EXPECT_EQ(static_cast<int>(script.pagesShown.size()), page + 1);
        EXPECT_EQ(job.host->Context()->AgentCompletion(), e.completion);
        // There are no monitor events and no commands. Not even the probe query is posted, because
        // the ending comes before the last page's Next.
        EXPECT_TRUE(job.host->Context()->MonitorEvents().empty());
        EXPECT_TRUE(job.PostedCommands().isEmpty()) << job.PostedCommands().join(", ").toStdString();
        EXPECT_EQ(noMessages.Captions().size(), 0);
        if (!e.completion.has_value()) {
          // Terminate also closes the wizard, so no wizard is left alive.
          EXPECT_EQ(script.wizardsAlive, 0);
        }
      }
    }
  }
}

// The host's plane values 2, 3 and 4 give XY, YZ and ZX; 7 and 0 fall back to XY.
TEST(StepMachine, PlaneOfTheHostsCurrentFeature) {
  const std::pair<std::int16_t, const char*> cases[] = {{2, "XY"}, {3, "YZ"}, {4, "ZX"}, {7, "XY"}, {0, "XY"}};
  for (const auto& [s1, plane] : cases) {
    SCOPED_TRACE(s1);
    AgentOnHost job;
    // The block is changed before Initialize, which is where the agent reads the host's current
    // feature.
    job.host->Store()->Modify([s1 = s1](host::CoreDataBlock& block) { block.plane = s1; });
    QString seen;
    job.windows.Script().pageActions = {[&seen](const ObjectRef& agent) {
      seen = Get(agent, QStringLiteral("ActivePlane")).ToString();
      // Once the plane is read, Terminate ends the job silently.
      automation::Call(agent, QStringLiteral("Terminate"));
    }};
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    ASSERT_TRUE(job.RunToEnd());
    EXPECT_EQ(seen, QString::fromLatin1(plane));
  }
}

// A feature is written into the host's table, and the test checks what the agent and its Kestor
// library see on page 1.
TEST(StepMachine, HostsCurrentFeatureReachesAgentAndLibrary) {
  AgentOnHost job;
  job.host->Store()->Modify([](host::CoreDataBlock& block) {
    auto& s = block.table.values;
    s[0][1] = 40;  // pattern radius
    s[5][1] = 8;   // hole diameter
    s[2][1] = 1;
    s[3][1] = 2;
    s[4][1] = 3;
    s[2][2] = 0.1;
    s[2][3] = -0.2;
    s[9][2] = 0.3;
    s[9][3] = -9;  // one-sided: the minus of position is not taken
    s[13][2] = 0.4;
    block.altitudeMm = 33;
    // This value comes back as the library's LinearResolution.
    block.s6a[1] = 3;
  });
  struct Seen {
    double diameter2 = 0, diameter = 0, x = 0, y = 0, z = 0, altitude = 0;
    double xPlus = 0, xMinus = 0, pPlus = 0, pMinus = 0, fPlus = 0;
    int resolution = 0;
  } seen;
  job.windows.Script().pageActions = {[&seen](const ObjectRef& agent) {
    seen.diameter2 = Get(agent, QStringLiteral("Diameter2")).ToDouble();
    seen.diameter = Get(agent, QStringLiteral("Diameter")).ToDouble();
    seen.x = Get(agent, QStringLiteral("X")).ToDouble();
    seen.y = Get(agent, QStringLiteral("Y")).ToDouble();
    seen.z = Get(agent, QStringLiteral("Z")).ToDouble();
    const ObjectRef library = Get(agent, QStringLiteral("Kestor")).ToObject();
    seen.altitude = Get(library, QStringLiteral("Altitude")).ToDouble();
    seen.resolution = Get(library, QStringLiteral("LinearResolution")).ToInteger();
    Variant plus, minus;
    // The tolerances come back through the two by-reference arguments. The same two Variants are
    // reused for each axis.
    automation::Call(library, QStringLiteral("GetBPTolerances"),
                     {Variant(QStringLiteral("X")), automation::ByRef(plus), automation::ByRef(minus)});
    seen.xPlus = plus.ToDouble();
    seen.xMinus = minus.ToDouble();
    automation::Call(library, QStringLiteral("GetBPTolerances"),
                     {Variant(QStringLiteral("P")), automation::ByRef(plus), automation::ByRef(minus)});
    seen.pPlus = plus.ToDouble();
    seen.pMinus = minus.ToDouble();
    automation::Call(library, QStringLiteral("GetBPTolerances"),
                     {Variant(QStringLiteral("F")), automation::ByRef(plus), automation::ByRef(minus)});
    seen.fPlus = plus.ToDouble();
    automation::Call(agent, QStringLiteral("Terminate"));
  }};
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  ASSERT_TRUE(job.RunToEnd());
  // The table holds a radius of 40, and Diameter2 is twice that, 80.
  EXPECT_DOUBLE_EQ(seen.diameter2, 80);
  EXPECT_DOUBLE_EQ(seen.diameter, 8);
  EXPECT_DOUBLE_EQ(seen.x, 1);
  EXPECT_DOUBLE_EQ(seen.y, 2);
  EXPECT_DOUBLE_EQ(seen.z, 3);
  EXPECT_DOUBLE_EQ(seen.altitude, 33);
  EXPECT_EQ(seen.resolution, 3);
  EXPECT_DOUBLE_EQ(seen.xPlus, 0.1);
  EXPECT_DOUBLE_EQ(seen.xMinus, -0.2);
  EXPECT_DOUBLE_EQ(seen.pPlus, 0.3);
  // The -9 in s[9][3] is dropped, so P's minus tolerance reads 0.
  EXPECT_DOUBLE_EQ(seen.pMinus, 0);
  EXPECT_DOUBLE_EQ(seen.fPlus, 0.4);
}

// The clearance check on Next of the tolerance page: probe 2 mm, clearance
// 2 mm, so a hole must be wider than 6 mm for the probe to clear its wall.
// An inch host gives the probe in inches and the clearance in millimetres.
TEST(StepMachine, ClearanceCheck) {
  struct Case {
    const char* what;
    bool inches;  // the host works in inches: every length entered in inches
    std::int16_t mode;
    std::int16_t compensation;  // 0 internal, 1 external
    double diameter;            // millimetres
    bool held;                  // message 119050, the operator stays on the page
    bool runFails;              // a boss measured on the plate's holes: a touch fails
  };
  // A 6.0 mm hole fails because it must be wider than 6 mm, and 6.5 mm passes. Manual mode and
  // external compensation skip the check. The inch host holds at 5.99 mm and passes at 6.5 mm,
  // with both lengths converted to inches.
  const Case cases[] = {
      {"automatic, internal, too narrow", false, 1, 0, 6.0, true, false},
      {"automatic, internal, wide enough", false, 1, 0, 6.5, false, false},
      {"manual, internal, too narrow", false, 0, 0, 6.0, false, false},
      {"automatic, external, too narrow", false, 1, 1, 6.0, false, true},
      {"inch host, automatic, internal, too narrow", true, 1, 0, 5.99, true, false},
      {"inch host, automatic, internal, wide enough", true, 1, 0, 6.5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AgentOnHost job;
    job.host->Store()->Modify([&c](host::CoreDataBlock& block) { block.inches = c.inches ? 1 : 0; });
    auto& script = job.windows.Script();
    script.pageActions = {SetThenNext([&c](const ObjectRef& agent) {
                            testing::EnterDefaultBoltCircle(agent);
                            // There are 25.4 mm to the inch. On a metric host, dividing by 1
                            // leaves every length as it is.
                            const double unit = c.inches ? 25.4 : 1.0;
                            if (c.inches) {
                              // The bolt circle defaults are in millimetres, so on an inch host
                              // each length is converted before Next.
                              for (const char* length : {"Diameter2", "X", "Y", "Z"}) {
                                const QString name = QString::fromLatin1(length);
                                Let(agent, name, Variant(Get(agent, name).ToDouble() / unit));
                              }
                            }
                            Let(agent, QStringLiteral("Mode"), Variant(c.mode));
                            Variant comp(c.compensation);
                            // SetProbeCompType takes its argument by reference, so a Variant is
                            // built for it.
                            automation::Call(agent, QStringLiteral("SetProbeCompType"), {automation::ByRef(comp)});
                            Let(agent, QStringLiteral("Diameter"), Variant(c.diameter / unit));
                          }),
                          Next(), Next(), Next(), Next()};
    // For jobs that pass the check, Cancel in the report window ends the job once the run is done.
    script.reports.push_back({report_result::Cancel, {}});
    test::ModalAnswers answers;
    test::MessageSeen seen;
    std::int16_t stepAfterMessage = 0;
    if (c.held) {
      // The first message is the clearance message. Its text and caption are kept, and button 1
      // closes it.
      answers.Then([&seen, &stepAfterMessage, &job](forms::Form& form) {
        auto* box = dynamic_cast<text::FrmMessageBox*>(&form);
        ASSERT_NE(box, nullptr);
        seen.text = box->MessageLabel()->Caption();
        seen.title = box->Caption();
        test::Click(box->Button(1));
        // The agent waits on the same page again; the operator gives up.
        QTimer::singleShot(0, QCoreApplication::instance(), [&stepAfterMessage, &job] {
          stepAfterMessage = job.measure->CurrentStep();
          Let(job.agent, QStringLiteral("Cancel"), Variant(true));
        });
      });
    }
    QString failedRun;
    if (c.runFails) {
      // Yes ends that job.
      answers.Then([&failedRun](forms::Form& form) {
        auto* box = dynamic_cast<text::FrmMessageBox*>(&form);
        ASSERT_NE(box, nullptr);
        failedRun = box->MessageLabel()->Caption();
        test::Click(box->Button(1));
      });
    }
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    ASSERT_TRUE(job.RunToEnd());
    // The probe query is posted in every case, held ones included, so it comes before the
    // clearance check.
    EXPECT_EQ(job.PostedCommands().value(0), QStringLiteral("PR"));
    const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();
    if (c.held) {
      EXPECT_EQ(seen.text, text::GetResString(119050));
      // The job is still on step 5 after the message, because the check keeps the operator on that
      // page.
      EXPECT_EQ(stepAfterMessage, 5);
      EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
      EXPECT_EQ(seen.title, QStringLiteral("Scripted wizard"));
      EXPECT_EQ(script.pagesShown, (Steps{1, 2, 3, 4, 5}));
      // A held job posts nothing but PR.
      EXPECT_EQ(job.PostedCommands(), QStringList{QStringLiteral("PR")});
      EXPECT_TRUE(script.wizardCalls.contains(QStringLiteral("Pointer")));
    } else {
      // On to the run, which disables the wizard's buttons first.
      EXPECT_TRUE(script.wizardCalls.contains(QStringLiteral("DisableAll(true)")));
      EXPECT_GT(job.PostedCommands().size(), 1);
      EXPECT_EQ(script.reportsShown, c.runFails ? 0 : 1);
      // The message is resource 119049 filled with 5, and it appears only in the boss case.
      EXPECT_EQ(failedRun, c.runFails ? text::FormatResString(119049, Variant(std::int32_t{5})) : QString());
    }
  }
}

// An error raised while step 1, 3 or 5 loads is shown as message 119047, with the error's number
// and text and the failing step. The host hears true.
TEST(StepMachine, AnErrorWhileAPageLoadsShowsTheStepAndFailsTheJob) {
  for (const std::int16_t failingStep : {std::int16_t{1}, std::int16_t{3}, std::int16_t{5}}) {
    SCOPED_TRACE(failingStep);
    AgentOnHost job;
    auto& script = job.windows.Script();
    script.pageActions = {EnterCircle(), Next(), Next(), Next(), Next()};
    script.onPageLoad = [failingStep](std::int16_t step) {
      // Error 91 is raised with its source and description. The message shows it as 91: "No
      // library".
      if (step == failingStep) automation::Raise(91, QStringLiteral("FormBoltHole"), QStringLiteral("No library"));
    };
    test::ModalAnswers answers;
    test::MessageSeen seen;
    answers.Then(test::ClickMessageButton(1, &seen));
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    ASSERT_TRUE(job.RunToEnd());
    EXPECT_EQ(seen.text, text::FormatResString(119047, Variant(QStringLiteral("91: \"No library\"")),
                                               Variant(QString::number(failingStep))));
    EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
  }
}

// The host hears that the job failed even when the operator can't be told.
// Here the message box can't be laid out: on a screen of a size without
// fixed sizes the box asks the host's context server, and the server can't
// be created.
TEST(StepMachine, AFailedJobIsReportedAlsoWhenItsMessageCannotBeShown) {
  AgentOnHost job;
  job.windows.Script().pageActions = {Next()};
  job.windows.Script().onPageLoad = [](std::int16_t) {
    automation::Raise(91, QStringLiteral("FormBoltHole"), QStringLiteral("No library"));
  };
  // This screen size has no fixed layout, so the message box must ask the context server.
  forms::Screen::SetForTesting(1280, 1024, 15);
  // The server's prog ID is registered with a factory that returns a null object. Creating the
  // server therefore fails for as long as noServer lives.
  const test::ScopedClass noServer(QString::fromLatin1(host::kContextServerProgId),
                                   [] { return automation::ObjectRef(); });
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  // The result is kept so the screen can be reset before the ASSERT. Otherwise the ASSERT would
  // return early and leave the test screen in place for later tests.
  const bool ended = job.RunToEnd();
  forms::Screen::ResetForTesting();
  ASSERT_TRUE(ended);
  // The host still hears true, even though no message could be shown.
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
}

}  // namespace
}  // namespace corvimo::agent
