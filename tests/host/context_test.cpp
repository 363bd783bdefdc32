// The host context as an agent meets it: by member name, with commands that
// complete later from the event loop.
#include "host/context.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <stdexcept>

#include "automation/class_registry.h"
#include "automation/error.h"
#include "host/core_data_store.h"
#include "support/scoped_class.h"

namespace corvimo::host {
namespace {

using automation::ByRef;
using automation::Call;
using automation::CreateObject;
using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::SafeArray;
using automation::Variant;
using automation::VarType;

// A machine that remembers what it ran and answers scripted statuses.
class ScriptedMachine : public CommandExecutor {
 public:
  // Records the command before acting, so commands that fault still show as executed. BREAK throws
  // a standard exception and JAM throws a plain int. Any other command returns its scripted
  // status, or 0 if none is scripted.
  int Execute(const QString& command) override {
    executed << command;
    if (command == QLatin1String("BREAK")) throw std::runtime_error("servo fault");
    if (command == QLatin1String("JAM")) throw 42;  // not even an exception class
    return statusOf.value(command, 0);
  }
  QStringList executed;
  QHash<QString, int> statusOf;
};

// The part of an agent the context calls back, recording each completion and
// whether the caller was still inside CommandPost.
class RecordingAgent : public automation::DispatchObject<RecordingAgent> {
 public:
  // The table is built once, on first use, and shared by every instance.
  static const automation::MemberTable<RecordingAgent>& Members() {
    static const automation::MemberTable<RecordingAgent> table = [] {
      automation::MemberTable<RecordingAgent> t;
      // Reached only through the member table, because the context calls its agent by name. The
      // first argument is the command's id.
      t.Method("CommandComplete", [](RecordingAgent& a, automation::Args& args) {
        a.completed.push_back(args.at(0).ToLong());
        a.completedInsidePost.push_back(a.posting);
        return Variant();
      });
      return t;
    }();
    return table;
  }
  std::vector<long> completed;
  std::vector<bool> completedInsidePost;
  bool posting = false;
};

class ContextTest : public ::testing::Test {
 protected:
  // Each test starts from default settings. Tests that need other settings call Make again, which
  // replaces the machine, context and agent together.
  void SetUp() override { Make({}); }

  void Make(ContextSettings settings) {
    machine = std::make_shared<ScriptedMachine>();
    context = Context::Create(std::move(settings), machine);
    agent = std::make_shared<RecordingAgent>();
    context->SetAgent(agent);
  }

  // Posts as the agent does: by name, with notify and report flags.
  long Post(const QString& command, bool notify = true, bool report = true) {
    // The flag is raised only for the length of the call, so a completion seen while it is set
    // arrived inside CommandPost.
    agent->posting = true;
    // Goes through the named-member path as an agent would. Notify and report travel as bool
    // variants, and the result is the new command's id.
    const long id = Call(context, QStringLiteral("CommandPost"), {Variant(command), notify, report}).ToLong();
    agent->posting = false;
    return id;
  }

  std::shared_ptr<ScriptedMachine> machine;
  std::shared_ptr<Context> context;
  std::shared_ptr<RecordingAgent> agent;
};

TEST_F(ContextTest, PostedCommandCompletesLaterFromTheEventLoop) {
  const long first = Post(QStringLiteral("PR"));
  const long second = Post(QStringLiteral("MV 0,0,10"), true, false);
  // Ids start at 1 and go up by one per post.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(agent->completed.empty()) << "completion must not arrive inside CommandPost";
  EXPECT_TRUE(machine->executed.isEmpty());

  // Nothing runs until the event loop turns, which WaitUntilIdle does here.
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(machine->executed, (QStringList{QStringLiteral("PR"), QStringLiteral("MV 0,0,10")}));
  EXPECT_EQ(agent->completed, (std::vector<long>{1, 2}));
  EXPECT_EQ(agent->completedInsidePost, (std::vector<bool>{false, false}));
  // The call log keeps both directions in order: posts with their flags written as True and False,
  // and callbacks prefixed with agent.
  EXPECT_EQ(context->CallLogText(), (QStringList{
                                        QStringLiteral("CommandPost(\"PR\", True, True)"),
                                        QStringLiteral("CommandPost(\"MV 0,0,10\", True, False)"),
                                        QStringLiteral("agent.CommandComplete(1)"),
                                        QStringLiteral("agent.CommandComplete(2)"),
                                    }));
}

TEST_F(ContextTest, MachineTimeKeepsCommandsInOrderOneAtATime) {
  ContextSettings settings;
  settings.machineTimeMs = 20;
  Make(settings);
  // The signal carries the command's id as its first argument, and the ids are checked below to
  // come as 1, 2, 3.
  QSignalSpy completions(context.get(), &Context::commandCompleted);
  QElapsedTimer sincePosted;
  sincePosted.start();
  Post(QStringLiteral("A"));
  Post(QStringLiteral("B"));
  Post(QStringLiteral("C"));
  // Nothing is done before the machine time has passed. A loaded machine
  // may take longer than that to get here: then the check proves nothing
  // and is left out rather than failing.
  QCoreApplication::processEvents();
  if (sincePosted.elapsed() < settings.machineTimeMs) {
    EXPECT_TRUE(machine->executed.isEmpty());
  }
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(machine->executed, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  ASSERT_EQ(completions.count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(completions.at(i).at(0).toInt(), i + 1);
}

TEST_F(ContextTest, AbortDropsTheCommandWithoutCompletion) {
  ContextSettings settings;
  settings.machineTimeMs = 30;
  Make(settings);
  // With 30 ms of machine time the first command is still queued. Aborting it keeps it from ever
  // reaching the machine or being completed.
  const long running = Post(QStringLiteral("MEASURE 1"));
  const long waiting = Post(QStringLiteral("MEASURE 2"));
  Variant id(static_cast<std::int32_t>(running));
  Call(context, QStringLiteral("CommandAbort"), {ByRef(id)});
  EXPECT_EQ(id.ToLong(), running) << "the identifier comes back unchanged";
  ASSERT_TRUE(context->WaitUntilIdle(5000));

  EXPECT_EQ(machine->executed, QStringList{QStringLiteral("MEASURE 2")});
  EXPECT_EQ(agent->completed, std::vector<long>{waiting});
  // The context keeps the dropped command, marked Aborted, and it can still be looked up by id.
  EXPECT_EQ(context->Command(static_cast<std::int32_t>(running))->state, PostedCommand::State::Aborted);

  // Aborting what has already completed, or was never posted, changes nothing.
  context->CommandAbort(static_cast<std::int32_t>(waiting));
  context->CommandAbort(99);
  EXPECT_EQ(context->Command(static_cast<std::int32_t>(waiting))->state, PostedCommand::State::Completed);
}

TEST_F(ContextTest, ImmediateCompletionArrivesBeforeCommandPostReturns) {
  ContextSettings settings;
  settings.completeInsidePost = true;
  Make(settings);
  const long id = Post(QStringLiteral("PR"));
  // With completeInsidePost, the machine runs and the agent hears of the result during the call,
  // leaving nothing queued.
  ASSERT_EQ(agent->completed, std::vector<long>{id});
  EXPECT_EQ(agent->completedInsidePost, std::vector<bool>{true});
  EXPECT_EQ(context->QueuedCount(), 0);
}

TEST_F(ContextTest, NotifyAndReportFlagsDecideWhoHearsOfTheCommand) {
  // Two commands get nonzero statuses, and every other command returns 0.
  machine->statusOf.insert(QStringLiteral("BAD REPORTED"), 3);
  machine->statusOf.insert(QStringLiteral("BAD QUIET"), 4);
  Post(QStringLiteral("SILENT"), false, true);
  const long reported = Post(QStringLiteral("BAD REPORTED"), true, true);
  const long quiet = Post(QStringLiteral("BAD QUIET"), true, false);
  ASSERT_TRUE(context->WaitUntilIdle(5000));

  // SILENT was posted without notify, so the agent hears only of the other two.
  EXPECT_EQ(agent->completed, (std::vector<long>{reported, quiet}));
  EXPECT_EQ(context->Command(static_cast<std::int32_t>(reported))->status, 3);
  EXPECT_EQ(context->Command(static_cast<std::int32_t>(quiet))->status, 4);
  // Only the command with both a nonzero status and report set produces a host message. BAD
  // QUIET's status is kept on the command but not announced.
  ASSERT_EQ(context->HostMessages().size(), 1);
  EXPECT_TRUE(context->HostMessages().at(0).contains(QLatin1String("BAD REPORTED")));
}

TEST_F(ContextTest, MachineFaultStillCompletesTheCommandAndFailsItsStatus) {
  // The host's core data, where the agent reads the status of each command.
  const std::shared_ptr<CoreDataStore> store = CoreDataStore::Create();
  ContextSettings settings;
  // The store's process and handle let the context find the store and write each command's status
  // where an agent reads it.
  settings.commonDataProcess = Variant::FromLong(static_cast<std::int32_t>(store->Process()));
  settings.commonDataHandle = Variant(store->Handle());
  Make(settings);

  Post(QStringLiteral("GOOD"));
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  store->SetStatus(0);  // what the last good command left
  const long id = Post(QStringLiteral("BREAK"));
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(agent->completed.back(), id);
  // The exception from Execute is caught. The command still completes, its status is set to
  // kMachineFaultStatus, and the exception's text goes into a host message.
  EXPECT_EQ(context->Command(static_cast<std::int32_t>(id))->status, kMachineFaultStatus);
  EXPECT_EQ(store->Status(), kMachineFaultStatus) << "an agent reading S0 must see the failure";
  ASSERT_FALSE(context->HostMessages().isEmpty());
  EXPECT_TRUE(context->HostMessages().at(0).contains(QLatin1String("servo fault")));

  // Reset so that the next check proves the JAM fault wrote the status again.
  store->SetStatus(0);
  const long jammed = Post(QStringLiteral("JAM"));
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(agent->completed.back(), jammed);
  EXPECT_EQ(store->Status(), kMachineFaultStatus);
  // A thrown value with no message leaves only the command text to name in the host message.
  EXPECT_TRUE(context->HostMessages().back().contains(QLatin1String("JAM")));
}

TEST_F(ContextTest, TheLogsKeepOnlyTheLatestEntries) {
  EXPECT_GT(ContextSettings{}.logLimit, 0u) << "a host session must not remember every call for ever";
  ContextSettings settings;
  settings.logLimit = 10;
  Make(settings);
  // Forty commands finish before LAST is posted, so LAST gets id 41.
  for (int i = 1; i <= 40; ++i) Post(QStringLiteral("C%1").arg(i));
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  Post(QStringLiteral("LAST"));
  ASSERT_TRUE(context->WaitUntilIdle(5000));

  EXPECT_EQ(machine->executed.size(), 41) << "forgetting is not skipping";
  // 41 posts and 41 completions make 82 call-log entries, and the limit of 10 keeps the newest,
  // ending with the last completion.
  EXPECT_EQ(context->CallLog().size(), 10u);
  EXPECT_EQ(context->CallLogText().back(), QLatin1String("agent.CommandComplete(41)"));
  // Finished commands are trimmed too, so id 1 is gone while id 41 remains.
  EXPECT_LE(context->Commands().size(), 11u);
  EXPECT_EQ(context->Command(1), nullptr);
  ASSERT_NE(context->Command(41), nullptr);
  EXPECT_EQ(context->Command(41)->text, QLatin1String("LAST"));
  EXPECT_EQ(context->Command(41)->state, PostedCommand::State::Completed);

  // Commands still waiting for the machine are never forgotten: their
  // completion must still reach the agent.
  settings.machineTimeMs = 5;
  Make(settings);
  for (int i = 1; i <= 25; ++i) Post(QStringLiteral("Q%1").arg(i));
  // All 25 are still queued, more than the limit of 10, and none of them is dropped.
  EXPECT_EQ(context->Commands().size(), 25u);
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(agent->completed.size(), 25u);
  EXPECT_EQ(agent->completed.back(), 25);

  // 0 keeps everything, for a test that wants the whole story.
  settings.machineTimeMs = 0;
  settings.logLimit = 0;
  Make(settings);
  for (int i = 1; i <= 40; ++i) Post(QStringLiteral("C%1").arg(i));
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  // 40 posts plus 40 completions.
  EXPECT_EQ(context->CallLog().size(), 80u);
  EXPECT_EQ(context->Commands().size(), 40u);
}

TEST_F(ContextTest, PriorityCommandRunsAtOnceAheadOfTheQueue) {
  Post(QStringLiteral("QUEUED"));
  Call(context, QStringLiteral("CommandPostPriority"), {Variant("STOP")});
  // The priority command runs before CommandPostPriority returns, ahead of the command already
  // queued.
  EXPECT_EQ(machine->executed, QStringList{QStringLiteral("STOP")});
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(machine->executed, (QStringList{QStringLiteral("STOP"), QStringLiteral("QUEUED")}));
  // Only the completion of QUEUED reaches the agent.
  EXPECT_EQ(agent->completed.size(), 1u) << "nobody waits for a priority command";
}

TEST_F(ContextTest, WithoutMachineOrAgent) {
  // With no executor, posting raises an AutomationError whose source is the context's ProgID.
  context->SetExecutor(nullptr);
  try {
    Post(QStringLiteral("PR"));
    FAIL() << "posting without a machine must raise";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Source(), QLatin1String(kContextProgId));
  }

  // The host holds its agent only weakly; once the agent is gone the
  // completion goes nowhere and the host says so.
  context->SetExecutor(machine);
  Post(QStringLiteral("PR"));
  // Dropped after posting, so the agent is gone by the time the command completes, while the
  // machine still runs it.
  agent.reset();
  ASSERT_TRUE(context->WaitUntilIdle(5000));
  EXPECT_EQ(machine->executed, QStringList{QStringLiteral("PR")});
  EXPECT_FALSE(context->HostMessages().isEmpty());
}

TEST_F(ContextTest, MonitorEventPostKeepsTheErrorArray) {
  Variant error(
      automation::MakeArray({Variant(5000), Variant("Corvimo.Measure"), Variant("Probe not found")}));
  // The event kind travels as a 16-bit integer and the error array by reference.
  Call(context, QStringLiteral("MonitorEventPost"), {Variant(static_cast<std::int16_t>(9)), ByRef(error)});

  // The event holds all three elements of the posted array.
  ASSERT_EQ(context->MonitorEvents().size(), 1u);
  const MonitorEvent& event = context->MonitorEvents().front();
  EXPECT_EQ(event.kind, 9);
  ASSERT_EQ(event.data.Size(), 3u);
  EXPECT_EQ(event.data.At(0).ToLong(), 5000);
  EXPECT_EQ(event.data.At(1).ToString(), QLatin1String("Corvimo.Measure"));
  EXPECT_EQ(event.data.At(2).ToString(), QLatin1String("Probe not found"));
  EXPECT_EQ(error.ToArray().Size(), 3u) << "the caller's array is left as it was";
  // The call log writes arrays as parenthesised lists, with strings quoted.
  EXPECT_EQ(context->CallLogText().back(),
            QLatin1String("MonitorEventPost(9, (5000, \"Corvimo.Measure\", \"Probe not found\"))"));

  Variant notAnArray("oops");
  // Data that is not an array is refused with an AutomationError.
  EXPECT_THROW(Call(context, QStringLiteral("MonitorEventPost"), {Variant(9), ByRef(notAnArray)}),
               automation::AutomationError);
}

TEST_F(ContextTest, InstructionsAndAgentCompletion) {
  QSignalSpy completion(context.get(), &Context::agentCompleted);
  const SafeArray instructions = automation::MakeArray({Variant("3"), Variant("BC1Measure"), Variant("PR")});
  // Assigning the property appends the array to Instructions and logs the call as an assignment.
  Let(context, QStringLiteral("InstructionAccumulator"), Variant(instructions));
  ASSERT_EQ(context->Instructions().size(), 1u);
  EXPECT_EQ(context->Instructions().front(), instructions);
  EXPECT_EQ(context->CallLogText().back(),
            QLatin1String("InstructionAccumulator = (\"3\", \"BC1Measure\", \"PR\")"));

  EXPECT_FALSE(context->AgentCompletion().has_value());
  Variant flag(false);
  // AgentComplete stores the flag, here false, and emits agentCompleted once. After that,
  // WaitForAgentComplete(0) returns true.
  Call(context, QStringLiteral("AgentComplete"), {ByRef(flag)});
  ASSERT_TRUE(context->AgentCompletion().has_value());
  EXPECT_FALSE(*context->AgentCompletion());
  EXPECT_EQ(completion.count(), 1);
  EXPECT_TRUE(context->WaitForAgentComplete(0));
}

TEST_F(ContextTest, PropertiesAnswerAsConfigured) {
  ContextSettings settings;
  settings.touchScreen = true;
  // No large-format value is set, so that session property answers Null, as does an unknown name.
  settings.largeFormat = std::nullopt;
  settings.dccAvailable = false;
  settings.language = 1031;
  settings.programInformationFile = QStringLiteral("/parts/flange.ini");
  settings.userKey = QStringLiteral("Quorivant\\Users\\Anna");
  settings.hostVersion = QStringLiteral("0");
  settings.commonDataProcess = Variant(4711);
  settings.commonDataHandle = Variant(17);
  Make(settings);

  struct Case {
    const char* member;
    Variant index;
    Variant expected;
  };
  const Case cases[] = {
      {"SessionProperty", Variant("TOUCHSCREEN"), Variant(true)},
      {"SessionProperty", Variant("largeformat"), Variant::Null()},
      {"SessionProperty", Variant("NOSUCH"), Variant::Null()},
      {"MachineProperty", Variant("DCCAvailable"), Variant(false)},
      {"Language", Variant::Missing(), Variant(1031)},
      {"ProgramInformationFile", Variant::Missing(), Variant("/parts/flange.ini")},
      {"UserKey", Variant::Missing(), Variant("Quorivant\\Users\\Anna")},
      {"HostDravelVersion", Variant::Missing(), Variant("0")},
      {"CommonDataProcess", Variant::Missing(), Variant(4711)},
      {"CommonDataHandle", Variant::Missing(), Variant(17)},
  };
  // Each member must give the same answer whether it is read as a property or called as a method,
  // with or without its index.
  for (const Case& c : cases) {
    const QString member = QString::fromLatin1(c.member);
    const bool indexed = !c.index.IsMissing();
    const Variant asProperty = indexed ? Get(context, member, {c.index}) : Get(context, member);
    const Variant asMethod = indexed ? Call(context, member, {c.index}) : Call(context, member);
    EXPECT_EQ(asProperty, c.expected) << c.member;
    EXPECT_EQ(asMethod, c.expected) << c.member;
  }
  // Language comes back as a Long variant.
  EXPECT_EQ(Get(context, QStringLiteral("Language")).Type(), VarType::Long);
  // The log's first entry is the first SessionProperty read, with its index quoted as given.
  EXPECT_EQ(context->CallLogText().front(), QLatin1String("SessionProperty(\"TOUCHSCREEN\")"));
}

TEST(ContextClass, CreatedByProgIdWithRegisteredSettings) {
  ContextSettings settings;
  settings.language = 1036;
  const test::ScopedClass context(QString::fromLatin1(kContextProgId));
  // The registered settings go to the contexts the ProgID creates, and two creations give two
  // distinct objects.
  RegisterContextClass(settings);
  const ObjectRef a = CreateObject(QString::fromLatin1(kContextProgId));
  const ObjectRef b = CreateObject(QStringLiteral("corvimo.simhost.context"));
  EXPECT_NE(a, b);
  EXPECT_EQ(Get(a, QStringLiteral("Language")).ToLong(), 1036);
}

}  // namespace
}  // namespace corvimo::host
