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
// Every argument is checked before anything is written. Exit codes: 0 the job
// finished, 1 it was cancelled or failed (SIGINT and SIGTERM cancel it), 2
// bad arguments.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <climits>
#include <optional>

#include "bus_job.h"
#include "forms/accessibility.h"
#include "host/command_list.h"
#include "host/installation.h"
#include "host/part.h"
#include "host/simulated_host.h"
#include "job_console.h"
#include "local_job.h"
#include "operator/job_script.h"
#include "operator/scripted_operator.h"
#include "part_job.h"
#include "start_checks.h"
#include "stop_signals.h"
#include "sys/locale.h"
#include "sys/runtime_folder.h"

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

// More measurements than an operator repeats at one machine: each writes its
// reports and keeps its feature in memory.
constexpr int kMaxRepeat = 100;

// A whole number from `minimum` to `maximum` from an option's value.
std::optional<int> WholeNumber(const QString& text, int minimum, int maximum = INT_MAX) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

void PrintReports(const host::SimulatedHost& host) {
  for (const host::ReportFiles& files : host.WrittenReports()) {
    Out() << "Inspection report:\n  " << files.text << "\n  " << files.png;
    for (const QString& page : files.morePngPages) Out() << "\n  " << page;
    Out() << "\n  " << files.pdf << Qt::endl;
  }
  for (const QString& error : host.ReportErrors())
    Err() << "corvimo-host: report not written: " << error << Qt::endl;
}

// The program's options, with their defaults in their descriptions.
struct Options {
  QCommandLineOption out{
      QStringLiteral("out"),
      QStringLiteral("Folder for the host installation and the reports, made when missing; an "
                     "existing one must be yours and writable by you alone "
                     "(default: corvimo-job in the current folder)."),
      QStringLiteral("folder"), QStringLiteral("corvimo-job")};
  QCommandLineOption part{QStringLiteral("part"),
                          QStringLiteral("Part file to put on the table; its bolt circle or grid is measured "
                                         "(default: a plate with a bolt circle of six holes)."),
                          QStringLiteral("file")};
  QCommandLineOption pattern{
      QStringLiteral("pattern"),
      QStringLiteral("Which pattern of the part file is measured, counted from 1 in file "
                     "order (default: 1)."),
      QStringLiteral("n"), QStringLiteral("1")};
  QCommandLineOption touches{
      QStringLiteral("touches"),
      QStringLiteral("Touches per hole, 3 to %1 (default: 4).").arg(host::kMaxTouchesPerCircle),
      QStringLiteral("n"), QStringLiteral("4")};
  QCommandLineOption machine{QStringLiteral("machine-ms"),
                             QStringLiteral("Machine time per command in milliseconds (default: 0)."),
                             QStringLiteral("ms"), QStringLiteral("0")};
  QCommandLineOption who{
      QStringLiteral("operator"),
      QStringLiteral("Who works the agent's windows: \"person\" (the default on a display) or \"scripted\" "
                     "(the default without one)."),
      QStringLiteral("who")};
  QCommandLineOption script{
      QStringLiteral("script"),
      QStringLiteral("The scripted operator's steps from a file instead of those made from the part."),
      QStringLiteral("file")};
  QCommandLineOption wait{
      QStringLiteral("operator-wait-ms"),
      QStringLiteral("How long the scripted operator waits for a window or a control while the machine "
                     "stands still (default: 30000)."),
      QStringLiteral("ms"), QStringLiteral("30000")};
  QCommandLineOption touch{
      QStringLiteral("touch"),
      QStringLiteral("The host runs on a touch screen: numbers go in through the agent's "
                     "keypad, names through its touch keyboard.")};
  QCommandLineOption large{QStringLiteral("large"), QStringLiteral("The host runs in large format.")};
  QCommandLineOption language{
      QStringLiteral("language"),
      QStringLiteral("The host's language id: 1033 English, 1031 German, -1 the pseudo-language PIG "
                     "(default: 1033)."),
      QStringLiteral("id"), QStringLiteral("1033")};
  QCommandLineOption repeat{
      QStringLiteral("repeat"),
      QStringLiteral("Measures a bolt circle N times in one job, 1 to %1: the report's Repeat starts each "
                     "further measurement (default: 1).")
          .arg(kMaxRepeat),
      QStringLiteral("n"), QStringLiteral("1")};
  QCommandLineOption agent{
      QStringLiteral("agent"),
      QStringLiteral("\"bus\": the agent program, started through the D-Bus session bus, runs the job with "
                     "its operator (default: the agent runs in this program)."),
      QStringLiteral("where")};

  void AddTo(QCommandLineParser& parser) const {
    parser.setApplicationDescription(
        QStringLiteral(
            "Runs a bolt-pattern measuring job on the simulated CMM host and writes the inspection "
            "report.\nThe host's probe is a ball of %1 mm (a part file's \"probe <diameter>\" line sets "
            "another) and it keeps %2 mm of clearance to the wall: a hole is measured when it is larger "
            "than the probe and the clearance on each side (%3 mm).\nExit codes: 0 the job finished, 1 it "
            "was cancelled or failed (Ctrl-C and SIGTERM cancel it), 2 bad arguments.")
            .arg(host::kDefaultProbeDiameterMm)
            .arg(host::kHostClearanceMm)
            .arg(host::kDefaultProbeDiameterMm + 2 * host::kHostClearanceMm));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(
        {out, part, pattern, touches, machine, who, script, wait, touch, large, language, repeat, agent});
  }
};

void SetApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("corvimo-host"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CORVIMO_VERSION));
}

// --help and --version answer before a window system is asked for, so they
// work without a display (and with one that can't be reached).
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const Options& options) {
  QCoreApplication early(argc, argv);
  SetApplication();
  QCommandLineParser parser;
  options.AddTo(parser);
  parser.parse(QCoreApplication::arguments());  // faults are the real parse's to report
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    Out() << parser.helpText() << Qt::endl;
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    Out() << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  sys::UsePrivateRuntimeFolder();
  const Options o;
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, o)) return *answered;

  // Without a display the windows are drawn offscreen, for the scripted
  // operator.
  if (!HasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The agent's windows on the accessibility bus whenever one runs.
  forms::PrepareAccessibilityBridge();
  QApplication app(argc, argv);
  SetApplication();
  // From here on Ctrl-C and SIGTERM end the job in order.
  host_app::StopSignals stopSignals;

  QCommandLineParser parser;
  o.AddTo(parser);
  if (!parser.parse(QApplication::arguments())) return BadArguments(parser.errorText());
  if (!parser.positionalArguments().isEmpty()) {
    return BadArguments(
        QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
  }

  // Every argument is checked before anything is written.
  const std::optional<int> touches = WholeNumber(parser.value(o.touches), 3, host::kMaxTouchesPerCircle);
  if (!touches) {
    return BadArguments(
        QStringLiteral("--touches needs a whole number from 3 to %1").arg(host::kMaxTouchesPerCircle));
  }
  const std::optional<int> machineMs = WholeNumber(parser.value(o.machine), 0);
  if (!machineMs) return BadArguments(QStringLiteral("--machine-ms needs a whole number of 0 or more"));
  const std::optional<int> operatorWaitMs = WholeNumber(parser.value(o.wait), 1);
  if (!operatorWaitMs)
    return BadArguments(QStringLiteral("--operator-wait-ms needs a whole number of 1 or more"));
  const std::optional<int> repeat = WholeNumber(parser.value(o.repeat), 1, kMaxRepeat);
  if (!repeat)
    return BadArguments(QStringLiteral("--repeat needs a whole number from 1 to %1").arg(kMaxRepeat));
  bool languageOk = false;
  const int language = parser.value(o.language).toInt(&languageOk);
  if (!languageOk)
    return BadArguments(QStringLiteral("--language needs a language id such as 1033, 1031 or -1"));
  if (const QString missing = host_app::MissingStringTables(language); !missing.isEmpty())
    return BadArguments(missing);
  const bool onBus = parser.isSet(o.agent);
  if (onBus && parser.value(o.agent) != QLatin1String("bus")) {
    return BadArguments(QStringLiteral("--agent takes \"bus\""));
  }
  // The agent program shows its windows on the host's display, and the
  // scripted operator reaches them there; without one, nobody could.
  if (onBus && !HasDisplay()) {
    return BadArguments(QStringLiteral("--agent bus needs a display for the agent program's windows; "
                                       "without one, give the job a virtual display and a session bus "
                                       "of its own: %1")
                            .arg(QLatin1String(host_app::kHeadlessBusJobCommand)));
  }
  bool scripted = !HasDisplay() || qgetenv("QT_QPA_PLATFORM") == "offscreen";
  if (parser.isSet(o.who)) {
    const QString who = parser.value(o.who);
    if (who != QLatin1String("scripted") && who != QLatin1String("person")) {
      return BadArguments(QStringLiteral("--operator takes \"person\" or \"scripted\""));
    }
    if (who == QLatin1String("person") && !HasDisplay()) {
      return BadArguments(QStringLiteral("--operator person needs a display"));
    }
    scripted = who == QLatin1String("scripted");
  }
  if (parser.isSet(o.script)) scripted = true;

  host::SimulatedHostOptions options;
  bool inches = false;
  if (parser.isSet(o.part)) {
    const host::PartReadResult read = host::ReadPartFile(parser.value(o.part));
    if (!read.part) return BadArguments(read.error);
    options.part = *read.part;
    inches = host_app::PartFileInInches(parser.value(o.part));
  }
  const int patternCount = static_cast<int>(options.part.patterns.size());
  const std::optional<int> chosen = WholeNumber(parser.value(o.pattern), 1, std::max(patternCount, 1));
  if (!chosen) {
    return BadArguments(
        QStringLiteral("--pattern needs a whole number from 1 to %1: the part has %1 pattern(s)")
            .arg(patternCount));
  }
  if (patternCount > 0) options.part.pattern = options.part.patterns[static_cast<std::size_t>(*chosen - 1)];
  for (const QString& refusal :
       {host_app::PatternRefusal(options.part.pattern), host_app::ProbeRefusal(options.part, inches)}) {
    if (refusal.isEmpty()) continue;
    return BadArguments(parser.isSet(o.part) ? parser.value(o.part) + QStringLiteral(": ") + refusal
                                             : refusal);
  }
  if (*repeat > 1 && options.part.pattern.kind != 14) {
    return BadArguments(
        QStringLiteral("--repeat needs a bolt circle: a rectangular pattern has no report window"));
  }
  std::optional<QStringList> script;
  if (parser.isSet(o.script)) {
    QFile file(parser.value(o.script));
    if (!file.open(QIODevice::ReadOnly)) {
      return BadArguments(QStringLiteral("cannot read the script %1").arg(file.fileName()));
    }
    script = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString error;
    if (!scripted::ScriptedOperator().AddScript(*script, &error)) {
      return BadArguments(QStringLiteral("the operator's script %1: %2").arg(file.fileName(), error));
    }
  }
  const QString out = QFileInfo(parser.value(o.out)).absoluteFilePath();
  if (const QString refusal = host_app::OutFolderRefusal(out); !refusal.isEmpty())
    return BadArguments(refusal);

  if (const QString refusal = host_app::MakeFolder(out); !refusal.isEmpty())
    return BadArguments(QStringLiteral("--out %1: %2").arg(out, refusal));
  if (const QString refusal = host_app::HoldOutFolder(out); !refusal.isEmpty()) return BadArguments(refusal);
  const QString installFolder = QDir(out).filePath(QStringLiteral("installation"));
  if (const QString refusal = host_app::MakeFolder(installFolder); !refusal.isEmpty())
    return BadArguments(QStringLiteral("--out %1: %2").arg(out, refusal));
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
  options.context.touchScreen = parser.isSet(o.touch);
  options.context.largeFormat = parser.isSet(o.large);
  options.context.language = language;
  options.reportFolder = QDir(out).filePath(QStringLiteral("reports"));
  // A grid has no report window; the host reports it by itself, so every job
  // leaves its measured values.
  options.reportEveryKeptFeature = true;
  const QString choice = host_app::PatternChoice(options.part, *chosen);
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
  if (!partJob.job) {
    Err() << "corvimo-host: " << partJob.error << Qt::endl;
    return 1;
  }
  Out() << partJob.summary << (choice.isEmpty() ? QString() : QStringLiteral("; ") + choice) << Qt::endl;

  host_app::LocalJobOptions job;
  job.command = partJob.command;
  job.stepTimeoutMs = *operatorWaitMs;
  job.stopSignals = &stopSignals;
  if (scripted) {
    if (script) {
      job.script = *script;
    } else {
      scripted::JobDescription description = *partJob.job;
      description.pointsPerCircle = *touches;
      description.decimalSeparator = sys::DecimalSeparator();
      description.touchEntry = parser.isSet(o.touch);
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
