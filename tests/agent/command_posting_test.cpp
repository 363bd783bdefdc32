// Posting a command to the host and waiting for its completion, and the
// agent's other messages to its host.
#include "agent/measure.h"

#include "agent_fixture.h"
#include "automation/error.h"
#include "forms/event_loop.h"
#include "support/printers.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvimo::agent {
namespace {

using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;
using host::PostedCommand;
using testing::AgentOnHost;

// An agent initialized on a host whose machine takes `machineTimeMs` per
// command (or completes inside CommandPost), with MainThread held back so the
// test calls the members itself.
struct PostingJob : AgentOnHost {
  // Builds the host options from the two flags. MainThread is switched off before Initialize runs,
  // so the test alone calls the agent's members. The job is initialized with "CIRCLE".
  explicit PostingJob(int machineTimeMs, bool completeInsidePost = false)
      : AgentOnHost({}, Options(machineTimeMs, completeInsidePost)) {
    windows.Script().startMainThread = false;
    initialized = Initialize(QStringLiteral("CIRCLE"));
    // Drops the calls Initialize made, so every CallLog expectation below starts with the test's
    // own CommandPost.
    host->Context()->ClearCallLog();
  }
  // Only the context's machine time and the complete-inside-post switch differ from the default
  // simulated host.
  static host::SimulatedHostOptions Options(int machineTimeMs, bool completeInsidePost) {
    host::SimulatedHostOptions options;
    options.context.machineTimeMs = machineTimeMs;
    options.context.completeInsidePost = completeInsidePost;
    return options;
  }
  // Both arguments are copied into locals because InternalSendCommand takes them by reference. A
  // Missing vError leaves the report flag True, as ReportFlagFollowsVError shows.
  void Send(const Variant& command, const Variant& vError = Variant::Missing()) {
    Variant text = command;
    Variant error = vError;
    Call(agent, QStringLiteral("InternalSendCommand"), {ByRef(text), ByRef(error)});
  }
  // Runs `action` from the event loop once the agent waits.
  static void WhileWaiting(std::function<void()> action) {
    // A zero-delay single shot runs only when an event loop turns. Here that is the agent's wait
    // inside Send, so the action lands while the command is pending.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
  }
  bool initialized = false;
};

TEST(CommandPosting, ACompletionInsideCommandPostEndsTheWaitAtOnce) {
  PostingJob job(0, /*completeInsidePost=*/true);
  ASSERT_TRUE(job.initialized);
  // If the nested-loop epoch is unchanged after Send, no nested event loop ran. That means the
  // completion delivered during CommandPost ended the wait before it began.
  const unsigned epoch = forms::detail::NestedLoopEpoch();
  job.Send(Variant(QStringLiteral("PR")));
  EXPECT_EQ(forms::detail::NestedLoopEpoch(), epoch) << "the agent waited for events after the completion";
  EXPECT_FALSE(job.measure->CommandPending());
  ASSERT_EQ(job.host->Context()->Commands().size(), 1u);
  EXPECT_EQ(job.host->Context()->Commands()[0].state, PostedCommand::State::Completed);
  EXPECT_EQ(job.measure->CommandId(), job.host->Context()->Commands()[0].id);
}

TEST(CommandPosting, TheWaitEndsWithTheHostsCompletion) {
  // With 5 ms per command the completion arrives through the event loop. The log holds exactly the
  // post, with both flags True, then the agent's CommandComplete with id 1, the host's first
  // command.
  PostingJob job(5);
  ASSERT_TRUE(job.initialized);
  job.Send(Variant(QStringLiteral("PR")));
  ASSERT_EQ(job.host->Context()->Commands().size(), 1u);
  EXPECT_EQ(job.host->Context()->Commands()[0].state, PostedCommand::State::Completed);
  EXPECT_EQ(job.CallLog(), QStringList({"CommandPost(\"PR\", True, True)", "agent.CommandComplete(1)"}));
}

TEST(CommandPosting, ReportFlagFollowsVError) {
  struct Case {
    Variant vError;
    bool report;
  };
  // The last case is the text "False", which turns the report flag off just as a Boolean False
  // does.
  const Case cases[] = {{Variant::Missing(), true}, {Variant(false), false}, {Variant(true), true},
                        {Variant(QStringLiteral("False")), false}};
  // All four sends go to one job with zero machine time, so commands[i] belongs to cases[i].
  // Notify stays True whatever vError is.
  PostingJob job(0);
  ASSERT_TRUE(job.initialized);
  for (const Case& c : cases) job.Send(Variant(QStringLiteral("PR")), c.vError);
  const auto& commands = job.host->Context()->Commands();
  ASSERT_EQ(commands.size(), std::size(cases));
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_TRUE(commands[i].notify);
    EXPECT_EQ(commands[i].report, cases[i].report) << i;
  }
}

TEST(CommandPosting, ANavigationFlagDuringTheWaitAbortsWithTheHostsId) {
  for (const char* flag : {"Cancel", "Back", "Advance"}) {
    SCOPED_TRACE(flag);
    // A minute of machine time keeps the host's own completion from ending the wait. Only the flag
    // set from the timer can end it, and each flag gets a fresh job.
    PostingJob job(60000);  // the machine would take a minute
    ASSERT_TRUE(job.initialized);
    const QString name = QString::fromLatin1(flag);
    PostingJob::WhileWaiting([&job, name] { Let(job.agent, name, Variant(true)); });
    job.Send(Variant(QStringLiteral("PR")));
    const auto& commands = job.host->Context()->Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].state, PostedCommand::State::Aborted);
    EXPECT_EQ(job.measure->CommandId(), commands[0].id);
    EXPECT_TRUE(job.CallLog().contains(QStringLiteral("CommandAbort(%1)").arg(commands[0].id)))
        << job.CallLog().join(QLatin1Char('\n')).toStdString();
    // The flag that ended the wait stays set for the caller to see.
    EXPECT_EQ(Get(job.agent, name), Variant(true));
    EXPECT_FALSE(job.measure->CommandPending());
  }
}

// The identifier is not examined, whatever its type: another command's, a
// Null, a text, one beyond 32 bits, none at all.
TEST(CommandPosting, AnyCompletionEndsTheWait) {
  const std::pair<const char*, Variant> ids[] = {{"another id", Variant(std::int32_t{987})},
                                                 {"Null", Variant::Null()},
                                                 {"text", Variant(QStringLiteral("done"))},
                                                 {"beyond 32 bits", Variant(1e12)},
                                                 {"none", Variant::Missing()}};
  for (const auto& [what, id] : ids) {
    SCOPED_TRACE(what);
    PostingJob job(60000);
    ASSERT_TRUE(job.initialized);
    bool raised = false;
    // The init-capture copies the structured binding into the lambda, which then passes the copy
    // by reference as the completion's identifier.
    PostingJob::WhileWaiting([&job, &raised, id = id] {
      Variant other = id;
      try {
        Call(job.agent, QStringLiteral("CommandComplete"), {ByRef(other)});
      } catch (const automation::AutomationError&) {
        // If CommandComplete raised, the wait would otherwise last the full minute, so Cancel is
        // set to end it.
        raised = true;
        // The machine would take a minute: end the wait another way.
        Let(job.agent, QStringLiteral("Cancel"), Variant(true));
      }
    });
    job.Send(Variant(QStringLiteral("PR")));
    EXPECT_FALSE(raised);
    EXPECT_FALSE(job.measure->CommandPending());
    // The host's command is still Queued and no CommandAbort was logged. The foreign completion
    // ended the agent's wait without touching the host's command.
    EXPECT_EQ(job.host->Context()->Commands()[0].state, PostedCommand::State::Queued);
    EXPECT_FALSE(job.CallLog().join(QLatin1Char('\n')).contains(QLatin1String("CommandAbort")));
  }
}

TEST(CommandPosting, TerminateDuringTheWaitEndsItAndSilencesTheAgent) {
  PostingJob job(60000);
  ASSERT_TRUE(job.initialized);
  // The log then shows only the post: ending the wait by Terminate sends no CommandAbort.
  PostingJob::WhileWaiting([&job] { Call(job.agent, QStringLiteral("Terminate")); });
  job.Send(Variant(QStringLiteral("PR")));
  EXPECT_EQ(job.CallLog(), QStringList({"CommandPost(\"PR\", True, True)"}));

  // Nothing reaches the host any more.
  job.host->Context()->ClearCallLog();
  job.Send(Variant(QStringLiteral("PR")));
  // After Terminate, every wrapper below is silent: the call log stays empty.
  job.measure->ReportCompletion(false);
  job.measure->PostInstructions(Variant(automation::MakeArray({Variant(QStringLiteral("3"))})));
  job.measure->AbortCommand(1);
  bool notify = true;
  // A terminated agent answers PostCommand with 0 instead of a host id.
  EXPECT_EQ(job.measure->PostCommand(Variant(QStringLiteral("PR")), notify), 0);
  job.measure->PostPriorityCommand(Variant(QStringLiteral("PR")));
  EXPECT_TRUE(job.CallLog().isEmpty()) << job.CallLog().join(QLatin1Char('\n')).toStdString();
  // The host still holds only the command posted before Terminate.
  EXPECT_EQ(job.host->Context()->Commands().size(), 1u);
}

TEST(CommandPosting, WrappersCallTheHost) {
  PostingJob job(60000);
  ASSERT_TRUE(job.initialized);
  bool notify = false;
  // A notify of False shows up in the log as the second argument of CommandPost. The returned id
  // is the host's and is positive.
  const std::int32_t id = job.measure->PostCommand(Variant(QStringLiteral("PR")), notify);
  EXPECT_GT(id, 0);
  job.measure->AbortCommand(id);
  job.measure->PostPriorityCommand(Variant(QStringLiteral("PR")));
  job.measure->PostInstructions(Variant(automation::MakeArray({Variant(QStringLiteral("3"))})));
  job.measure->ReportCompletion(true);
  const QStringList log = job.CallLog();
  // The first three calls are checked by position. AgentComplete(True) is looked for anywhere in
  // the log, which must hold at least five entries.
  ASSERT_GE(log.size(), 5);
  EXPECT_EQ(log[0], QStringLiteral("CommandPost(\"PR\", False, True)"));
  EXPECT_EQ(log[1], QStringLiteral("CommandAbort(%1)").arg(id));
  EXPECT_EQ(log[2], QStringLiteral("CommandPostPriority(\"PR\")"));
  EXPECT_TRUE(log.contains(QStringLiteral("AgentComplete(True)"))) << log.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(job.host->Context()->Instructions().size(), 1u);
  // ReportCompletion(true) is also recorded as the host's agent completion, and PostInstructions
  // as one instruction set.
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
}

TEST(CommandPosting, AHostThatRefusesThePostRaisesToTheCaller) {
  PostingJob job(0);
  ASSERT_TRUE(job.initialized);
  // With no executor the host refuses the post. The AutomationError goes through Send to the test,
  // and the pending flag is cleared all the same.
  job.host->Context()->SetExecutor(nullptr);
  try {
    job.Send(Variant(QStringLiteral("PR")));
    ADD_FAILURE() << "a refused post did not raise";
  } catch (const automation::AutomationError&) {
  }
  EXPECT_FALSE(job.measure->CommandPending());
}

}  // namespace
}  // namespace corvimo::agent
