// corvimo-measure: the measuring agent as a program of its own.
//
// The bus starts it (bus activation) the first time a host creates
// "Corvimo.Measure". It serves that class on the bus, one agent per host
// request; the agent's calls on its host travel back over the bus. The host's
// core data and feature command library are made in this process from the
// class library that the host's installation names in its class registry
// (Bin/Classes.ini below the install folder of the registry hive); the host's
// context server is reached on the bus. The program ends when its hosts have
// released their agents or left the bus.
//
//   corvimo-measure [--address ADDRESS]
//
// Without --address it connects to the bus that started it, else to the
// session bus.
#include "agent_program.h"

#include "agent/measure.h"
#include "agent_server.h"
#include "bus/bridge.h"
#include "bus/installed_classes.h"
#include "forms/accessibility.h"
#include "platform/settings.h"
#include "sys/paths.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>

#include <cstdio>

namespace corvimo::measure_app {
namespace {

QDBusConnection ConnectToBus(const QString& address) {
  if (!address.isEmpty()) return QDBusConnection::connectToBus(address, QStringLiteral("corvimo-measure"));
  if (qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS")) {
    return QDBusConnection::connectToBus(QDBusConnection::ActivationBus, QStringLiteral("corvimo-measure"));
  }
  return QDBusConnection::sessionBus();
}

// The class registry of the host installation the registry hive points at.
QString ClassRegistryFile() {
  try {
    const QString bin = platform::GetBinDirectory();
    return sys::ToNativePath(bin + QLatin1Char('\\') + QLatin1String(bus::kClassRegistryFile));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvimo-measure: no host installation: %s\n", e.what());
    return {};
  }
}

}  // namespace

int RunAgentProgram(int argc, char** argv, const std::function<void()>& started) {
  // The agent's windows on the accessibility bus whenever one runs.
  forms::PrepareAccessibilityBridge();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvimo-measure"));
  // Closing the agent's last window is not the end: the host decides that.
  QApplication::setQuitOnLastWindowClosed(false);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The Corvimo measuring agent, served on the D-Bus session bus."));
  parser.addHelpOption();
  const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Bus address to serve on."),
                                         QStringLiteral("address"));
  parser.addOption(addressOption);
  parser.process(app);

  bus::Bridge bridge(ConnectToBus(parser.value(addressOption)));
  if (!bridge.IsReady()) {
    std::fprintf(stderr, "corvimo-measure: no connection to the bus\n");
    return 1;
  }

  bus::InstalledClasses classes;
  classes.SetBridge(&bridge);
  QString why;
  if (!classes.Load(ClassRegistryFile(), &why)) {
    std::fprintf(stderr, "corvimo-measure: %s; the host's classes are looked for on the bus\n", qPrintable(why));
  }
  classes.InstallResolver();
  agent::RegisterMeasureClass();

  measure_app::AgentServer server(bridge);
  if (!server.Serve(&why)) {
    std::fprintf(stderr, "corvimo-measure: cannot serve %s: %s\n", agent::kMeasureProgId, qPrintable(why));
    return 1;
  }
  server.StartIdleTimer();
  if (started) started();
  return QApplication::exec();
}

}  // namespace corvimo::measure_app
