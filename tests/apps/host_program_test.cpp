// The host as a program of its own: corvimo-host --agent bus, with the agent
// program started through a bus of the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "agent_program_fixture.h"
#include "bus/bridge.h"

using namespace corvimo;

namespace {

// A bus that starts `agentProgram` as the agent program, and the
// environment corvimo-host runs with on it (no display, no accessibility
// bus: the windows are drawn offscreen). The agent program's exit
// watchdog is off, so an agent that does not end on its own is seen.
struct HostBus {
  explicit HostBus(const QString& agentProgram) {
    environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("CORVIMO_REGISTRY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), QStringLiteral("0"));  // the host hands it on
    QStringList serviceDirs;
    // The activation file lies where a session bus looks for it below the
    // host's XDG_DATA_HOME, where the host looks for it too to check the
    // launcher.
    const QString serviceDir = data.filePath(QStringLiteral("dbus-1/services"));
    if (!agentProgram.isEmpty() && QDir().mkpath(serviceDir)) {
      QFile service(
          QDir(serviceDir).filePath(QStringLiteral("%1.service").arg(QLatin1String(apps_test::kAgentBusName))));
      if (service.open(QIODevice::WriteOnly)) {
        service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\"\n")
                          .arg(QLatin1String(apps_test::kAgentBusName), agentProgram)
                          .toUtf8());
      }
      serviceDirs << serviceDir;
    }
    bus = std::make_unique<bus::PrivateBus>(serviceDirs, environment);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->Address());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  }

  // corvimo-host --agent bus with these arguments, writing into `out`.
  std::unique_ptr<QProcess> StartHost(const QString& out, QStringList arguments) const {
    auto host = std::make_unique<QProcess>();
    host->setProcessEnvironment(environment);
    arguments << QStringLiteral("--agent") << QStringLiteral("bus") << QStringLiteral("--out") << out;
    host->start(QStringLiteral(CORVIMO_HOST_PROGRAM), arguments);
    return host;
  }

  QTemporaryDir data;
  QProcessEnvironment environment;
  std::unique_ptr<bus::PrivateBus> bus;
};

struct Finished {
  int exitCode = -1;
  QString output;
  QString errors;
};

Finished WaitForHost(QProcess& host, int ms) {
  Finished f;
  if (!host.waitForFinished(ms)) {
    host.kill();
    host.waitForFinished();
    ADD_FAILURE() << "corvimo-host did not end";
  }
  f.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
  f.output = QString::fromUtf8(host.readAllStandardOutput());
  f.errors = QString::fromUtf8(host.readAllStandardError());
  return f;
}

// The agent processes on the bus: connections of a corvimo-measure serving
// a host.
QList<qint64> AgentProcesses(const QDBusConnection& observer) {
  QList<qint64> agents;
  const QDBusMessage names = observer.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")));
  for (const QString& name : names.arguments().value(0).toStringList()) {
    if (!name.startsWith(QLatin1Char(':'))) continue;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    ask << name;
    const qint64 pid = observer.call(ask).arguments().value(0).toLongLong();
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--serve-for"))
      agents << pid;
  }
  return agents;
}

TEST(HostProgram, AKilledHostEndsItsAgentAndTheSettingsStayWhole) {
  QTemporaryDir out;
  HostBus hostBus(QStringLiteral(CORVIMO_MEASURE_PROGRAM));
  ASSERT_TRUE(hostBus.bus->IsRunning()) << hostBus.bus->Error().toStdString();
  // The agent waits for a person at its windows (drawn offscreen), who
  // never comes.
  hostBus.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
  const auto host = hostBus.StartHost(out.path(), {QStringLiteral("--operator"), QStringLiteral("person")});
  host->setProcessChannelMode(QProcess::MergedChannels);
  QByteArray output;
  while (!output.contains("Initialize(") && host->waitForReadyRead(30000)) output += host->readAll();
  ASSERT_TRUE(output.contains("Initialize(")) << output.toStdString();

  const QDBusConnection observer =
      QDBusConnection::connectToBus(hostBus.bus->Address(), QStringLiteral("observer"));
  QList<qint64> agents;
  QElapsedTimer clock;
  clock.start();
  while (agents.isEmpty() && clock.elapsed() < 30000) {
    QThread::msleep(20);
    agents = AgentProcesses(observer);
  }
  ASSERT_EQ(agents.size(), 1) << output.toStdString();
  const qint64 agent = agents.first();

  const QString registry = QDir(out.path()).filePath(QStringLiteral("installation/registry.reg"));
  QFile before(registry);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray settings = before.readAll();

  ::kill(static_cast<pid_t>(host->processId()), SIGKILL);
  host->waitForFinished();
  clock.restart();
  while (apps_test::ProcessRuns(agent) && clock.elapsed() < 10000) QThread::msleep(5);
  EXPECT_FALSE(apps_test::ProcessRuns(agent)) << "the agent outlived its killed host";
  std::printf("agent gone %lld ms after its host was killed\n", static_cast<long long>(clock.elapsed()));
  QFile after(registry);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), settings);
  QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
}

// Two hosts on one session bus, each with the agent process of its own and a
// scripted operator that works the windows of that process only, through
// the accessibility bus of the session they share. They take turns at the
// one display: two operators clicking at once into windows that lie on top
// of each other would click into each other's, as two people would.
TEST(HostProgram, TwoHostsOnOneBusInTwoLanguagesBothFinishTheirOwnPatterns) {
  QTemporaryDir scratch;
  const QString plate = scratch.filePath(QStringLiteral("plate.part"));
  QFile part(plate);
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.write(
      "corvimo-part 1\npart Plate\nunit mm\nplane XY\nsurface 0\nside 1\nthickness 20\nform hole\n"
      "grid 0 0 3 2 40 30 8\n");
  part.close();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "CORVIMO_REGISTRY", "QT_QPA_PLATFORM",
                           "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(CORVIMO_BINARY_DIR));
  environment.insert(QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), QStringLiteral("0"));
  // One host after the other; each one's output and exit code into files.
  const QString both = QStringLiteral(
      "\"$1\" --agent bus --operator scripted --out \"$2/english\" >\"$2/english.out\" 2>&1\n"
      "echo $? >\"$2/english.code\"\n"
      "\"$1\" --agent bus --operator scripted --language 1031 --part \"$3\" --out \"$2/german\" "
      ">\"$2/german.out\" 2>&1\n"
      "echo $? >\"$2/german.code\"\n");
  QProcess session;
  session.setProcessEnvironment(environment);
  session.setProcessChannelMode(QProcess::MergedChannels);
  session.start(QStringLiteral(CORVIMO_HEADLESS_SESSION),
                {QStringLiteral("bash"), QStringLiteral("-c"), both, QStringLiteral("both"),
                 QStringLiteral(CORVIMO_HOST_PROGRAM), scratch.path(), plate});
  ASSERT_TRUE(session.waitForFinished(240000)) << session.readAll().toStdString();
  ASSERT_EQ(session.exitCode(), 0) << session.readAll().toStdString();
  const auto read = [&scratch](const char* name) {
    QFile file(scratch.filePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  const QString circle = read("english.out");
  const QString grid = read("german.out");
  ASSERT_EQ(read("english.code").trimmed(), QStringLiteral("0")) << circle.toStdString();
  ASSERT_EQ(read("german.code").trimmed(), QStringLiteral("0")) << grid.toStdString();

  // Each host saw its own job, as the in-process job prints it.
  EXPECT_TRUE(circle.contains(QLatin1String("Initialize(context, \"CIRCLE\")"))) << circle.toStdString();
  EXPECT_TRUE(grid.contains(QLatin1String("Initialize(context, \"RECTANGLE\")"))) << grid.toStdString();
  for (const QString* f : {&circle, &grid}) {
    EXPECT_TRUE(f->contains(QRegularExpression(QStringLiteral("Command \\d+ \"CS [^\"]*\": status 0"))));
    EXPECT_TRUE(f->contains(QLatin1String("Instruction array (")));
    EXPECT_TRUE(f->contains(QLatin1String("AgentComplete(False)")));
    EXPECT_TRUE(f->contains(QLatin1String("Job finished:")));
  }
  EXPECT_EQ(grid.count(QRegularExpression(QStringLiteral("Command \\d+ \"CE[^\"]*\": status 0"))), 6);
  EXPECT_TRUE(circle.contains(QLatin1String("Inspection report:"))) << circle.toStdString();
  EXPECT_TRUE(circle.contains(QLatin1String("Operator: page 4"))) << circle.toStdString();
  EXPECT_TRUE(grid.contains(QLatin1String("Operator: page 7"))) << grid.toStdString();
}

TEST(HostProgram, WithoutTheAgentsActivationFileTheHostSaysWhatToDo) {
  QTemporaryDir scratch;
  HostBus hostBus{QString()};
  ASSERT_TRUE(hostBus.bus->IsRunning()) << hostBus.bus->Error().toStdString();
  // A display (the windows are drawn offscreen all the same), so the job
  // gets as far as the bus.
  hostBus.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
  const auto host = hostBus.StartHost(scratch.filePath(QStringLiteral("job")), {});
  const Finished f = WaitForHost(*host, 60000);
  EXPECT_EQ(f.exitCode, 1);
  const QStringList lines =
      f.errors.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^corvimo-host:")));
  ASSERT_EQ(lines.size(), 1) << f.errors.toStdString();
  EXPECT_TRUE(lines.first().contains(QLatin1String("org.corvimo.progid.corvimo.measure.service")))
      << f.errors.toStdString();
}

TEST(HostProgram, WithoutTheAccessibilityBusTheScriptedOperatorSaysWhatToDo) {
  // The scripted operator reaches the agent program's windows through the
  // accessibility bus: a session without one hears so at once, with what to
  // run instead, rather than waiting for windows it cannot see.
  QTemporaryDir scratch;
  HostBus hostBus(QStringLiteral(CORVIMO_MEASURE_PROGRAM));
  hostBus.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
  const auto host = hostBus.StartHost(scratch.filePath(QStringLiteral("job")), {});
  const Finished f = WaitForHost(*host, 60000);
  EXPECT_EQ(f.exitCode, 1);
  const QStringList lines =
      f.errors.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^corvimo-host:")));
  ASSERT_EQ(lines.size(), 1) << f.errors.toStdString();
  EXPECT_TRUE(lines.first().contains(QLatin1String("accessibility bus"))) << f.errors.toStdString();
  // A command that works where the program is installed, not a script of
  // the sources.
  EXPECT_TRUE(lines.first().contains(
      QLatin1String("xvfb-run -a dbus-run-session -- corvimo-host --agent bus --operator scripted")))
      << f.errors.toStdString();
  EXPECT_FALSE(lines.first().contains(QLatin1String("scripts/"))) << f.errors.toStdString();
  EXPECT_FALSE(f.output.contains(QLatin1String("Initialize("))) << "a job started that nobody can work";
}

TEST(InstalledAgent, TheActivationFileStartsTheAgentFromAPrefixWithASpace) {
  QTemporaryDir scratch;
  const QString prefix = scratch.filePath(QStringLiteral("with space"));
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  install.start(
      QStringLiteral(CORVIMO_CMAKE),
      {QStringLiteral("--install"), QStringLiteral(CORVIMO_BINARY_DIR), QStringLiteral("--prefix"), prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

  test::HostInstallation installation;
  ASSERT_TRUE(installation.Ok()) << installation.Error().toStdString();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("CORVIMO_PROGRAM_DIR"));  // the installed program finds its own folder
  bus::PrivateBus privateBus({QDir(prefix).filePath(QStringLiteral("share/dbus-1/services"))}, environment);
  ASSERT_TRUE(privateBus.IsRunning()) << privateBus.Error().toStdString();
  {
    bus::Bridge host(QDBusConnection::connectToBus(privateBus.Address(), QStringLiteral("installed-host")));
    host.SetActivationFolders({QDir(prefix).filePath(QStringLiteral("share/dbus-1/services"))});
    automation::ObjectRef agent;
    try {
      agent = host.CreateInOwnProcess(QStringLiteral("Corvimo.Measure"),
                                      {{QStringLiteral("CORVIMO_REGISTRY"), installation->registryFile},
                                       {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
    } catch (const automation::AutomationError& e) {
      FAIL() << e.what();
    }
    ASSERT_TRUE(agent);
    EXPECT_EQ(automation::Get(agent, "Name"), automation::Variant("Corvimo"));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("installed-host"));
}

}  // namespace
