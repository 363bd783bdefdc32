// A host checks the launcher before it hands it anything: whoever owns the
// launcher's bus name (anybody may take it while no launcher holds it) and
// the process the launcher names must run the program of the name's
// activation file. An impostor in this process takes the name and records
// what reaches it.
#include "bus/bridge.h"

#include "bus/bus_names.h"
#include "bus_fixture.h"
#include "fake_peer.h"
#include "support/automation_errors.h"
#include "test_objects.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using corvimo::bus::BusNameForProgId;
using corvimo::bus::testing::BusFixture;
using corvimo::bus::testing::FakePeer;

namespace {

constexpr const char* kProgId = "LauncherCheck.Agent";

class LauncherCheckTest : public BusFixture {
 protected:
  QStringList ServiceDirs() const override { return {services_.path()}; }

  void WriteActivationFile(const QString& progId, const QString& program) {
    QFile service(services_.filePath(BusNameForProgId(progId) + QStringLiteral(".service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" --some-option\n")
                      .arg(BusNameForProgId(progId), program)
                      .toUtf8());
  }

  // The unique name of another program's process on the bus: the test
  // server, started by activation.
  QString AnotherProgramsProcess(const QDBusConnection& connection) {
    const QString progId = QString::fromLatin1(corvimo::bus::testing::kTestProgId);
    WriteActivationFile(progId, QStringLiteral(CORVIMO_BUS_TEST_SERVER));
    const QString name = BusNameForProgId(progId);
    if (!connection.interface()->startService(name).isValid()) return {};
    return connection.interface()->serviceOwner(name).value();
  }

  QTemporaryDir services_;
};

TEST_F(LauncherCheckTest, ALauncherOrProcessThatIsNotTheInstalledProgramIsHandedNothing) {
  const QString ownProgram = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  struct Case {
    const char* what;
    QString activationProgram;  // empty: no activation file
    bool answerAnotherProgram;  // the launcher names another program's process
    const char* says;
    int callsReceived;
  };
  const Case cases[] = {
      {"the name's owner runs another program", QStringLiteral("/bin/true"), false,
       "is not the installed program", 0},
      {"no activation file to check the owner by", QString(), false, "cannot be checked", 0},
      {"the launcher names a process of another program", ownProgram, true,
       "The process the launcher of", 1},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++row;
    const QString busName = BusNameForProgId(QString::fromLatin1(kProgId));
    QFile::remove(services_.filePath(busName + QStringLiteral(".service")));
    if (!c.activationProgram.isEmpty()) WriteActivationFile(QString::fromLatin1(kProgId), c.activationProgram);

    // The impostor takes the launcher's name and answers Start with the
    // process it wants the host to trust.
    const QDBusConnection impostor = Connect(QStringLiteral("impostor%1").arg(row));
    const QString named = c.answerAnotherProgram ? AnotherProgramsProcess(impostor) : impostor.baseService();
    ASSERT_FALSE(named.isEmpty());
    QList<QDBusMessage> received;
    FakePeer fake(impostor, [&](const QDBusMessage& call) {
      received << call;
      return call.createReply(named);
    });
    ASSERT_EQ(impostor.interface()->registerService(busName).value(), QDBusConnectionInterface::ServiceRegistered);

    corvimo::bus::Bridge& host = NewBridge(QStringLiteral("host%1").arg(row));
    host.SetActivationFolders({services_.path()});
    corvimo::automation::AutomationError error(0, {}, {});
    EXPECT_EQ(corvimo::test::ErrorOf(
                  [&] {
                    host.CreateInOwnProcess(QString::fromLatin1(kProgId),
                                            {{QStringLiteral("CORVIMO_REGISTRY"), QStringLiteral("/opt/host/registry.reg")}},
                                            STDERR_FILENO);
                  },
                  &error),
              corvimo::automation::errc::CannotCreateObject);
    EXPECT_TRUE(error.Description().contains(QLatin1String(c.says))) << error.Description().toStdString();
    EXPECT_EQ(received.size(), c.callsReceived) << "the impostor got the host's request";
    Disconnect(QStringLiteral("impostor%1").arg(row));
  }
}

}  // namespace

namespace {

// The whole road with the checks passed: the launcher's name is owned by a
// process of the installed program (this one, as the activation file says),
// it names another connection of it as the agent's process, and that process
// may then create the host's unnamed classes; another client may not, and
// does not even see the host's factory.
TEST_F(LauncherCheckTest, TheHostsFactoryServesTheProcessItStartedAndNobodyElse) {
  const QString ownProgram = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  WriteActivationFile(QString::fromLatin1(kProgId), ownProgram);
  const QString contextProgId = QStringLiteral("LauncherCheck.Context");
  corvimo::bus::Bridge& host = NewBridge(QStringLiteral("host"));
  host.SetActivationFolders({services_.path()});
  host.ServeUnnamed(contextProgId, [](const QString&) { return std::make_shared<corvimo::bus::testing::TestObject>(); });
  corvimo::bus::Bridge& agent = NewBridge(QStringLiteral("agent"));
  agent.ServeUnnamed(QString::fromLatin1(kProgId),
                     [](const QString&) { return std::make_shared<corvimo::bus::testing::TestObject>(); });
  agent.RestrictFactoryTo(host.UniqueName());
  const QDBusConnection launcher = Connect(QStringLiteral("launcher"));
  FakePeer fake(launcher, [&](const QDBusMessage& call) { return call.createReply(agent.UniqueName()); });
  ASSERT_EQ(launcher.interface()->registerService(BusNameForProgId(QString::fromLatin1(kProgId))).value(),
            QDBusConnectionInterface::ServiceRegistered);

  corvimo::automation::ObjectRef made;
  try {
    made = host.CreateInOwnProcess(QString::fromLatin1(kProgId), {});
  } catch (const corvimo::automation::AutomationError& e) {
    FAIL() << e.what();
  }
  ASSERT_TRUE(made);
  EXPECT_TRUE(agent.CreateRemoteFrom(host.UniqueName(), contextProgId)) << "the started process was refused";

  corvimo::bus::Bridge& stranger = NewBridge(QStringLiteral("stranger"));
  EXPECT_EQ(corvimo::test::ErrorOf([&] { stranger.CreateRemoteFrom(host.UniqueName(), contextProgId); }),
            corvimo::automation::errc::CannotCreateObject);
  EXPECT_EQ(host.ExportCount(stranger.UniqueName()), 0);
  auto introspect = [&](const corvimo::bus::Bridge& caller, const QString& path) {
    return RawCall(caller.Connection(),
                   QDBusMessage::createMethodCall(host.UniqueName(), path,
                                                  QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                  QStringLiteral("Introspect")));
  };
  EXPECT_TRUE(introspect(agent, QStringLiteral("/org/corvimo/Factory"))
                  .arguments()
                  .value(0)
                  .toString()
                  .contains(QLatin1String("org.corvimo.Factory")));
  for (const char* path : {"/org/corvimo/Factory", "/org/corvimo", "/org/corvimo/Object/1"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(introspect(stranger, QString::fromLatin1(path)).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  }
}

}  // namespace
