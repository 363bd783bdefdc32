// corvimo-host as a person runs it from the shell, without a display: the
// real agent in the program, its windows worked offscreen by the scripted
// operator with the values of the part on the table. Each case is one whole
// job in a process of its own, judged by its exit code, what it prints and
// the report files the host writes.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

namespace {

struct HostRun {
  int exitCode = -1;
  QString output;
  QString errors;
  QString reports;  // the folder of the report files
};

// Runs corvimo-host with the arguments (an --out into a scratch folder is
// added unless they name one) and the extra environment entries NAME=value
// (a NAME alone is unset).
HostRun RunHost(const QTemporaryDir& scratch, QStringList args, const QStringList& environment = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("CORVIMO_REGISTRY"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (const QString& entry : environment) {
    if (entry.contains(QLatin1Char('='))) {
      env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    } else {
      env.remove(entry);
    }
  }
  QString out = QDir(scratch.path()).filePath(QStringLiteral("job"));
  const qsizetype named = args.indexOf(QStringLiteral("--out"));
  if (named >= 0) {
    out = args.value(named + 1);
  } else {
    args << QStringLiteral("--out") << out;
  }
  QProcess host;
  host.setProcessEnvironment(env);
  host.start(QStringLiteral(CORVIMO_HOST_PROGRAM), args);
  HostRun run;
  if (!host.waitForFinished(90000)) {
    host.kill();
    host.waitForFinished();
    ADD_FAILURE() << "corvimo-host did not end: " << args.join(QLatin1Char(' ')).toStdString();
  }
  run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
  run.output = QString::fromUtf8(host.readAllStandardOutput());
  run.errors = QString::fromUtf8(host.readAllStandardError());
  run.reports = QDir(out).filePath(QStringLiteral("reports"));
  return run;
}

QString WriteFile(const QTemporaryDir& scratch, const QString& name, const QString& text) {
  const QString path = QDir(scratch.path()).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  return path;
}

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The commands the host reports with a status other than 0.
QStringList FailedCommands(const QString& output) {
  static const QRegularExpression kFailed(QStringLiteral("^Command .*: status [1-9].*$"),
                                          QRegularExpression::MultilineOption);
  QStringList failed;
  for (auto it = kFailed.globalMatch(output); it.hasNext();) failed << it.next().captured();
  return failed;
}

std::string Printed(const HostRun& run) { return (run.output + run.errors).toStdString(); }

TEST(HostJob, TheDefaultBoltCircleIsMeasuredAndReported) {
  QTemporaryDir scratch;
  const HostRun run = RunHost(scratch, {QStringLiteral("--touches"), QStringLiteral("5")});
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  EXPECT_TRUE(run.output.contains(
      QRegularExpression(QStringLiteral("Inspection report:\\n(  .*\\n)*  .*/BC1\\.pdf\\n"))))
      << Printed(run);
  EXPECT_TRUE(run.output.contains(QLatin1String("Agent Corvimo.Measure: Initialize(context, \"CIRCLE\")")));
  EXPECT_TRUE(run.output.contains(QLatin1String("Command 1 \"PR\": status 0")));
  EXPECT_TRUE(run.output.contains(QLatin1String("Operator: window FormInspectionRpt")));
  EXPECT_TRUE(run.output.contains(
      QRegularExpression(QStringLiteral("Instruction array \\(0 to \\d+\\):\\n  0: 3\\n  1: BC1Measure"))))
      << Printed(run);
  EXPECT_TRUE(run.output.contains(QLatin1String("AgentComplete(False)")));
  EXPECT_TRUE(FailedCommands(run.output).isEmpty()) << FailedCommands(run.output).join('\n').toStdString();

  const QString text = ReadText(QDir(run.reports).filePath(QStringLiteral("BC1.txt")));
  EXPECT_TRUE(text.contains(QLatin1String("Feature name:         BC1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("Feature type:         Circle")));
  EXPECT_TRUE(text.contains(QLatin1String("Graph: 6 holes")));
  EXPECT_FALSE(QImage(QDir(run.reports).filePath(QStringLiteral("BC1.png"))).isNull());
  EXPECT_GT(QFileInfo(QDir(run.reports).filePath(QStringLiteral("BC1.pdf"))).size(), 0);
  // Every file the job wrote is named, the further pages of the report too.
  const QStringList written = QDir(run.reports).entryList(QDir::Files);
  EXPECT_TRUE(written.contains(QStringLiteral("BC1-page2.png"))) << written.join(' ').toStdString();
  for (const QString& file : written)
    EXPECT_TRUE(run.output.contains(QDir(run.reports).filePath(file))) << file.toStdString();
}

// What the operator chooses in the report window is what the host prints:
// the name, the headings, the rows, the columns and the graph.
TEST(HostJob, TheReportShowsWhatTheOperatorChose) {
  QTemporaryDir scratch;
  // The pages show the part's pattern as the host offers it: the operator
  // only confirms them, then lays out the report.
  const QString script = WriteFile(scratch, QStringLiteral("layout.script"), QStringLiteral(R"(
page 0
click cmdNext
page 1
click cmdNext
page 2
click cmdNext
page 3
click cmdNext
page 4
click cmdNext
window FormInspectionRpt
enter txtFeatureName PLATE7
click chkFeatureType      # no feature type heading
click chkShowGraph        # no graph
click txtRowTitle 3       # the fourth row, TP, taken out
type cboRowTitle (
click txtColTitle 5       # the sixth column, Out, taken out
type cboColTitle (
click cmdOK
)"));
  const HostRun run = RunHost(scratch, {QStringLiteral("--script"), script});
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  EXPECT_TRUE(run.output.contains(QLatin1String("\"RP %#ANPMD:X,Y,DI\": status 0"))) << Printed(run);

  const QString text = ReadText(QDir(run.reports).filePath(QStringLiteral("PLATE7.txt")));
  ASSERT_FALSE(text.isEmpty()) << Printed(run);
  const QString pattern = text.section(QStringLiteral("Circle 1"), 0, 0);
  EXPECT_TRUE(pattern.contains(QLatin1String("Feature name:         PLATE7")));
  EXPECT_FALSE(pattern.contains(QLatin1String("Feature type:")));
  EXPECT_TRUE(pattern.contains(
      QRegularExpression(QStringLiteral("^DI +99\\.9"), QRegularExpression::MultilineOption)));
  EXPECT_FALSE(
      pattern.contains(QRegularExpression(QStringLiteral("^PS "), QRegularExpression::MultilineOption)))
      << pattern.toStdString();
  EXPECT_TRUE(pattern.contains(QLatin1String("Dev")));
  EXPECT_FALSE(pattern.contains(QLatin1String("Out")));
  EXPECT_FALSE(text.contains(QLatin1String("Graph:")));
  EXPECT_FALSE(QImage(QDir(run.reports).filePath(QStringLiteral("PLATE7.png"))).isNull());
}

// Every kind of pattern a part file lays out is measured whole, with the
// operator's values read off the part, and leaves its report: a bolt circle
// the one its report window writes, a grid (no report window) the one the
// host writes of it, under the pattern's name.
TEST(HostJob, PartsOfEveryKindAreMeasured) {
  struct Case {
    const char* name;
    const char* part;
    const char* command;
    QStringList posted;    // commands that must have gone through
    const char* report;    // the text report's file
    QStringList reported;  // lines of it
  };
  const Case cases[] = {
      {"grid of holes",
       "corvimo-part 1\ngrid 20 20 2 2 40 30 8\n",
       "RECTANGLE",
       {QStringLiteral("\"BP 15,XY,4"), QStringLiteral("\"CS 4,60,50,-10,8,4,INT\": status 0")},
       "RP1.txt",
       {QStringLiteral("Feature type:         Rectangular pattern"), QStringLiteral("X          20.0"),
        QStringLiteral("DI          7.9"), QStringLiteral("Circle 4")}},
      {"bosses on the YZ plane",
       "corvimo-part 1\nplane YZ\nthickness 20\nform boss 12\nboltcircle 10 20 80 3 16 30\n",
       "CIRCLE",
       {QStringLiteral("\"BP 14,YZ,3"), QStringLiteral(",16,4,EXT\": status 0")},
       "BC1.txt",
       {QStringLiteral("Units:                mm"), QStringLiteral("Z          20.0")}},
      {"inch part on the ZX plane",
       "corvimo-part 1\nunit in\nplane ZX\nthickness 0.75\nboltcircle 0 0 4 3 0.5 90\n",
       "CIRCLE",
       {QStringLiteral("\"UN IN\": status 0"), QStringLiteral("\"BP 14,ZX,3")},
       "BC1.txt",
       {QStringLiteral("Units:                inch"), QStringLiteral("DI          4.0000      4.0000")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir scratch;
    const QString part = WriteFile(scratch, QStringLiteral("test.part"), QString::fromLatin1(c.part));
    const HostRun run = RunHost(scratch, {QStringLiteral("--part"), part});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(
        run.output.contains(QStringLiteral("Initialize(context, \"%1\")").arg(QLatin1String(c.command))));
    for (const QString& posted : c.posted) EXPECT_TRUE(run.output.contains(posted)) << posted.toStdString();
    EXPECT_TRUE(FailedCommands(run.output).isEmpty()) << FailedCommands(run.output).join('\n').toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("AgentComplete(False)")));
    EXPECT_TRUE(run.output.contains(QDir(run.reports).filePath(QLatin1String(c.report)))) << Printed(run);
    const QString text = ReadText(QDir(run.reports).filePath(QLatin1String(c.report)));
    for (const QString& line : c.reported) {
      EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }
  }
}

// A part whose free side lies towards minus along the plane's normal (its
// material on the plus side) is measured from below: the operator picks the
// clear direction "-" on the parameter page, and the machine retracts there
// between the holes instead of into the part.
TEST(HostJob, APartFreeTowardsMinusIsClearedThere) {
  struct Case {
    const char* name;
    const char* part;
    const char* choice;  // the "-" option of the pattern's parameter page
  };
  const Case cases[] = {
      {"bolt circle on XY", "corvimo-part 1\nside -1\nboltcircle 0 0 60 3 10\n",
       "Operator: click optClearDir 1"},
      {"grid on ZX", "corvimo-part 1\nplane ZX\nside -1\ngrid 20 20 2 2 40 30 8\n",
       "Operator: click optClearDir 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir scratch;
    const QString part = WriteFile(scratch, QStringLiteral("under.part"), QString::fromLatin1(c.part));
    const HostRun run = RunHost(scratch, {QStringLiteral("--part"), part});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(run.output.contains(QLatin1String(c.choice))) << Printed(run);
    static const QRegularExpression kRetract(QStringLiteral("Command \\d+ \"RT [^\"]*\": status 0"));
    EXPECT_TRUE(run.output.contains(kRetract)) << Printed(run);
    EXPECT_TRUE(FailedCommands(run.output).isEmpty()) << FailedCommands(run.output).join('\n').toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("AgentComplete(False)")));
  }
}

// Repeat in the report window measures the pattern again in the same job:
// two features, named and numbered one after the other, both measured with
// the holes' own diameter.
TEST(HostJob, RepeatMeasuresTheNextFeature) {
  QTemporaryDir scratch;
  const QString part = WriteFile(scratch, QStringLiteral("three.part"),
                                 QStringLiteral("corvimo-part 1\nboltcircle 0 0 60 3 10\n"));
  const HostRun run =
      RunHost(scratch, {QStringLiteral("--part"), part, QStringLiteral("--repeat"), QStringLiteral("2")});
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  EXPECT_EQ(run.output.count(QLatin1String("Instruction array")), 2);
  EXPECT_EQ(run.output.count(QLatin1String(",10,4,INT\": status 0")), 6) << "three holes of 10, twice";
  EXPECT_TRUE(FailedCommands(run.output).isEmpty()) << FailedCommands(run.output).join('\n').toStdString();
  for (int feature = 1; feature <= 2; ++feature) {
    const QString text = ReadText(QDir(run.reports).filePath(QStringLiteral("BC%1.txt").arg(feature)));
    EXPECT_TRUE(text.contains(QStringLiteral("Feature name:         BC%1").arg(feature)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Feature number:       %1").arg(feature))) << text.toStdString();
  }
}

// A touch-screen host in large format, in German, for a user whose numbers
// take a decimal comma: every number goes in through the keypad.
TEST(HostJob, TouchEntryInGermanWithADecimalComma) {
  QTemporaryDir scratch;
  const QString part = WriteFile(scratch, QStringLiteral("flansch.part"),
                                 QStringLiteral("corvimo-part 1\nboltcircle 5.5 0 60.25 3 8.5 15\n"));
  const HostRun run =
      RunHost(scratch,
              {QStringLiteral("--part"), part, QStringLiteral("--touch"), QStringLiteral("--large"),
               QStringLiteral("--language"), QStringLiteral("1031")},
              {QStringLiteral("LC_ALL=de_DE.UTF-8")});
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  for (const char* step : {"Operator: click txtData 0", "Operator: keypad 60,25", "Operator: keypad 8,5",
                           "Operator: keyboard BC1"}) {
    EXPECT_TRUE(run.output.contains(QLatin1String(step))) << step;
  }
  EXPECT_FALSE(run.output.contains(QLatin1String("Operator: enter"))) << "a number typed past the keypad";
  EXPECT_TRUE(run.output.contains(QLatin1String("\"PN 5.5,0,-10,60.25,15,0\": status 0"))) << Printed(run);
  EXPECT_TRUE(FailedCommands(run.output).isEmpty()) << FailedCommands(run.output).join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(QDir(run.reports).filePath(QStringLiteral("BC1.pdf"))));
}

// The operator waits for a window as long as the machine is busy measuring,
// and so does the end of a job whose operator is through (a rectangular
// pattern is measured after the last page): a slow machine is no reason to
// give up. The machine's whole measuring time is well over the operator's
// wait, while the wait itself stays far longer than any one page or the
// report window takes to appear, even in a sanitized build on a loaded
// machine.
TEST(HostJob, TheOperatorWaitsWhileTheMachineMeasures) {
  for (const char* pattern : {"boltcircle 0 0 60 3 10", "grid 20 20 2 2 40 30 8"}) {
    SCOPED_TRACE(pattern);
    QTemporaryDir scratch;
    const QString part = WriteFile(scratch, QStringLiteral("slow.part"),
                                   QStringLiteral("corvimo-part 1\n%1\n").arg(QLatin1String(pattern)));
    const HostRun run = RunHost(
        scratch, {QStringLiteral("--part"), part, QStringLiteral("--machine-ms"), QStringLiteral("80"),
                  QStringLiteral("--operator-wait-ms"), QStringLiteral("2000")});
    EXPECT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(run.output.contains(QLatin1String("AgentComplete(False)")));
  }
}

TEST(HostJob, ACancelledJobExitsWithOne) {
  QTemporaryDir scratch;
  const QString script = WriteFile(scratch, QStringLiteral("cancel.script"),
                                   QStringLiteral("page 0\nclick cmdNext\npage 1\nclick cmdCancel\n"));
  const HostRun run = RunHost(scratch, {QStringLiteral("--script"), script});
  EXPECT_EQ(run.exitCode, 1) << Printed(run);
  EXPECT_TRUE(run.output.contains(QLatin1String("AgentComplete(True)"))) << Printed(run);
  EXPECT_FALSE(run.output.contains(QLatin1String("Instruction array")));
  EXPECT_FALSE(run.output.contains(QLatin1String("Inspection report")));
}

// What the program prints is its own: no line of Qt's or of a program it
// started, on a machine without a login session's runtime folder and with
// nothing that opens help. Help that nothing opens is said in the agent's
// message box, naming the help file as the file system does.
TEST(HostJob, TheProgramPrintsItsOwnMessagesOnly) {
  QTemporaryDir scratch;
  const QString script = WriteFile(scratch, QStringLiteral("help.script"),
                                   QStringLiteral("page 0\nclick cmdHelp\nanswer 1\nclick cmdCancel\n"));
  const QString noPrograms = QDir(scratch.path()).filePath(QStringLiteral("no-programs"));
  ASSERT_TRUE(QDir().mkpath(noPrograms));
  const HostRun run = RunHost(scratch, {QStringLiteral("--script"), script},
                              {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("PATH=") + noPrograms});
  EXPECT_EQ(run.exitCode, 1) << Printed(run);
  static const QRegularExpression kHelpBox(QStringLiteral("^Message box: .*ENUQV\\.chm.*$"),
                                           QRegularExpression::MultilineOption);
  const QString box = kHelpBox.match(run.output).captured();
  EXPECT_TRUE(box.contains(QDir(scratch.path()).filePath(QStringLiteral("job/installation/Bin/ENUQV.chm"))))
      << Printed(run);
  EXPECT_FALSE(box.contains(QLatin1Char('\\'))) << box.toStdString();
  static const QRegularExpression kForeign(
      QStringLiteral("^(QStandardPaths|QProcess|qt\\.|Unable to detect|This plugin does not)"),
      QRegularExpression::MultilineOption);
  EXPECT_FALSE(run.output.contains(kForeign)) << Printed(run);
  EXPECT_FALSE(run.errors.contains(kForeign)) << Printed(run);
}

// What the agent does not pass on reaches the host's view: a command the
// machine refused says why in the host's words, every message box the agent
// shows is printed as it comes up, and why the library refused a command
// list. A box the script does not answer stops the operator at once, its
// text in the program's last line.
TEST(HostJob, TheHostViewSaysWhyAJobStops) {
  QTemporaryDir scratch;
  struct Case {
    const char* name;
    const char* page2;    // the operator's work on the bolt circle page
    QStringList printed;  // lines of the host's view
    const char* box;      // the text of the box that stops the operator
  };
  const Case cases[] = {
      {"travel cleared into the plate",
       "click optClearDir 1",
       {QStringLiteral("\": status 5 (collision: "),
        QStringLiteral(
            "Message box: \"Bolt Circle Wizard\": The machine reported status 5 for a measuring command.")},
       "The machine reported status 5 for a measuring command."},
      {"more touches than the library takes",
       "enter txtParam 0 1001",
       {QStringLiteral("Feature command library: no command list: a circle takes at most 1000 touches"),
        QStringLiteral("Message box: ")},
       "The feature command library could not build the measuring commands."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString script =
        WriteFile(scratch, QStringLiteral("stop.script"),
                  QStringLiteral("page 0\nclick optMode 1\nclick cmdNext\npage 1\nclick cmdNext\npage 2\n%1\n"
                                 "click cmdNext\npage 3\nclick cmdNext\npage 4\nclick cmdNext\n"
                                 "window FormInspectionRpt\nclick cmdOK\n")
                      .arg(QLatin1String(c.page2)));
    // The operator would wait a minute for the report window: it must not.
    const HostRun run = RunHost(scratch, {QStringLiteral("--script"), script,
                                          QStringLiteral("--operator-wait-ms"), QStringLiteral("60000")});
    EXPECT_EQ(run.exitCode, 1) << Printed(run);
    for (const QString& line : c.printed)
      EXPECT_TRUE(run.output.contains(line)) << line.toStdString() << "\n" << Printed(run);
    const QString last = run.errors.trimmed().section(QLatin1Char('\n'), -1);
    EXPECT_TRUE(last.contains(QLatin1String("message box the script does not answer"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QLatin1String(c.box))) << last.toStdString();
  }
}

// A part file with several patterns: the first is measured unless --pattern
// chooses another, and the program says which.
TEST(HostJob, PatternChoosesWhichPatternOfThePartIsMeasured) {
  QTemporaryDir scratch;
  const QString part =
      WriteFile(scratch, QStringLiteral("both.part"),
                QStringLiteral("corvimo-part 1\nboltcircle 0 0 60 3 8\ngrid 100 0 2 2 40 30 8\n"));
  const struct {
    QStringList args;
    const char* command;
    const char* said;
  } cases[] = {
      {{}, "CIRCLE", "pattern 1 of 2 in the file, the bolt circle of 3 holes (--pattern N measures another)"},
      {{QStringLiteral("--pattern"), QStringLiteral("2")},
       "RECTANGLE",
       "pattern 2 of 2 in the file, the grid of 2 x 2 holes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const HostRun run = RunHost(scratch, QStringList{QStringLiteral("--part"), part} + c.args);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(run.output.contains(QLatin1String(c.said))) << Printed(run);
    EXPECT_TRUE(
        run.output.contains(QStringLiteral("Initialize(context, \"%1\")").arg(QLatin1String(c.command))));
  }
}

// The programs answer --help and --version as every program does, without a
// display (one that can't be reached, here) and without doing anything else.
TEST(HostJob, TheProgramsAnswerHelpAndVersionWithoutADisplay) {
  const struct {
    const char* program;
    const char* args;
    const char* printed;
  } cases[] = {
      {CORVIMO_HOST_PROGRAM, "--help", "--touches <n>"},
      {CORVIMO_HOST_PROGRAM, "--help", "(default: 4)"},
      {CORVIMO_HOST_PROGRAM, "--help", "(default: corvimo-job in the current folder)"},
      {CORVIMO_HOST_PROGRAM, "--help", "Machine time per command in milliseconds (default: 0)"},
      {CORVIMO_HOST_PROGRAM, "-h", "Usage: "},
      {CORVIMO_HOST_PROGRAM, "--version", "corvimo-host 0."},
      {CORVIMO_SCREENSHOTS_PROGRAM, "--help", "Usage: "},
      {CORVIMO_SCREENSHOTS_PROGRAM, "--version", "corvimo-screenshots 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.start(QString::fromLocal8Bit(c.program), {QString::fromLatin1(c.args)});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Help wraps its lines as it likes.
    const QString printed = QString::fromUtf8(program.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains(QLatin1String(c.printed))) << printed.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing written";
  }
}

// corvimo-screenshots pictures windows on a display: without one, or with one
// it cannot reach, it says so in one line and ends with exit code 2, writing
// nothing.
TEST(HostJob, TheScreenshotsProgramSaysItNeedsADisplay) {
  const struct {
    const char* what;
    const char* display;  // nullptr: none
  } cases[] = {{"no display", nullptr}, {"a display it cannot reach", ":97"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    if (c.display != nullptr) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CORVIMO_SCREENSHOTS_PROGRAM), {folder.filePath(QStringLiteral("pictures"))});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "it must not abort";
    EXPECT_EQ(program.exitCode(), 2);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    const QStringList lines = errors.trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 1) << errors.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("corvimo-screenshots: "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("it needs a display"))) << errors.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing written";
  }
}

// A job that can't run ends at the start, with exit code 2 and a message
// naming the fault, before anything is written.
TEST(HostJob, BadArgumentsExitWithTwo) {
  QTemporaryDir scratch;
  const QString grid = WriteFile(scratch, QStringLiteral("grid.part"),
                                 QStringLiteral("corvimo-part 1\ngrid 0 0 2 2 40 30 8\n"));
  const QString twoHoles = WriteFile(scratch, QStringLiteral("two.part"),
                                     QStringLiteral("corvimo-part 1\nboltcircle 0 0 60 2 8\n"));
  const QString tooMany = WriteFile(scratch, QStringLiteral("many.part"),
                                    QStringLiteral("corvimo-part 1\ngrid 0 0 33 32 40 30 8\n"));
  const QString narrow = WriteFile(scratch, QStringLiteral("narrow.part"),
                                   QStringLiteral("corvimo-part 1\nboltcircle 0 0 60 3 6\n"));
  const QString narrowInches =
      WriteFile(scratch, QStringLiteral("inch.part"),
                QStringLiteral("corvimo-part 1\nunit in\nprobe 0.125\ngrid 0 0 2 2 1 1 0.2\n"));
  const QString twoPatterns =
      WriteFile(scratch, QStringLiteral("both.part"),
                QStringLiteral("corvimo-part 1\nboltcircle 0 0 60 3 8\ngrid 100 0 2 2 40 30 8\n"));
  const QString badPart =
      WriteFile(scratch, QStringLiteral("bad.part"), QStringLiteral("corvimo-part 1\nhole 1 2\n"));
  const QString badScript =
      WriteFile(scratch, QStringLiteral("bad.script"), QStringLiteral("page 0\nwave cmdNext\n"));
  struct Case {
    QStringList args;
    const char* message;
  };
  const Case cases[] = {
      {{QStringLiteral("--touches"), QStringLiteral("2")}, "--touches needs a whole number from 3 to 1000"},
      {{QStringLiteral("--touches"), QStringLiteral("1001")},
       "--touches needs a whole number from 3 to 1000"},
      {{QStringLiteral("--machine-ms"), QStringLiteral("-1")}, "--machine-ms needs a whole number"},
      {{QStringLiteral("--repeat"), QStringLiteral("0")}, "--repeat needs a whole number from 1 to 100"},
      {{QStringLiteral("--repeat"), QStringLiteral("101")}, "--repeat needs a whole number from 1 to 100"},
      {{QStringLiteral("--operator-wait-ms"), QStringLiteral("0")},
       "--operator-wait-ms needs a whole number"},
      {{QStringLiteral("--language"), QStringLiteral("German")}, "--language needs a language id"},
      {{QStringLiteral("--language"), QStringLiteral("1036")},
       "--language 1036: no string table FRA110000.DLL"},
      {{QStringLiteral("--language"), QStringLiteral("9999")},
       "--language 9999 is no language id the agent knows"},
      {{QStringLiteral("--operator"), QStringLiteral("robot")}, "--operator takes"},
      {{QStringLiteral("--operator"), QStringLiteral("person")}, "--operator person needs a display"},
      {{QStringLiteral("--agent"), QStringLiteral("elsewhere")}, "--agent takes \"bus\""},
      {{QStringLiteral("--agent"), QStringLiteral("bus")},
       "--agent bus needs a display for the agent program's windows; without one, give the job a virtual "
       "display and a session bus of its own: "
       "xvfb-run -a dbus-run-session -- corvimo-host --agent bus --operator scripted"},
      {{QStringLiteral("--bogus")}, "Unknown option 'bogus'"},
      {{QStringLiteral("extra")}, "unexpected argument \"extra\""},
      {{QStringLiteral("--part"), QDir(scratch.path()).filePath(QStringLiteral("none.part"))}, "none.part"},
      {{QStringLiteral("--part"), badPart}, "bad.part:2: hole expects"},
      {{QStringLiteral("--part"), twoHoles}, "two.part: its bolt circle has 2 holes"},
      {{QStringLiteral("--part"), tooMany}, "many.part: its grid has 33 x 32 holes"},
      // The agent would stop such a job half way, at the holes' page.
      {{QStringLiteral("--part"), narrow},
       "narrow.part: its holes of 6 mm are too small for the probe of 2 mm and the clearance of 2 mm on each "
       "side: a hole must be larger than 6 mm"},
      {{QStringLiteral("--part"), narrowInches},
       "inch.part: its holes of 0.2 in are too small for the probe of 0.125 in"},
      {{QStringLiteral("--part"), twoPatterns, QStringLiteral("--pattern"), QStringLiteral("3")},
       "--pattern needs a whole number from 1 to 2"},
      {{QStringLiteral("--part"), grid, QStringLiteral("--repeat"), QStringLiteral("2")},
       "--repeat needs a bolt circle"},
      {{QStringLiteral("--script"), badScript}, "line 2: unknown step \"wave\""},
  };
  const QString job = QDir(scratch.path()).filePath(QStringLiteral("job"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const HostRun run = RunHost(scratch, c.args);
    EXPECT_EQ(run.exitCode, 2) << Printed(run);
    EXPECT_TRUE(run.errors.contains(QLatin1String(c.message))) << run.errors.toStdString();
    EXPECT_TRUE(run.output.isEmpty()) << "nothing done for bad arguments: " << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(job)) << "written before the arguments were checked";
  }
}

// An output folder the job cannot have is refused at the start, with exit
// code 2 and a message that says what is wrong with it in a person's words:
// whose it is, who else can write to it, why it cannot be made.
TEST(HostJob, AnOutputFolderTheJobCannotHaveIsRefused) {
  QTemporaryDir scratch;
  const QString aFile = WriteFile(scratch, QStringLiteral("a-file"), QStringLiteral("x"));
  const auto folder = [&scratch](const char* name, QFile::Permissions mode) {
    const QString path = QDir(scratch.path()).filePath(QLatin1String(name));
    QDir().mkpath(path);
    QFile::setPermissions(path, mode);
    return path;
  };
  const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  const QFile::Permissions readable = QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  const QString group = folder("group", mine | readable | QFile::WriteGroup);
  const QString others = folder("others", mine | readable | QFile::WriteOther);
  // As root, folders given to a user with a name and to an id without one;
  // as anyone else, the root folder.
  QString nobody = QStringLiteral("/"), noName = QStringLiteral("/");
  if (::geteuid() == 0) {
    nobody = folder("nobody", mine);
    noName = folder("no-name", mine);
    ASSERT_EQ(::chown(QFile::encodeName(nobody).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(QFile::encodeName(noName).constData(), 54321, 54321), 0);
  }
  const QString belowAFile = QDir(aFile).filePath(QStringLiteral("job"));
  const struct {
    QString out;
    QString message;
  } cases[] = {
      {aFile, QStringLiteral("--out %1: is not a folder").arg(aFile)},
      {group, QStringLiteral("--out %1: its group can write to it (mode 0775)").arg(group)},
      {others, QStringLiteral("--out %1: others can write to it (mode 0757)").arg(others)},
      {nobody, ::geteuid() == 0
                   ? QStringLiteral("--out %1: belongs to user nobody (id 65534), not to you").arg(nobody)
                   : QStringLiteral("--out /: belongs to user root (id 0), not to you")},
      {noName,
       ::geteuid() == 0
           ? QStringLiteral("--out %1: belongs to user id 54321 (no user of that id), not to you").arg(noName)
           : QStringLiteral("--out /: belongs to user root (id 0)")},
      // What the system said when the folder could not be made.
      {belowAFile, QStringLiteral("--out %1: cannot create %1: Not a directory").arg(belowAFile)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out.toStdString());
    const HostRun run = RunHost(scratch, {QStringLiteral("--out"), c.out});
    EXPECT_EQ(run.exitCode, 2) << Printed(run);
    EXPECT_TRUE(run.errors.contains(c.message)) << c.message.toStdString() << "\n" << Printed(run);
    EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(c.out).filePath(QStringLiteral("installation"))));
  }
}

// The operator's script in the README, as a reader copies it: it measures
// what the text before it says.
TEST(HostJob, TheReadmesOperatorScriptDoesWhatItSays) {
  const QString readme = ReadText(QStringLiteral(CORVIMO_README));
  const QString intro = QStringLiteral("save it as\n`flange.script`");
  const qsizetype said = readme.indexOf(intro);
  ASSERT_GE(said, 0) << "the README no longer introduces its script";
  const QString text = readme.mid(said).section(QStringLiteral("```\n"), 1, 1);
  ASSERT_TRUE(readme.mid(said - 200, 200).contains(QLatin1String("default\npart with 5 touches per hole")));
  QTemporaryDir scratch;
  const QString script = WriteFile(scratch, QStringLiteral("flange.script"), text);
  const HostRun run = RunHost(scratch, {QStringLiteral("--script"), script});
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  // The instruction array: the flange's six holes, five touches each, in
  // automatic mode, under the operator's name.
  const QString array =
      run.output.section(QStringLiteral("Instruction array"), 1).section(QStringLiteral("\nAgent"), 0, 0);
  EXPECT_TRUE(array.contains(QLatin1String("1: FLANGE1Measure"))) << array.toStdString();
  EXPECT_TRUE(array.contains(QLatin1String(": BP 14,XY,6,AUTO,"))) << array.toStdString();
  EXPECT_EQ(array.count(QRegularExpression(QStringLiteral(": CS \\d+,[^\n]*,5,INT\n"))), 6)
      << array.toStdString();
  EXPECT_TRUE(FailedCommands(run.output).isEmpty()) << FailedCommands(run.output).join('\n').toStdString();
}

// A message box that comes up after the operator's last step, which nobody
// is left to answer, is what the program's last line names.
TEST(HostJob, ABoxAfterTheLastStepIsTheLastWord) {
  QTemporaryDir scratch;
  // Holes of 5 on the holes' page: the agent refuses them for the probe.
  const QString script = WriteFile(scratch, QStringLiteral("small.script"), QStringLiteral(R"(
page 0
click optMode 1
click cmdNext
page 1
click cmdNext
page 2
click cmdNext
page 3
click cmdNext
page 4
enter txtData 4 5
click cmdNext
)"));
  const HostRun run = RunHost(scratch, {QStringLiteral("--script"), script,
                                        QStringLiteral("--operator-wait-ms"), QStringLiteral("2000")});
  EXPECT_EQ(run.exitCode, 1) << Printed(run);
  const QString last = run.errors.trimmed().section(QLatin1Char('\n'), -1);
  EXPECT_TRUE(last.startsWith(
      QLatin1String("corvimo-host: the job failed: the agent showed a message box nobody "
                    "answers: \"Bolt Circle Wizard\": The circle is too small for the probe")))
      << last.toStdString();
}

// The total a finished job prints counts every command the agent posted,
// more than the host's log keeps.
TEST(HostJob, TheJobCountsEveryCommandItPosted) {
  QTemporaryDir scratch;
  const HostRun run = RunHost(scratch, {QStringLiteral("--touches"), QStringLiteral("1000")});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  int last = 0;  // identifiers count up from 1
  static const QRegularExpression kCommand(QStringLiteral("^Command (\\d+) "),
                                           QRegularExpression::MultilineOption);
  for (auto it = kCommand.globalMatch(run.output); it.hasNext();)
    last = std::max(last, it.next().captured(1).toInt());
  EXPECT_GT(last, 6000);
  EXPECT_TRUE(run.output.contains(QStringLiteral("Job finished: %1 commands posted").arg(last)))
      << run.output.section(QLatin1Char('\n'), -3).toStdString();
}

// What a job holds of the system beyond its files: shared-memory segments
// (by the process that made them), and the key files that name segments and
// semaphores, in the temporary folder the test gives the job alone (other
// programs on the machine come and go meanwhile).
struct SystemObjects {
  QStringList segments;  // lines of /proc/sysvipc/shm: key shmid perms size cpid ...
  QStringList keyFiles;

  static SystemObjects Now(const QString& temporaryFolder) {
    SystemObjects now;
    const QStringList shm =
        ReadText(QStringLiteral("/proc/sysvipc/shm")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    now.segments = shm.mid(1);
    for (const QString& folder : {QStringLiteral("/dev/shm"), temporaryFolder}) {
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (folder == temporaryFolder || name.contains(QLatin1String("corvimo")))
          now.keyFiles << QDir(folder).filePath(name);
      }
    }
    return now;
  }
  // The segments the process made.
  QStringList SegmentsOf(qint64 pid) const {
    QStringList made;
    for (const QString& line : segments) {
      if (line.simplified().section(QLatin1Char(' '), 4, 4).toLongLong() == pid) made << line.simplified();
    }
    return made;
  }
};

// However corvimo-host ends while a job runs, it leaves nothing of the
// system behind and lets go of its output folder; SIGINT (Ctrl-C) and
// SIGTERM end the job as a Cancel does, with a closing line and exit code 1.
// While it runs, a second job into its folder is refused.
TEST(HostJob, AJobEndedBySignalsLeavesNothingBehind) {
  const struct {
    int signal;
    const char* closing;  // empty: the program has no last word
  } cases[] = {
      {SIGINT, "corvimo-host: the job was cancelled: SIGINT asked the host to stop"},
      {SIGTERM, "corvimo-host: the job was cancelled: SIGTERM asked the host to stop"},
      {SIGKILL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    QTemporaryDir scratch;
    const QString out = QDir(scratch.path()).filePath(QStringLiteral("job"));
    const QString temporary = QDir(scratch.path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), temporary);
    QProcess host;
    host.setProcessEnvironment(env);
    // A slow machine: the job is measuring when the signal comes.
    host.start(QStringLiteral(CORVIMO_HOST_PROGRAM),
               {QStringLiteral("--out"), out, QStringLiteral("--machine-ms"), QStringLiteral("100")});
    QByteArray output;
    while (!output.contains("\"CS ") && host.waitForReadyRead(60000)) output += host.readAllStandardOutput();
    ASSERT_TRUE(output.contains("\"CS "))
        << output.toStdString() << host.readAllStandardError().toStdString();
    const qint64 pid = host.processId();
    EXPECT_EQ(SystemObjects::Now(temporary).SegmentsOf(pid).size(), 1u)
        << "the core data is in shared memory";

    const HostRun second = RunHost(scratch, {QStringLiteral("--out"), out});
    EXPECT_EQ(second.exitCode, 2) << Printed(second);
    EXPECT_TRUE(second.errors.contains(
        QStringLiteral("--out %1: another corvimo-host job (process %2) is writing into it")
            .arg(out)
            .arg(pid)))
        << Printed(second);

    ::kill(static_cast<pid_t>(pid), c.signal);
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString errors = QString::fromUtf8(host.readAllStandardError());
    if (c.signal == SIGKILL) {
      EXPECT_EQ(host.exitStatus(), QProcess::CrashExit);
    } else {
      EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << errors.toStdString();
      EXPECT_EQ(host.exitCode(), 1) << errors.toStdString();
      EXPECT_EQ(errors.trimmed().section(QLatin1Char('\n'), -1), QLatin1String(c.closing))
          << errors.toStdString();
      output += host.readAllStandardOutput();
      EXPECT_TRUE(output.contains("AgentComplete(True)")) << "cancelled as by the agent's Cancel";
    }
    const SystemObjects after = SystemObjects::Now(temporary);
    EXPECT_TRUE(after.SegmentsOf(pid).isEmpty()) << after.SegmentsOf(pid).join('\n').toStdString();
    EXPECT_TRUE(after.keyFiles.isEmpty()) << after.keyFiles.join('\n').toStdString();
    // The folder is free again.
    const int lock =
        ::open(QFile::encodeName(QDir(out).filePath(QStringLiteral("corvimo-host.lock"))).constData(),
               O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
  }
}

}  // namespace
