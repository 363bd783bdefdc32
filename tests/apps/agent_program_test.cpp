// The agent as its own program: created through the bus, attached to the
// host's data across processes, ended by the host or by the host's death.
#include "../bus/fake_peer.h"
#include "agent_program_fixture.h"
#include "automation/dispatch.h"
#include "bus/bridge.h"
#include "bus/remote_object.h"
#include "host/core_data_store.h"
#include "support/automation_errors.h"
#include "support/printers.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace corvimo;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;
using corvimo::apps_test::AgentProgramTest;

namespace {

TEST_F(AgentProgramTest, TheBusStartsTheAgentWhichReachesTheHostAcrossProcesses) {
  // StartJob builds the job on the host's context, lets agents_ watch it and starts it with this
  // command, so the agent exists and waits on the wizard's first page before the reads below.
  StartJob(QStringLiteral("rectangle"));
  // AgentProcess asks the bus daemon for the Unix process id of the connection that owns the
  // agent's proxy; it gives 0 when the agent is not a RemoteObject or the daemon answers with an
  // error, and ProcessRuns treats 0 as not running.
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  // The agent must be a process other than this test program, not an object made in place.
  EXPECT_NE(agent, ::getpid());
  EXPECT_EQ(Get(job_->Agent(), "Name"), Variant("Corvimo"));
  EXPECT_EQ(Get(job_->Agent(), "Title"), Variant(std::int32_t{119003}));
  // Initialize asked the host's context over the bus.
  EXPECT_TRUE(host_->Context()->CallLogText().join(QLatin1Char('\n')).contains(QLatin1String("SessionProperty")));

  // The core data in the agent's process reads the host's published store:
  // a change the host makes is what the agent reads next.
  host_->Store()->Modify([](host::CoreDataBlock& b) { b.s6a[1] = 3; });
  // The agent's Resolution reads s6a[1] of the host's store; setting it to 3 and then 5, with a
  // read after each change, shows the agent reads the current published value rather than one
  // taken once at creation.
  EXPECT_EQ(Get(job_->Agent(), "Resolution"), Variant(std::int16_t{3}));
  host_->Store()->Modify([](host::CoreDataBlock& b) { b.s6a[1] = 5; });
  EXPECT_EQ(Get(job_->Agent(), "Resolution"), Variant(std::int16_t{5}));
  // The feature command library lives in the agent's process too.
  Let(job_->Agent(), "Offset", Variant(12.5));
  // The 12.5 written with Let comes back through Get, so the value is kept in the agent's process
  // between two separate bus calls.
  EXPECT_EQ(Get(job_->Agent(), "Offset"), Variant(12.5));
}

TEST_F(AgentProgramTest, TerminateFromTheHostEndsTheAgentProgram) {
  StartJob();
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  // Terminate goes from the host through the job; the process then has to vanish within
  // SpinUntil's default 10000 ms, and a zombie counts as gone.
  job_->Terminate();
  EXPECT_TRUE(SpinUntil([&] { return !ProcessRuns(agent); })) << "the agent program is still running";
  // Completion stays empty because a terminated agent sends no end report, so the job records no
  // result at all.
  EXPECT_FALSE(job_->Completion().has_value()) << "a terminated agent says nothing more";
}

TEST_F(AgentProgramTest, AHostThatLeavesTheBusEndsItsAgentAndTheSettingsStayWhole) {
  StartJob();
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  // Both files are read before the host goes, so the comparisons at the end catch any write the
  // agent makes while it ends.
  const QByteArray settings = Contents(install_->registryFile);
  const QByteArray program = Contents(install_->programInformationFile);
  // The host's connection goes as it goes when the host is killed: the bus
  // tells the agent that its host's name has no owner any more.
  job_.reset();  // nothing said to the agent: its proxy's Terminate fails
  // The clock runs from just before the host's objects go until the process is seen ended; the
  // printed figure is only informative and nothing asserts on it.
  QElapsedTimer clock;
  clock.start();
  agents_.reset();
  // Dropping the named "host" connection takes the host's unique name off the bus, which is what
  // the agent sees when its host is killed.
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
  EXPECT_TRUE(SpinUntil([&] { return !ProcessRuns(agent); })) << "the agent program outlived its host";
  std::printf("agent gone %lld ms after its host\n", static_cast<long long>(clock.elapsed()));
  // Equal contents before and after show the agent's end left the settings and program information
  // as they were.
  EXPECT_EQ(Contents(install_->registryFile), settings);
  EXPECT_EQ(Contents(install_->programInformationFile), program);
}

TEST_F(AgentProgramTest, AnAgentThatDiesEndsTheHostsWaitAsAFailedJob) {
  StartJob();
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  // The kill is put on a 100 ms single-shot timer, which fires only while an event loop runs, here
  // inside WaitForEnd; SIGKILL leaves the agent no way to report an end of its own.
  QTimer::singleShot(100, [agent] { ::kill(static_cast<pid_t>(agent), SIGKILL); });
  EXPECT_TRUE(job_->WaitForEnd(20000));
  ASSERT_TRUE(job_->Completion().has_value());
  // A killed agent still gives the job a completion, and per the test's name a true value marks
  // the job as failed.
  EXPECT_TRUE(*job_->Completion());
}

TEST_F(AgentProgramTest, AnotherClientCanNeitherReachNorCountTheHostsAgent) {
  StartJob();
  // Mode is set to 1 first so the later reads can tell whether the intruder's calls changed the
  // host's agent.
  Let(job_->Agent(), "Mode", Variant(std::int16_t{1}));
  const auto* proxy = dynamic_cast<const bus::RemoteObject*>(job_->Agent().get());
  ASSERT_NE(proxy, nullptr);
  // intruder is a second connection of this process to the private bus with a unique name of its
  // own; Connect records it so TearDown disconnects it.
  const QDBusConnection intruder = Connect(QStringLiteral("intruder"));
  // invoke builds an org.corvimo.Automation Invoke by hand: the member "Mode", the integer 4 and
  // an array holding one variant with the short 0.
  auto invoke = [&](const QString& service, const QString& path) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.corvimo.Automation"), QStringLiteral("Invoke"));
    QDBusArgument args;
    args.beginArray(QMetaType::fromType<QDBusVariant>());
    args << QDBusVariant(QVariant::fromValue<short>(0));
    args.endArray();
    call.setArguments({QStringLiteral("Mode"), 4, QVariant::fromValue(args)});
    return intruder.call(call, QDBus::Block, 10000);  // the agent is another process
  };
  // The host's agent and a path where nothing is get the same answer.
  const QDBusMessage refused = invoke(proxy->Owner(), proxy->Path());
  const QDBusMessage nothing = invoke(proxy->Owner(), QStringLiteral("/org/corvimo/Object/1"));
  EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  // The real object path and an unused one get the same UnknownObject error, so the reply does not
  // tell an outside client whether an object lives at a path.
  EXPECT_EQ(nothing.errorName(), refused.errorName());
  // The path ends in 32 lowercase hex digits, unlike the small-number form used above as the empty
  // path.
  EXPECT_TRUE(proxy->Path().contains(QRegularExpression(QStringLiteral("^/org/corvimo/Object/[0-9a-f]{32}$"))))
      << proxy->Path().toStdString();
  // The host's agent process makes nothing for anybody else.
  QDBusMessage create = QDBusMessage::createMethodCall(proxy->Owner(), QStringLiteral("/org/corvimo/Factory"),
                                                       QStringLiteral("org.corvimo.Factory"),
                                                       QStringLiteral("CreateObject"));
  create << QStringLiteral("Corvimo.Measure");
  // The agent's factory, asked by the intruder to create the same class, answers as if no factory
  // were there.
  EXPECT_EQ(intruder.call(create, QDBus::Block, 10000).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  // Mode still 1 after all three intruder calls shows none of them reached the host's agent.
  EXPECT_EQ(Get(job_->Agent(), "Mode"), Variant(std::int16_t{1}));

  // Another client that creates the class gets a process of its own.
  bus::Bridge other(intruder);
  other.SetActivationFolders({QStringLiteral(CORVIMO_SERVICE_DIR)});
  // The new agent is given the environment agents_ hands over, so it finds the same installation
  // as the host's agent.
  const automation::ObjectRef its = other.CreateInOwnProcess(QStringLiteral("Corvimo.Measure"), agents_->Environment());
  ASSERT_TRUE(its);
  const qint64 itsProcess = ProcessOf(AgentOwner(its));
  // A different process id shows the launcher started a new agent for this client instead of
  // sharing the host's.
  EXPECT_NE(itsProcess, AgentProcess());
  Let(its, "Mode", Variant(std::int16_t{0}));
  // Setting Mode to 0 on its own agent leaves the host's agent at 1: the two processes hold
  // separate objects.
  EXPECT_EQ(Get(job_->Agent(), "Mode"), Variant(std::int16_t{1}));
}

TEST_F(AgentProgramTest, AnotherClientFindsNoFactoryAtTheHostNorAtItsAgent) {
  StartJob();
  const QString agent = AgentOwner(job_->Agent());
  // host is this process's unique name as the host's bridge holds it; agent is the bus owner of
  // the job's proxy.
  const QString host = agents_->Bridge().UniqueName();
  // The intruder's calls are waited for in an event loop: the host it calls
  // is this process.
  bus::Bridge intruder(Connect(QStringLiteral("intruder")));
  const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
  struct Case {
    const char* what;
    QString service;
    const char* path;
    QString interface;
    const char* member;
    QVariantList arguments;
  };
  // Every case expects UnknownObject: creating through the host's factory, introspecting the
  // host's and the agent's factory, and introspecting an unused path on the agent.
  const Case cases[] = {
      {"create the host's context server", host, "/org/corvimo/Factory", QStringLiteral("org.corvimo.Factory"),
       "CreateObject", {QStringLiteral("Halvory.Application")}},
      {"introspect the host's factory", host, "/org/corvimo/Factory", introspectable, "Introspect", {}},
      {"introspect the agent's factory", agent, "/org/corvimo/Factory", introspectable, "Introspect", {}},
      {"introspect where nothing is", agent, "/org/corvimo/Object/1", introspectable, "Introspect", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDBusMessage call = QDBusMessage::createMethodCall(c.service, QString::fromLatin1(c.path), c.interface,
                                                       QString::fromLatin1(c.member));
    call.setArguments(c.arguments);
    EXPECT_EQ(intruder.CallAndWait(call).errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  }
  // ExportCount for the intruder's unique name is 0: answering these calls exported no object of
  // the host to it.
  EXPECT_EQ(agents_->Bridge().ExportCount(intruder.UniqueName()), 0);
}

TEST_F(AgentProgramTest, ALauncherThatIsNotTheAgentProgramGetsNothingFromTheHost) {
  // Somebody takes the launcher's name while no launcher holds it and waits
  // for the next host's Start: its hive, display and console.
  const QDBusConnection impostor = Connect(QStringLiteral("impostor"));
  QList<QDBusMessage> received;
  // FakePeer answers every call on the impostor's connection with a reply carrying the impostor's
  // unique name and records the call in received.
  bus::testing::FakePeer fake(impostor, [&](const QDBusMessage& call) {
    received << call;
    return call.createReply(impostor.baseService());
  });
  // The impostor can take the well-known launcher name because no launcher holds it here; the host
  // then finds that name owned by a process that is not CORVIMO_MEASURE_PROGRAM.
  ASSERT_EQ(impostor.interface()->registerService(QString::fromLatin1(apps_test::kAgentBusName)).value(),
            QDBusConnectionInterface::ServiceRegistered);
  // error starts with code 0 and empty texts; ErrorOf fills it with what CreateObject throws.
  automation::AutomationError error(0, {}, {});
  EXPECT_EQ(test::ErrorOf([] { automation::CreateObject(QStringLiteral("Corvimo.Measure")); }, &error),
            automation::errc::CannotCreateObject);
  EXPECT_TRUE(error.Description().contains(QLatin1String("is not the installed program")))
      << error.Description().toStdString();
  // The description names the installed program by the file name taken from
  // CORVIMO_MEASURE_PROGRAM.
  EXPECT_TRUE(error.Description().contains(QFileInfo(QStringLiteral(CORVIMO_MEASURE_PROGRAM)).fileName()))
      << error.Description().toStdString();
  // received staying empty shows the host sent the impostor no call, so none of its hive, display
  // or console went out.
  EXPECT_TRUE(received.isEmpty()) << "the impostor got " << received.value(0).member().toStdString();
}

TEST_F(AgentProgramTest, WhatAnyClientPutsIntoTheActivationEnvironmentDoesNotReachTheAgent) {
  QDBusMessage update = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
  // Registering the meta type lets QVariant carry CreationEnvironment so it marshals as the map
  // UpdateActivationEnvironment takes.
  qDBusRegisterMetaType<bus::CreationEnvironment>();
  update << QVariant::fromValue(bus::CreationEnvironment{
      {QStringLiteral("LD_PRELOAD"), QStringLiteral("/nonexistent/preloaded.so")},
      {QStringLiteral("CORVIMO_HELP_VIEWER"), QStringLiteral("/nonexistent/viewer")}});
  // The update goes through the host's bridge before StartJob, so the daemon's activation
  // environment already holds both variables when the agent is activated.
  const QDBusMessage updated = agents_->Bridge().CallAndWait(update);
  ASSERT_EQ(updated.type(), QDBusMessage::ReplyMessage) << updated.errorMessage().toStdString();
  StartJob();
  // /proc/<pid>/environ holds NUL-separated NAME=value entries; an unreadable file gives one empty
  // entry, which the size check below rejects.
  const QList<QByteArray> environment = Contents(QStringLiteral("/proc/%1/environ").arg(AgentProcess())).split('\0');
  ASSERT_GT(environment.size(), 1);
  // Matching on the "NAME=" prefix catches each variable with any value, not only the value set
  // above.
  for (const char* name : {"LD_PRELOAD=", "CORVIMO_HELP_VIEWER="}) {
    EXPECT_TRUE(std::none_of(environment.begin(), environment.end(),
                             [&](const QByteArray& entry) { return entry.startsWith(name); }))
        << name << " reached the agent";
  }
  // What the host handed over did reach it.
  EXPECT_TRUE(environment.contains("CORVIMO_REGISTRY=" + install_->registryFile.toUtf8()));
  // Both expected entries come from what the host handed over at Start in SetUp.
  EXPECT_TRUE(environment.contains("QT_QPA_PLATFORM=offscreen"));
}

TEST_F(AgentProgramTest, AHostMayHoldSeveralAgentsOnceEachHasMadeItsObject) {
  // Only processes that have made nothing yet count against a host's bound
  // of four: each agent here has made its Measure.
  std::vector<automation::ObjectRef> agents;
  // Six is two past the bound of four, so the fifth creation would be refused if agents that have
  // made their object still counted.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    try {
      agents.push_back(automation::CreateObject(QStringLiteral("Corvimo.Measure")));
    } catch (const automation::AutomationError& e) {
      // FAIL returns from the test, so a refused creation stops the loop at that index, which
      // SCOPED_TRACE reports.
      FAIL() << e.what();
    }
    EXPECT_EQ(Get(agents.back(), "Name"), Variant("Corvimo"));
  }
}

TEST_F(AgentProgramTest, AHostThatReleasesItsAgentAndCreatesAnotherAtOnceGetsAWorkingOne) {
  std::vector<qint64> processes;
  // Fifty create-and-release rounds, each checked by reading Name, make every new creation follow
  // right after the last agent was let go.
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    automation::ObjectRef agent;
    try {
      agent = automation::CreateObject(QStringLiteral("Corvimo.Measure"));
      ASSERT_EQ(Get(agent, "Name"), Variant("Corvimo"));
    } catch (const automation::AutomationError& e) {
      FAIL() << e.what();
    }
    // The pid is taken while agent is still held, since once released the proxy has no owner to
    // ask about.
    processes.push_back(ProcessOf(AgentOwner(agent)));
    agent.reset();  // released: its process ends on its own
  }
  // All fifty pids are checked together at the end within SpinUntil's default 10000 ms; a pid of 0
  // from a failed lookup counts as ended.
  EXPECT_TRUE(SpinUntil([&] {
    return std::none_of(processes.begin(), processes.end(), [](qint64 pid) { return ProcessRuns(pid); });
  })) << "an agent process did not end after its host released it";
}

TEST_F(AgentProgramTest, TheLauncherSaysWhyItCannotStartAnAgent) {
  qDBusRegisterMetaType<bus::CreationEnvironment>();  // a{ss}
  // start builds a bare Launcher.Start call to the agent's well-known name; startWith adds the
  // class name and an environment map and sends it through the host's bridge.
  auto start = [] {
    return QDBusMessage::createMethodCall(QString::fromLatin1(apps_test::kAgentBusName),
                                          QStringLiteral("/org/corvimo/Launcher"),
                                          QStringLiteral("org.corvimo.Launcher"), QStringLiteral("Start"));
  };
  auto startWith = [&](const bus::CreationEnvironment& environment) {
    QDBusMessage call = start();
    call << QStringLiteral("Corvimo.Measure") << QVariant::fromValue(environment);
    return agents_->Bridge().CallAndWait(call);
  };
  struct Case {
    const char* name;
    bus::CreationEnvironment environment;
    const char* errorName;
    const char* says;
  };
  // Two cases pass the argument check and fail when the agent starts, giving the Automation error;
  // the other two are refused at the arguments: a variable the launcher does not take, and a
  // relative hive path.
  const Case cases[] = {
      {"no display", {{QStringLiteral("CORVIMO_REGISTRY"), install_->registryFile}}, "org.corvimo.Automation.Error",
       "no display"},
      {"a display that is not there",
       {{QStringLiteral("CORVIMO_REGISTRY"), install_->registryFile},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
        {QStringLiteral("DISPLAY"), QStringLiteral(":4242")}},
       "org.corvimo.Automation.Error", "cannot show its windows"},
      {"a variable the agent does not take",
       {{QStringLiteral("LD_PRELOAD"), QStringLiteral("/tmp/x.so")}},
       "org.freedesktop.DBus.Error.InvalidArgs", "LD_PRELOAD"},
      {"a relative hive",
       {{QStringLiteral("CORVIMO_REGISTRY"), QStringLiteral("registry.reg")},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}},
       "org.freedesktop.DBus.Error.InvalidArgs", "CORVIMO_REGISTRY takes an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QDBusMessage reply = startWith(c.environment);
    EXPECT_EQ(reply.errorName(), QLatin1String(c.errorName)) << reply.errorMessage().toStdString();
    // The reason may arrive as the reply's first argument or as the error message, so both are
    // joined before searching.
    const QString text = reply.arguments().value(0).toString() + reply.errorMessage();
    EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
  }
  QDBusMessage wrong = start();
  wrong << QStringLiteral("Corvimo.Measure");
  // Start with the class name but no environment map is refused as wrong arguments.
  EXPECT_EQ(agents_->Bridge().CallAndWait(wrong).errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

TEST_F(AgentProgramTest, AnAgentProcessWhoseHostIsGoneEndsCleanlyOnItsOwn) {
  // With the exit watchdog on: a clean end is code 0, the watchdog's is
  // another, so the test sees which path ended the process.
  QProcess agent;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("CORVIMO_REGISTRY"), install_->registryFile);
  // The 800 ms watchdog is short beside the 20000 ms wait, so a process that did not end on its
  // own path would be ended by the watchdog with a code other than 0 and fail the check below.
  environment.insert(QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), QStringLiteral("800"));
  agent.setProcessEnvironment(environment);
  // The program is started directly, not through the launcher, with the private bus's address and
  // a --serve-for name no connection of this test holds; it must notice the missing host and exit
  // by itself.
  agent.start(QStringLiteral(CORVIMO_MEASURE_PROGRAM),
              {QStringLiteral("--address"), bus_->Address(), QStringLiteral("--serve-for"), QStringLiteral(":1.9999")});
  ASSERT_TRUE(agent.waitForFinished(20000)) << "the agent process of a host that is not there did not end";
  EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(agent.exitCode(), 0) << agent.readAllStandardError().toStdString();
  // The ready line is checked as well, so an exit before the program printed it fails even with
  // code 0.
  EXPECT_TRUE(agent.readAllStandardOutput().startsWith("ready :"));
}

TEST(AgentProgramOptions, HelpAndVersionNeedNoDisplayAndAnUnknownOptionIsRefused) {
  struct Case {
    const char* argument;
    int exitCode;
    const char* says;  // on standard output for 0, on standard error otherwise
  };
  const Case cases[] = {
      {"--help", 0, "org.corvimo.progid.corvimo.measure"},
      {"--version", 0, "corvimo-measure "},
      {"--frobnicate", 2, "frobnicate"},
      {"stray", 2, "stray"},
  };
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With every display and session bus variable removed, --help and --version must still succeed,
  // and unknown arguments must be refused with code 2.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"}) {
    environment.remove(QString::fromLatin1(name));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CORVIMO_MEASURE_PROGRAM), {QString::fromLatin1(c.argument)});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    // The text is read from standard output for code 0 and from standard error otherwise,
    // following the rule on the says field.
    const QString text = QString::fromUtf8(c.exitCode == 0 ? program.readAllStandardOutput()
                                                           : program.readAllStandardError());
    EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
  }
}

}  // namespace
