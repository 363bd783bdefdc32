// The other process of the bus tests: serves the test class on the bus that
// started it and ends when its last client has released its objects or left
// the bus, or when that bus goes away.
#include "bus/bridge.h"
#include "test_objects.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QDBusConnection connection = qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS")
                                         ? QDBusConnection::connectToBus(QDBusConnection::ActivationBus,
                                                                         QStringLiteral("starter"))
                                         : QDBusConnection::sessionBus();
  corvimo::bus::Bridge bridge(connection);
  QString error;
  if (!bridge.IsReady() ||
      !bridge.Serve(QString::fromLatin1(corvimo::bus::testing::kTestProgId),
                    [] { return std::make_shared<corvimo::bus::testing::TestObject>(); }, &error)) {
    std::fprintf(stderr, "bus_test_server: %s\n", qPrintable(error));
    return 1;
  }
  QObject::connect(&bridge, &corvimo::bus::Bridge::peerVanished, &app, [&bridge, &app] {
    if (bridge.ExportCount() == 0) app.quit();
  });
  QObject::connect(&bridge, &corvimo::bus::Bridge::peerReleasedAll, &app, [&bridge, &app] {
    if (bridge.ExportCount() == 0) app.quit();
  });
  QObject::connect(&bridge, &corvimo::bus::Bridge::busDisconnected, &app, &QCoreApplication::quit);
  return app.exec();
}
