// corvimo-host: runs a measuring job on the simulated host.
//
// Lays out a host installation (registry hive, program information file,
// string tables, help, report graphics library) in an output folder, puts a
// part on the virtual machine's table and has the agent measure its bolt
// circle or rectangular pattern; the host writes the inspection report as
// text, PNG and PDF. On a display a person works the agent's windows; without
// one (or with --operator scripted) the scripted operator works the same
// windows offscreen, with the values of the part on the table. With --agent
// bus the agent program runs the job instead, started through the D-Bus
// session bus in a process for this host alone (the scripted operator's steps
// go with it, for an agent program that has that operator).
//
// Exit codes: 0 the job finished, 1 it was cancelled or failed, 2 bad
// arguments.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "bus_job.h"
#include "forms/accessibility.h"
#include "host/installation.h"
#include "host/part.h"
#include "host/simulated_host.h"
#include "job_console.h"
#include "local_job.h"
#include "operator/job_script.h"
#include "part_job.h"
#include "sys/locale.h"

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

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int BadArguments(const QString& why) {
  Err() << "corvimo-host: " << why << "\nTry 'corvimo-host --help'." << Qt::endl;
  return 2;
}

// A whole number of at least `minimum` from an option's value.
std::optional<int> WholeNumber(const QString& text, int minimum) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < minimum) return std::nullopt;
  return value;
}

void PrintReports(const host::SimulatedHost& host) {
  for (const host::ReportFiles& files : host.WrittenReports()) {
    Out() << "Inspection report:\n  " << files.text << "\n  " << files.png << "\n  " << files.pdf << Qt::endl;
  }
  for (const QString& error : host.ReportErrors())
    Err() << "corvimo-host: report not written: " << error << Qt::endl;
}

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says on every window brought forward that it can't
// raise one; that says nothing about the job.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support raise()"))) return;
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  previousHandler = qInstallMessageHandler(QuietMessages);
  // Without a display the windows are drawn offscreen, for the scripted
  // operator.
  if (!HasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The agent's windows on the accessibility bus whenever one runs.
  forms::PrepareAccessibilityBridge();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvimo-host"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Runs a bolt-pattern measuring job on the simulated CMM host.\n"
                     "Exit codes: 0 the job finished, 1 it was cancelled or failed, 2 bad arguments."));
  parser.addHelpOption();
  const QCommandLineOption outOption(QStringLiteral("out"),
                                     QStringLiteral("Folder for the installation and reports."),
                                     QStringLiteral("folder"), QStringLiteral("corvimo-job"));
  const QCommandLineOption partOption(
      QStringLiteral("part"),
      QStringLiteral(
          "Part file to put on the table; its bolt circle or grid is measured (default: a bolt circle "
          "of six holes)."),
      QStringLiteral("file"));
  const QCommandLineOption touchesOption(QStringLiteral("touches"),
                                         QStringLiteral("Touches per hole (3 or more)."), QStringLiteral("n"),
                                         QStringLiteral("4"));
  const QCommandLineOption machineOption(QStringLiteral("machine-ms"),
                                         QStringLiteral("Machine time per command in milliseconds."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption operatorOption(
      QStringLiteral("operator"),
      QStringLiteral("Who works the agent's windows: \"person\" (on a display, the default there) or "
                     "\"scripted\" (the default without a display)."),
      QStringLiteral("who"));
  const QCommandLineOption scriptOption(
      QStringLiteral("script"),
      QStringLiteral("The scripted operator's steps from a file instead of those made from the part."),
      QStringLiteral("file"));
  const QCommandLineOption waitOption(
      QStringLiteral("operator-wait-ms"),
      QStringLiteral("How long the scripted operator waits for a window or a control while the machine "
                     "stands still (default 30000)."),
      QStringLiteral("ms"), QStringLiteral("30000"));
  const QCommandLineOption touchOption(
      QStringLiteral("touch"),
      QStringLiteral("The host runs on a touch screen: numbers through the keypad."));
  const QCommandLineOption largeOption(QStringLiteral("large"),
                                       QStringLiteral("The host runs in large format."));
  const QCommandLineOption languageOption(
      QStringLiteral("language"),
      QStringLiteral("The host's language id: 1033 English, 1031 German, -1 the pseudo-language PIG."),
      QStringLiteral("id"), QStringLiteral("1033"));
  const QCommandLineOption repeatOption(
      QStringLiteral("repeat"),
      QStringLiteral("Measure the bolt circle N times in one job: the report's Repeat starts each further "
                     "measurement."),
      QStringLiteral("n"), QStringLiteral("1"));
  const QCommandLineOption agentOption(
      QStringLiteral("agent"),
      QStringLiteral("\"bus\": the agent program, started through the D-Bus session bus, runs the job with "
                     "its operator (else the agent runs in this program)."),
      QStringLiteral("where"));
  parser.addOptions({outOption, partOption, touchesOption, machineOption, operatorOption, scriptOption,
                     waitOption, touchOption, largeOption, languageOption, repeatOption, agentOption});
  if (!parser.parse(QApplication::arguments())) return BadArguments(parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) {
    Out() << parser.helpText() << Qt::endl;
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return BadArguments(
        QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
  }

  const std::optional<int> touches = WholeNumber(parser.value(touchesOption), 3);
  if (!touches) return BadArguments(QStringLiteral("--touches needs a whole number of 3 or more"));
  const std::optional<int> machineMs = WholeNumber(parser.value(machineOption), 0);
  if (!machineMs) return BadArguments(QStringLiteral("--machine-ms needs a whole number of 0 or more"));
  const std::optional<int> operatorWaitMs = WholeNumber(parser.value(waitOption), 1);
  if (!operatorWaitMs)
    return BadArguments(QStringLiteral("--operator-wait-ms needs a whole number of 1 or more"));
  const std::optional<int> repeat = WholeNumber(parser.value(repeatOption), 1);
  if (!repeat) return BadArguments(QStringLiteral("--repeat needs a whole number of 1 or more"));
  bool languageOk = false;
  const int language = parser.value(languageOption).toInt(&languageOk);
  if (!languageOk)
    return BadArguments(QStringLiteral("--language needs a language id such as 1033, 1031 or -1"));
  const bool onBus = parser.isSet(agentOption);
  if (onBus && parser.value(agentOption) != QLatin1String("bus")) {
    return BadArguments(QStringLiteral("--agent takes \"bus\""));
  }
  bool scripted = !HasDisplay() || qgetenv("QT_QPA_PLATFORM") == "offscreen";
  if (parser.isSet(operatorOption)) {
    const QString who = parser.value(operatorOption);
    if (who != QLatin1String("scripted") && who != QLatin1String("person")) {
      return BadArguments(QStringLiteral("--operator takes \"person\" or \"scripted\""));
    }
    if (who == QLatin1String("person") && !HasDisplay()) {
      return BadArguments(QStringLiteral("--operator person needs a display"));
    }
    scripted = who == QLatin1String("scripted");
  }
  if (parser.isSet(scriptOption)) scripted = true;

  host::SimulatedHostOptions options;
  bool inches = false;
  if (parser.isSet(partOption)) {
    const host::PartReadResult read = host::ReadPartFile(parser.value(partOption));
    if (!read.part) return BadArguments(read.error);
    options.part = *read.part;
    inches = host_app::PartFileInInches(parser.value(partOption));
  }
  std::optional<QStringList> script;
  if (parser.isSet(scriptOption)) {
    QFile file(parser.value(scriptOption));
    if (!file.open(QIODevice::ReadOnly)) {
      return BadArguments(QStringLiteral("cannot read the script %1").arg(file.fileName()));
    }
    script = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  }

  const QString out = QFileInfo(parser.value(outOption)).absoluteFilePath();
  const QString installFolder = QDir(out).filePath(QStringLiteral("installation"));
  if (!QDir().mkpath(installFolder)) {
    Err() << "corvimo-host: cannot create " << installFolder << Qt::endl;
    return 1;
  }
  QString error;
  const std::optional<host::Installation> installation = host::LayOutInstallation(installFolder, {}, &error);
  if (!installation) {
    Err() << "corvimo-host: installation not laid out: " << error << Qt::endl;
    return 1;
  }
  // Everything below reads this installation's registry.
  qputenv("CORVIMO_REGISTRY", installation->registryFile.toLocal8Bit());
  Out() << "Host installation: " << installation->folder << Qt::endl;

  options.context = installation->MakeContextSettings();
  options.context.machineTimeMs = *machineMs;
  options.context.touchScreen = parser.isSet(touchOption);
  options.context.largeFormat = parser.isSet(largeOption);
  options.context.language = language;
  options.reportFolder = QDir(out).filePath(QStringLiteral("reports"));
  host::SimulatedHost simulatedHost(&*installation, options);
  if (inches) {
    // An inch part: the host works in inches, and offers the part's pattern
    // in them.
    simulatedHost.Store()->Modify([](host::CoreDataBlock& block) { block.inches = 1; });
    simulatedHost.Cmm()->PresetCurrentFeature();
  }
  host_app::PrintJobOnConsole(*simulatedHost.Context(), Out());

  const int decimals = simulatedHost.Store()->With([](const host::CoreDataBlock& b) { return b.s6a[1]; });
  const host_app::PartJob partJob = host_app::DescribePartJob(options.part, inches, decimals);
  if (!partJob.job) return BadArguments(partJob.error);
  if (*repeat > 1 && partJob.job->pattern != scripted::JobDescription::Pattern::BoltCircle) {
    return BadArguments(
        QStringLiteral("--repeat needs a bolt circle: a rectangular pattern has no report window"));
  }
  Out() << partJob.summary << Qt::endl;

  host_app::LocalJobOptions job;
  job.command = partJob.command;
  job.stepTimeoutMs = *operatorWaitMs;
  if (scripted) {
    if (script) {
      job.script = *script;
    } else {
      scripted::JobDescription description = *partJob.job;
      description.pointsPerCircle = *touches;
      description.decimalSeparator = sys::DecimalSeparator();
      description.touchEntry = parser.isSet(touchOption);
      description.measurements = *repeat;
      // The operator names the features BC1, BC2, ... (a rectangular
      // pattern has no report window to name it in).
      for (int i = 1; i <= *repeat; ++i) description.featureNames << QStringLiteral("BC%1").arg(i);
      job.script = scripted::ScriptFor(description);
    }
  }
  const int code = onBus ? host_app::RunJobWithAgentOnBus(simulatedHost, *installation, job, Out(), Err())
                         : host_app::RunLocalJob(simulatedHost, job, Out(), Err());
  PrintReports(simulatedHost);
  return code;
}
