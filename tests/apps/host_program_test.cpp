// The host as a program of its own: corvimo-host --agent bus, with the agent
// program started through a bus of the test's own.
#include "agent_program_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "bus/bridge.h"

#include <gtest/gtest.h>

using namespace corvimo;

namespace {

// A bus that starts `agentProgram` as the agent program, and the
// environment corvimo-host runs with on it (no display: its scripted
// operator works the agent's windows offscreen). The agent program's exit
// watchdog is off, so an agent that does not end on its own is seen.
struct HostBus {
  explicit HostBus(const QString& agentProgram) {
    environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("CORVIMO_REGISTRY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), QStringLiteral("0"));
    QStringList serviceDirs;
    if (!agentProgram.isEmpty()) {
      QFile service(services.filePath(QStringLiteral("%1.service").arg(QLatin1String(apps_test::kAgentBusName))));
      if (service.open(QIODevice::WriteOnly)) {
        service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\"\n")
                          .arg(QLatin1String(apps_test::kAgentBusName), agentProgram)
                          .toUtf8());
      }
      serviceDirs << services.path();
    }
    bus = std::make_unique<bus::PrivateBus>(serviceDirs, environment);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->Address());
  }

  // corvimo-host --agent bus with these arguments, writing into `out`.
  std::unique_ptr<QProcess> StartHost(const QString& out, QStringList arguments) const {
    auto host = std::make_unique<QProcess>();
    host->setProcessEnvironment(environment);
    arguments << QStringLiteral("--agent") << QStringLiteral("bus") << QStringLiteral("--out") << out;
    host->start(QStringLiteral(CORVIMO_HOST_PROGRAM), arguments);
    return host;
  }

  QTemporaryDir services;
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
    if (pid > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--serve-for")) agents << pid;
  }
  return agents;
}

TEST(HostProgram, AKilledHostEndsItsAgentAndTheSettingsStayWhole) {
  QTemporaryDir out;
  HostBus hostBus(QStringLiteral(CORVIMO_OPERATED_AGENT));
  ASSERT_TRUE(hostBus.bus->IsRunning()) << hostBus.bus->Error().toStdString();
  // The operator waits for a page that never comes, and the agent for the
  // operator.
  QTemporaryDir scratch;
  const QString script = scratch.filePath(QStringLiteral("wait.txt"));
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("page 9\n");
  file.close();
  const auto host = hostBus.StartHost(out.path(), {QStringLiteral("--script"), script,
                                                   QStringLiteral("--operator-wait-ms"), QStringLiteral("600000")});
  host->setProcessChannelMode(QProcess::MergedChannels);
  QByteArray output;
  while (!output.contains("Initialize(") && host->waitForReadyRead(30000)) output += host->readAll();
  ASSERT_TRUE(output.contains("Initialize(")) << output.toStdString();

  const QDBusConnection observer = QDBusConnection::connectToBus(hostBus.bus->Address(), QStringLiteral("observer"));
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

TEST(HostProgram, TwoHostsOnOneBusInTwoLanguagesBothFinishTheirOwnPatterns) {
  QTemporaryDir scratch;
  HostBus hostBus(QStringLiteral(CORVIMO_OPERATED_AGENT));
  ASSERT_TRUE(hostBus.bus->IsRunning()) << hostBus.bus->Error().toStdString();
  const QString plate = scratch.filePath(QStringLiteral("plate.part"));
  QFile part(plate);
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.write("corvimo-part 1\npart Plate\nunit mm\nplane XY\nsurface 0\nside 1\nthickness 20\nform hole\n"
             "grid 0 0 3 2 40 30 8\n");
  part.close();

  const auto english = hostBus.StartHost(scratch.filePath(QStringLiteral("english")), {});
  const auto german = hostBus.StartHost(scratch.filePath(QStringLiteral("german")),
                                        {QStringLiteral("--language"), QStringLiteral("1031"),
                                         QStringLiteral("--part"), plate});
  const Finished circle = WaitForHost(*english, 120000);
  const Finished grid = WaitForHost(*german, 120000);
  ASSERT_EQ(circle.exitCode, 0) << (circle.output + circle.errors).toStdString();
  ASSERT_EQ(grid.exitCode, 0) << (grid.output + grid.errors).toStdString();

  // Each host saw its own job, as the in-process job prints it.
  EXPECT_TRUE(circle.output.contains(QLatin1String("Initialize(context, \"CIRCLE\")"))) << circle.output.toStdString();
  EXPECT_TRUE(grid.output.contains(QLatin1String("Initialize(context, \"RECTANGLE\")"))) << grid.output.toStdString();
  for (const Finished* f : {&circle, &grid}) {
    EXPECT_TRUE(f->output.contains(QRegularExpression(QStringLiteral("Command \\d+ \"CS [^\"]*\": status 0"))));
    EXPECT_TRUE(f->output.contains(QLatin1String("Instruction array (")));
    EXPECT_TRUE(f->output.contains(QLatin1String("AgentComplete(False)")));
    EXPECT_TRUE(f->output.contains(QLatin1String("Job finished:")));
  }
  EXPECT_EQ(grid.output.count(QRegularExpression(QStringLiteral("Command \\d+ \"CE[^\"]*\": status 0"))), 6);
  EXPECT_TRUE(circle.output.contains(QLatin1String("Inspection report:"))) << circle.output.toStdString();
  // The operator in the agent's process tells its steps on the host's
  // console.
  EXPECT_TRUE(circle.errors.contains(QLatin1String("Operator: page 4"))) << circle.errors.toStdString();
  EXPECT_TRUE(grid.errors.contains(QLatin1String("Operator: page 7"))) << grid.errors.toStdString();
}

TEST(HostProgram, WithoutTheAgentsActivationFileTheHostSaysWhatToDo) {
  QTemporaryDir scratch;
  HostBus hostBus{QString()};
  ASSERT_TRUE(hostBus.bus->IsRunning()) << hostBus.bus->Error().toStdString();
  const auto host = hostBus.StartHost(scratch.filePath(QStringLiteral("job")), {});
  const Finished f = WaitForHost(*host, 60000);
  EXPECT_EQ(f.exitCode, 1);
  const QStringList lines = f.errors.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^corvimo-host:")));
  ASSERT_EQ(lines.size(), 1) << f.errors.toStdString();
  EXPECT_TRUE(lines.first().contains(QLatin1String("org.corvimo.progid.corvimo.measure.service")))
      << f.errors.toStdString();
}

TEST(HostProgram, TheShippingAgentRefusesAScriptedOperatorWithAClearLine) {
  // The shipping agent has no scripted operator: a host that brings one
  // hears so at once instead of waiting for an operator who never comes.
  QTemporaryDir scratch;
  HostBus hostBus(QStringLiteral(CORVIMO_MEASURE_PROGRAM));
  const auto host = hostBus.StartHost(scratch.filePath(QStringLiteral("job")), {});
  const Finished f = WaitForHost(*host, 60000);
  EXPECT_EQ(f.exitCode, 1);
  EXPECT_TRUE(f.errors.contains(QLatin1String("CORVIMO_OPERATOR_SCRIPT"))) << f.errors.toStdString();
}

TEST(InstalledAgent, TheActivationFileStartsTheAgentFromAPrefixWithASpace) {
  QTemporaryDir scratch;
  const QString prefix = scratch.filePath(QStringLiteral("with space"));
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  install.start(QStringLiteral(CORVIMO_CMAKE),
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
