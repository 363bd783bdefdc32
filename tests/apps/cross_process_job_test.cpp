// Whole measuring jobs with host and agent in processes of their own, as
// scripts/run.sh --agent bus runs them without a display: corvimo-host in a
// session of its own (a virtual display, a private session bus that starts
// the shipping corvimo-measure from the build's activation file, the
// accessibility bus), its scripted operator working the agent program's
// windows from the host's process through the accessibility bus, with real
// clicks and keys. Each case is judged by the exit code, the host's view and
// the report files, against what the in-process job does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "slowed_agent.h"

namespace {

struct HostRun {
  int exitCode = -1;
  QString output;
  QString errors;
  QString out;  // the job's folder
};

enum class Where { InProcess, OnBus };

// corvimo-host with the arguments into `out`, in process (offscreen) or
// with --agent bus in a headless session; NAME=value entries go into its
// environment.
HostRun RunHost(Where where, const QString& out, const QStringList& args,
                const QStringList& environment = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "CORVIMO_REGISTRY", "QT_QPA_PLATFORM",
                           "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}) {
    env.remove(QString::fromLatin1(name));
  }
  env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(CORVIMO_BINARY_DIR));
  for (const QString& entry : environment)
    env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  QStringList arguments = args;
  arguments << QStringLiteral("--out") << out;
  QProcess host;
  host.setProcessEnvironment(env);
  if (where == Where::OnBus) {
    arguments << QStringLiteral("--agent") << QStringLiteral("bus") << QStringLiteral("--operator")
              << QStringLiteral("scripted");
    arguments.prepend(QStringLiteral(CORVIMO_HOST_PROGRAM));
    host.start(QStringLiteral(CORVIMO_HEADLESS_SESSION), arguments);
  } else {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(CORVIMO_HOST_PROGRAM), arguments);
  }
  HostRun run;
  run.out = out;
  if (!host.waitForFinished(240000)) {
    host.kill();
    host.waitForFinished();
    ADD_FAILURE() << "corvimo-host did not end: " << arguments.join(QLatin1Char(' ')).toStdString();
  }
  run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
  run.output = QString::fromUtf8(host.readAllStandardOutput());
  run.errors = QString::fromUtf8(host.readAllStandardError());
  return run;
}

QString WriteFile(const QTemporaryDir& scratch, const QString& name, const QString& text) {
  const QString path = QDir(scratch.path()).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  return path;
}

std::string Printed(const HostRun& run) { return (run.output + run.errors).toStdString(); }

QString Report(const HostRun& run, const QString& name) {
  return QDir(run.out).filePath(QStringLiteral("reports/") + name);
}

// The host's view with the job's own folder left out.
QString View(const HostRun& run) { return QString(run.output).replace(run.out, QStringLiteral("<out>")); }

TEST(CrossProcessJob, TheDefaultBoltCircleShowsTheInProcessJobsHostView) {
  QTemporaryDir scratch;
  const HostRun local = RunHost(Where::InProcess, scratch.filePath(QStringLiteral("local")), {});
  const HostRun bus = RunHost(Where::OnBus, scratch.filePath(QStringLiteral("bus")), {});
  ASSERT_EQ(local.exitCode, 0) << Printed(local);
  ASSERT_EQ(bus.exitCode, 0) << Printed(bus);
  // Every operator step, every command with its status, the instruction
  // array, the completion and the report files: the same lines, the
  // operator's steps in the same order. (The host hears a command's end and
  // the instruction array from the agent process on two ways, so their
  // order may differ by a line.)
  QStringList busLines = View(bus).split(QLatin1Char('\n'));
  QStringList localLines = View(local).split(QLatin1Char('\n'));
  const auto steps = [](const QStringList& lines) {
    return lines.filter(QRegularExpression(QStringLiteral("^Operator: ")))
        .join(QLatin1Char('\n'))
        .toStdString();
  };
  EXPECT_EQ(steps(busLines), steps(localLines));
  busLines.sort();
  localLines.sort();
  for (qsizetype i = 0; i < std::max(busLines.size(), localLines.size()); ++i) {
    ASSERT_EQ(busLines.value(i).toStdString(), localLines.value(i).toStdString()) << "sorted line " << i + 1;
  }
  EXPECT_TRUE(bus.output.contains(QLatin1String("Operator: enter txtFeatureName BC1")));
  EXPECT_TRUE(QFileInfo::exists(Report(bus, QStringLiteral("BC1.pdf"))));
}

TEST(CrossProcessJob, AGridIsMeasuredHoleByHole) {
  QTemporaryDir scratch;
  const QString part =
      WriteFile(scratch, QStringLiteral("grid.part"),
                QStringLiteral("corvimo-part 1\npart Grid plate\ngrid 150 -20 3 2 40 30 8\n"));
  const HostRun run =
      RunHost(Where::OnBus, scratch.filePath(QStringLiteral("job")), {QStringLiteral("--part"), part});
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  EXPECT_TRUE(run.output.contains(QLatin1String("Initialize(context, \"RECTANGLE\")")));
  EXPECT_TRUE(run.output.contains(QLatin1String("Operator: enter txtData 26 -10"))) << Printed(run);
  EXPECT_EQ(run.output.count(QRegularExpression(QStringLiteral("Command \\d+ \"CE[^\"]*\": status 0"))), 6)
      << Printed(run);
  EXPECT_TRUE(QFileInfo::exists(Report(run, QStringLiteral("RP1.txt"))));
}

// A touch-screen host in German for a user whose numbers take a decimal
// comma: every number goes in through the agent's keypad, the feature's name
// through its touch keyboard, whose keys read in the host's language.
// The agent is slowed as on a loaded machine, harder: it handles its input
// late and in bursts, and still loses no click. Every box and every Next
// here follows a keypad just closed with Enter; the operator acts on a window
// only once the agent shows it in front again, not while that keypad still
// holds it blocked.
TEST(CrossProcessJob, TouchEntryInGermanWithADecimalCommaFromASlowAgent) {
  QTemporaryDir scratch;
  const QString part = WriteFile(scratch, QStringLiteral("flansch.part"),
                                 QStringLiteral("corvimo-part 1\nboltcircle 5.5 0 60.25 3 8.5 15\n"));
  const QString job = scratch.filePath(QStringLiteral("job"));
  HostRun run;
  int pauses = 0;
  {
    const SlowedAgent slowed(job);
    run = RunHost(Where::OnBus, job,
                  {QStringLiteral("--part"), part, QStringLiteral("--touch"), QStringLiteral("--language"),
                   QStringLiteral("1031")},
                  {QStringLiteral("LC_ALL=de_DE.UTF-8")});
    pauses = slowed.Pauses();
  }
  EXPECT_GT(pauses, 10) << "the agent was never slowed";
  ASSERT_EQ(run.exitCode, 0) << Printed(run);
  for (const char* step : {"Operator: keypad 60,25", "Operator: keypad 8,5", "Operator: keyboard BC1"})
    EXPECT_TRUE(run.output.contains(QLatin1String(step))) << step;
  EXPECT_TRUE(run.output.contains(QLatin1String("\"PN 5.5,0,-10,60.25,15,0\": status 0"))) << Printed(run);
  EXPECT_TRUE(run.output.contains(QLatin1String("\"SF BC1,"))) << Printed(run);
  EXPECT_TRUE(QFileInfo::exists(Report(run, QStringLiteral("BC1.pdf"))));
}

// A message box comes up in the agent program (the probe would retract into
// the plate): the host's view prints it as it comes; the script answers it
// with the box's second button (No: back to the page), or, when it does not
// answer it, the operator stops at once with the box's text in the
// program's last line, as in process.
TEST(CrossProcessJob, AMessageBoxIsAnsweredOrStopsTheOperator) {
  QTemporaryDir scratch;
  const QString box = QStringLiteral(
      "Message box: \"Bolt Circle Wizard\": The machine reported status 5 for a measuring command. Cancel "
      "the "
      "measurement? Choose No to return to the tolerances and correct the entries. [Yes] [No]");
  struct Case {
    const char* name;
    const char* after;  // the steps after Next on the last page
    const char* last;   // what the program's last line says
    const char* step;   // the operator's step at the box
  };
  const Case cases[] = {
      {"answered", "answer 2\npage 4\nclick cmdCancel\n", "the job was cancelled or failed",
       "Operator: answer 2\nOperator: page 4\nOperator: click cmdCancel\n"},
      {"not answered", "window FormInspectionRpt\nclick cmdOK\n", "message box the script does not answer",
       "Operator: stopped: the agent showed a message box the script does not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString script = WriteFile(
        scratch, QStringLiteral("box.script"),
        QStringLiteral("page 0\nclick optMode 1\nclick cmdNext\npage 1\nclick cmdNext\npage 2\n"
                       "click optClearDir 1\nclick cmdNext\npage 3\nclick cmdNext\npage 4\nclick cmdNext\n%1")
            .arg(QLatin1String(c.after)));
    // The operator would wait a minute for the report window: it must not.
    const HostRun run = RunHost(
        Where::OnBus,
        scratch.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'))),
        {QStringLiteral("--script"), script, QStringLiteral("--operator-wait-ms"), QStringLiteral("60000")});
    EXPECT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(run.output.contains(box)) << Printed(run);
    EXPECT_EQ(run.output.count(QStringLiteral("Message box: ")), 1) << Printed(run);
    EXPECT_TRUE(run.output.contains(QLatin1String(c.step))) << Printed(run);
    const QString last = run.errors.trimmed().section(QLatin1Char('\n'), -1);
    EXPECT_TRUE(last.contains(QLatin1String(c.last))) << Printed(run);
  }
}

}  // namespace
