// corvimo-host: runs a measuring job on the simulated host.
//
// Lays out a host installation (registry hive, program information file,
// string tables, help, report graphics library) in an output folder, puts the
// default part on the virtual machine's table, measures its bolt circle with
// a scripted operator in the agent's place and writes the inspection report
// as text, PNG and PDF. With --agent bus the agent program itself runs the job
// instead, started through the D-Bus session bus, its windows worked by the
// operator.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

#include "bus_job.h"
#include "host/installation.h"
#include "host/part.h"
#include "host/scripted_job.h"
#include "host/simulated_host.h"

using namespace corvimo;

namespace {

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}

QTextStream& Err() {
  static QTextStream err(stderr);
  return err;
}

}  // namespace

int main(int argc, char** argv) {
  // The job needs no screen; without a display it draws offscreen.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvimo-host"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Runs a bolt-circle measuring job on the simulated CMM host."));
  parser.addHelpOption();
  const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the installation and reports."),
                                     QStringLiteral("folder"), QStringLiteral("corvimo-job"));
  const QCommandLineOption partOption(QStringLiteral("part"), QStringLiteral("Part file to put on the table."),
                                      QStringLiteral("file"));
  const QCommandLineOption touchesOption(QStringLiteral("touches"), QStringLiteral("Touches per hole (3 or more)."),
                                         QStringLiteral("n"), QStringLiteral("4"));
  const QCommandLineOption machineOption(QStringLiteral("machine-ms"),
                                         QStringLiteral("Machine time per command in milliseconds."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption agentOption(
      QStringLiteral("agent"),
      QStringLiteral("\"bus\": the agent program, started through the D-Bus session bus, runs the job "
                     "with its operator (else a scripted operator plays the agent)."),
      QStringLiteral("where"));
  parser.addOptions({outOption, partOption, touchesOption, machineOption, agentOption});
  parser.process(app);

  bool touchesOk = false;
  bool machineOk = false;
  const int touches = parser.value(touchesOption).toInt(&touchesOk);
  const int machineMs = parser.value(machineOption).toInt(&machineOk);
  if (!touchesOk || touches < 3 || !machineOk || machineMs < 0) {
    Err() << "corvimo-host: --touches needs a whole number of 3 or more, --machine-ms one of 0 or more\n";
    return 2;
  }

  host::SimulatedHostOptions options;
  if (parser.isSet(partOption)) {
    const host::PartReadResult read = host::ReadPartFile(parser.value(partOption));
    if (!read.part) {
      Err() << "corvimo-host: " << read.error << '\n';
      return 2;
    }
    options.part = *read.part;
  }

  const QString out = QFileInfo(parser.value(outOption)).absoluteFilePath();
  const QString installFolder = QDir(out).filePath(QStringLiteral("installation"));
  if (!QDir().mkpath(installFolder)) {
    Err() << "corvimo-host: cannot create " << installFolder << '\n';
    return 1;
  }
  QString error;
  const std::optional<host::Installation> installation = host::LayOutInstallation(installFolder, {}, &error);
  if (!installation) {
    Err() << "corvimo-host: installation not laid out: " << error << '\n';
    return 1;
  }
  // Everything below reads this installation's registry.
  qputenv("CORVIMO_REGISTRY", installation->registryFile.toLocal8Bit());
  Out() << "Host installation: " << installation->folder << '\n';

  options.context = installation->MakeContextSettings();
  options.context.machineTimeMs = machineMs;
  options.reportFolder = QDir(out).filePath(QStringLiteral("reports"));
  host::SimulatedHost simulatedHost(&*installation, options);

  if (parser.isSet(agentOption)) {
    if (parser.value(agentOption) != QLatin1String("bus")) {
      Err() << "corvimo-host: --agent takes \"bus\"\n";
      return 2;
    }
    const int code = host_app::RunJobWithAgentOnBus(simulatedHost, *installation, Out(), Err());
    for (const host::ReportFiles& files : simulatedHost.WrittenReports()) {
      Out() << "Inspection report:\n  " << files.text << "\n  " << files.png << "\n  " << files.pdf << '\n';
    }
    return code;
  }

  host::ScriptedJobOptions job;
  job.touchesPerCircle = touches;
  job.progress = [](const QString& line) { Out() << line << Qt::endl; };
  const host::ScriptedJobResult result = host::RunScriptedBoltCircleJob(simulatedHost, job);
  if (!result.ok) {
    Err() << "corvimo-host: the job stopped: " << result.error << '\n';
    return 1;
  }
  Out() << "Job finished: " << result.commandsPosted << " commands posted\n";
  for (const host::ReportFiles& files : simulatedHost.WrittenReports()) {
    Out() << "Inspection report:\n  " << files.text << "\n  " << files.png << "\n  " << files.pdf << '\n';
  }
  Out().flush();
  return 0;
}
