// The host as a program of its own: corvimo-host --agent bus, killed while
// its agent waits for the operator.
#include "agent_program_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QDir>

#include <gtest/gtest.h>

using namespace corvimo;

namespace {

TEST(HostProgram, AKilledHostEndsItsAgentAndTheSettingsStayWhole) {
  QTemporaryDir out;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.remove(QStringLiteral("CORVIMO_REGISTRY"));
  bus::PrivateBus bus({QStringLiteral(CORVIMO_SERVICE_DIR)}, environment);
  ASSERT_TRUE(bus.IsRunning()) << bus.Error().toStdString();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());

  QProcess host;
  host.setProcessEnvironment(environment);
  host.setProcessChannelMode(QProcess::MergedChannels);
  host.start(QStringLiteral(CORVIMO_HOST_PROGRAM), {QStringLiteral("--agent"), QStringLiteral("bus"),
                                                    QStringLiteral("--out"), out.path()});
  QByteArray output;
  while (!output.contains("Agent started") && host.waitForReadyRead(30000)) output += host.readAll();
  ASSERT_TRUE(output.contains("Agent started")) << output.toStdString();

  const QDBusConnection observer = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("observer"));
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
  ask << QString::fromLatin1(apps_test::kAgentBusName);
  const qint64 agent = observer.call(ask).arguments().value(0).toLongLong();
  ASSERT_TRUE(apps_test::ProcessRuns(agent));

  const QString registry = QDir(out.path()).filePath(QStringLiteral("installation/registry.reg"));
  QFile before(registry);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray settings = before.readAll();

  QElapsedTimer clock;
  ::kill(static_cast<pid_t>(host.processId()), SIGKILL);
  host.waitForFinished();
  clock.start();
  while (apps_test::ProcessRuns(agent) && clock.elapsed() < 10000) QThread::msleep(5);
  EXPECT_FALSE(apps_test::ProcessRuns(agent)) << "the agent outlived its killed host";
  std::printf("agent gone %lld ms after its host was killed\n", static_cast<long long>(clock.elapsed()));
  QFile after(registry);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), settings);
  QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
}

}  // namespace
