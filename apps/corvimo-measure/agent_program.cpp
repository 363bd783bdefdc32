// corvimo-measure: the measuring agent as a program of its own.
//
// The bus starts it (bus activation) the first time a host asks for
// "Corvimo.Measure". That first process is the launcher: it answers each
// host's org.corvimo.Launcher.Start by starting this program once more for
// that host (--serve-for), so every host has an agent process of its own
// which no other client of the bus can reach. The agent process makes the
// host's core data and feature command library from the class library that
// the host's installation names in its class registry (Bin/Classes.ini below
// the install folder of the registry hive the host handed over), and asks the
// host itself for the classes the registry says it serves ("bus"). It ends
// when its host has released its agent or left the bus.
//
//   corvimo-measure [--address ADDRESS] [--serve-for HOST]
//   corvimo-measure --help | --version
#include "agent_program.h"

#include "agent/measure.h"
#include "agent_server.h"
#include "bus/bridge.h"
#include "bus/creation_environment.h"
#include "bus/installed_classes.h"
#include "bus/process_launcher.h"
#include "forms/accessibility.h"
#include "platform/settings.h"
#include "sys/paths.h"
#include "sys/registry.h"
#include "sys/runtime_folder.h"
#include "sys/trusted_file.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#ifndef CORVIMO_VERSION
#define CORVIMO_VERSION "0"
#endif

namespace corvimo::measure_app {
namespace {

constexpr int kBadArguments = 2;
constexpr int kCannotStart = 1;

const char* const kHelp =
    "Usage: corvimo-measure [--address ADDRESS]\n"
    "\n"
    "The Corvimo measuring agent: the automation server of the class \"Corvimo.Measure\"\n"
    "that a CMM host creates to measure a bolt circle or a rectangular pattern of holes.\n"
    "\n"
    "A host does not run this program itself. It asks the D-Bus session bus for the\n"
    "class: the bus starts this program from its activation file\n"
    "(org.corvimo.progid.corvimo.measure.service), which then starts an agent process\n"
    "for each host, with the host's installation (CORVIMO_REGISTRY) and display. The\n"
    "protocol is org.corvimo.Launcher.Start(s progId, a{ss} environment) on the bus\n"
    "name org.corvimo.progid.corvimo.measure, then org.corvimo.Factory.CreateObject on\n"
    "the process it names (see PROTOCOL.md of the Corvimo sources).\n"
    "\n"
    "Options:\n"
    "  --address ADDRESS   the bus to serve on (default: the bus that started it, or the\n"
    "                      session bus)\n"
    "  --help              this text\n"
    "  --version           the program's version\n";

QDBusConnection ConnectToBus(const QString& address, const QString& name) {
  if (!address.isEmpty()) return QDBusConnection::connectToBus(address, name);
  if (qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS")) {
    return QDBusConnection::connectToBus(QDBusConnection::ActivationBus, name);
  }
  return QDBusConnection::sessionBus();
}

// The class registry of the host installation the registry hive points at.
QString ClassRegistryFile(QString* why) {
  try {
    const QString bin = platform::GetBinDirectory();
    return sys::ToNativePath(bin + QLatin1Char('\\') + QLatin1String(bus::kClassRegistryFile));
  } catch (const std::exception& e) {
    *why = QStringLiteral("no host installation: %1").arg(QString::fromUtf8(e.what()));
    return {};
  }
}

// The launcher: the bus's "Corvimo.Measure", which starts an agent process
// per host. It needs no display of its own.
int RunLauncher(int argc, char** argv, const QString& address, const ProgramOptions& options) {
  QCoreApplication app(argc, argv);
  QDBusConnection connection = ConnectToBus(address, QStringLiteral("corvimo-measure"));
  bus::ProcessLauncher::Options launch;
  launch.progId = QString::fromLatin1(agent::kMeasureProgId);
  launch.program = QCoreApplication::applicationFilePath();
  if (!address.isEmpty()) launch.arguments << QStringLiteral("--address") << address;
  // A host may set its own agent's exit watchdog (a test that must see a
  // hang switches it off); the launcher's environment does not reach it.
  launch.extraVariables = options.extraVariables;
  launch.extraVariables << QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS");
  bus::ProcessLauncher launcher(connection, launch);
  QString why;
  if (!launcher.Serve(&why)) {
    std::fprintf(stderr, "corvimo-measure: cannot serve %s: %s\n", agent::kMeasureProgId, qPrintable(why));
    return kCannotStart;
  }
  QObject::connect(&launcher, &bus::ProcessLauncher::finished, &app, &QCoreApplication::quit);
  connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                     QStringLiteral("Disconnected"), &app, SLOT(quit()));
  return QCoreApplication::exec();
}

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// A platform plugin that cannot reach its display ends the program through
// a fatal message; the launcher (and so the host) hears why in one line.
QString lastWarning;
void TellWhyNoWindows(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtWarningMsg || type == QtCriticalMsg) lastWarning = message;
  if (type != QtFatalMsg) return;
  const QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
  bus::AnnounceFailure(QStringLiteral("the agent cannot show its windows on \"%1\" (QT_QPA_PLATFORM \"%2\"): %3")
                           .arg(display, qEnvironmentVariable("QT_QPA_PLATFORM"),
                                lastWarning.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : lastWarning));
  std::_Exit(kCannotStart);
}

// An agent process: serves "Corvimo.Measure" to the one host it is for.
int RunAgentProcess(int argc, char** argv, const QString& address, const QString& host,
                    const ProgramOptions& options) {
  if (!HasDisplay()) {
    bus::AnnounceFailure(
        QStringLiteral("the agent has no display for its windows: the host handed over none of DISPLAY, "
                       "WAYLAND_DISPLAY and QT_QPA_PLATFORM"));
    return kCannotStart;
  }
  // The agent's windows on the accessibility bus whenever one runs.
  forms::PrepareAccessibilityBridge();
  const QtMessageHandler previous = qInstallMessageHandler(TellWhyNoWindows);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  QApplication::setApplicationName(QStringLiteral("corvimo-measure"));
  // Closing the agent's last window is not the end: the host decides that.
  QApplication::setQuitOnLastWindowClosed(false);

  bus::Bridge bridge(ConnectToBus(address, QStringLiteral("corvimo-measure")));
  if (!bridge.IsReady()) {
    bus::AnnounceFailure(QStringLiteral("no connection to the bus"));
    return kCannotStart;
  }

  QString why;
  if (!UseCheckedHive(&why)) {
    bus::AnnounceFailure(why);
    return kCannotStart;
  }
  bus::InstalledClasses classes;
  classes.SetHost(&bridge, host);
  const QString registry = ClassRegistryFile(&why);
  if (registry.isEmpty() || !classes.Load(registry, &why)) {
    // Without its host's classes the agent cannot measure: the host hears
    // why instead of an agent that fails later.
    bus::AnnounceFailure(why);
    return kCannotStart;
  }
  classes.InstallResolver();
  agent::RegisterMeasureClass();

  AgentServer server(bridge, host);
  server.SetExitGrace(ExitWatchdogMs(800));
  server.Serve();
  server.StartIdleTimer();
  bus::AnnounceReady(bridge.UniqueName());
  if (options.started) options.started();
  return QApplication::exec();
}

}  // namespace

bool UseCheckedHive(QString* why) {
  // The hive names the installation whose libraries this process loads: a
  // hive somebody else could write, or reach by a link of theirs, is not
  // followed. Every later read goes to the file that passed, by its canonical
  // path, whose folders nobody else may change (the registry layer reads and
  // writes the hive by name, so a descriptor cannot stand in for it).
  const sys::TrustedFile hive(sys::registry::HivePath());
  if (!hive.IsOpen()) {
    *why = QStringLiteral("the registry hive is not used: %1").arg(hive.Why());
    return false;
  }
  qputenv("CORVIMO_REGISTRY", QFile::encodeName(hive.CanonicalPath()));
  return true;
}

int RunAgentProgram(int argc, char** argv, const ProgramOptions& options) {
  sys::UsePrivateRuntimeFolder();
  // The arguments are read before any application object exists: --help and
  // --version need no display, and a bad option is told plainly.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption versionOption(QStringLiteral("version"));
  const QCommandLineOption addressOption(QStringLiteral("address"), QString(), QStringLiteral("address"));
  const QCommandLineOption hostOption(QStringLiteral("serve-for"), QString(), QStringLiteral("host"));
  parser.addOptions({helpOption, versionOption, addressOption, hostOption});
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "corvimo-measure: %s\nTry 'corvimo-measure --help'.\n", qPrintable(parser.errorText()));
    return kBadArguments;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "corvimo-measure: unexpected argument \"%s\"\nTry 'corvimo-measure --help'.\n",
                 qPrintable(parser.positionalArguments().first()));
    return kBadArguments;
  }
  if (parser.isSet(helpOption)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (parser.isSet(versionOption)) {
    std::printf("corvimo-measure %s\n", CORVIMO_VERSION);
    return 0;
  }
  const QString address = parser.value(addressOption);
  if (!parser.isSet(hostOption)) return RunLauncher(argc, argv, address, options);
  const QString host = parser.value(hostOption);
  if (!host.startsWith(QLatin1Char(':'))) {
    std::fprintf(stderr, "corvimo-measure: --serve-for takes the host's unique bus name, not \"%s\"\n",
                 qPrintable(host));
    return kBadArguments;
  }
  return RunAgentProcess(argc, argv, address, host, options);
}

}  // namespace corvimo::measure_app
