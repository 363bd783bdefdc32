// Whole jobs over the bus (corvimo-host --agent bus in a headless session,
// the scripted operator at the agent program's windows) with one of the two
// processes killed by SIGKILL at a moment chosen from a seed: in the wizard,
// while a command waits for the machine, while the report's records go to
// the host, while the settings are written at the report's OK.
//
// The agent killed: the host ends within seconds with exit code 1 and one
// line saying the agent ended, and no process of the job is left. The host
// killed: the agent ends and writes nothing after its host is gone. Either
// way every file of the installation is whole (the hive parses, every INI
// line is whole) and holds, value by value, what the installation had
// before the job or what a finished job leaves; the reports written are
// whole; and a new job in the same folder then runs to its end.
//
// Each case runs CORVIMO_KILL_RUNS seeds (default 1) from CORVIMO_KILL_SEED
// (default a fixed one) and prints its figures; by hand, for many more:
//
//   CORVIMO_KILL_RUNS=40 build/bin/test_apps --gtest_filter='KilledJob.*'
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <optional>
#include <random>

#include "job_processes.h"
#include "sys/reg_file.h"

namespace {

enum class Victim { Agent, Host };
enum class Moment { Wizard, CommandWaits, ReportRecords, SettingsWritten };
constexpr int kMoments = 4;

const char* MomentName(Moment moment) {
  switch (moment) {
    case Moment::Wizard: return "in the wizard";
    case Moment::CommandWaits: return "while a command waits";
    case Moment::ReportRecords: return "while the report's records are posted";
    default: return "while the settings are written";
  }
}

int EnvironmentNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

// Where and when a seed kills: the moment, the how-manyth line of its kind
// the host prints before it, the delay after that line, and the machine's
// time per command.
struct KillPlan {
  Moment moment;
  int line;
  int delayMs;
  int machineMs;
};

KillPlan PlanFor(unsigned seed) {
  std::mt19937 random(seed);
  const auto between = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  const auto moment = static_cast<Moment>(seed % kMoments);
  switch (moment) {
    case Moment::Wizard: return {moment, between(1, 12), between(0, 300), 0};
    case Moment::CommandWaits: return {moment, between(1, 30), between(0, 250), 300};
    case Moment::ReportRecords: return {moment, between(0, 1), between(0, 150), 200};
    default: return {moment, 0, between(0, 60), 0};
  }
}

// The host's line a moment counts.
bool CountsFor(Moment moment, const QString& line, bool reportConfirmed) {
  switch (moment) {
    case Moment::Wizard: return line.startsWith(QLatin1String("Operator: "));
    case Moment::CommandWaits: return line.startsWith(QLatin1String("Command "));
    case Moment::ReportRecords: return reportConfirmed && line.startsWith(QLatin1String("Command "));
    default: return false;
  }
}

bool ConfirmsTheReport(const QString& line) { return line.startsWith(QLatin1String("Operator: click cmdOK")); }

// Every value of the installation's hive and INI files, by "file|key|name",
// and what is wrong with a file that is not whole.
struct FileValues {
  QMap<QString, QString> values;
  QStringList faults;
};

FileValues ReadInstallation(const QString& folder) {
  FileValues read;
  QDirIterator it(folder, {QStringLiteral("*.reg"), QStringLiteral("*.ini")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(folder).relativeFilePath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      read.faults << name + QStringLiteral(": cannot be read");
      continue;
    }
    const QByteArray bytes = file.readAll();
    if (path.endsWith(QLatin1String(".reg"))) {
      corvimo::sys::RegFile hive;
      QString error;
      if (!corvimo::sys::RegFile::Parse(bytes, hive, &error)) {
        read.faults << name + QStringLiteral(": the hive does not parse: ") + error;
        continue;
      }
      for (const corvimo::sys::RegFileKey& key : hive.Keys()) {
        for (const corvimo::sys::RegFileEntry& value : key.entries) {
          if (value.IsValue()) read.values.insert(name + QLatin1Char('|') + key.path + QLatin1Char('|') + value.name, value.text);
        }
      }
      continue;
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) read.faults << name + QStringLiteral(": the last line is cut");
    QString section;
    for (const QByteArray& raw : bytes.split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
      if (line.startsWith(QLatin1Char('['))) {
        if (!line.contains(QLatin1Char(']'))) read.faults << name + QStringLiteral(": a cut section line ") + line;
        section = line;
      } else if (!line.contains(QLatin1Char('='))) {
        read.faults << name + QStringLiteral(": a cut line ") + line;
      } else {
        read.values.insert(name + QLatin1Char('|') + section + QLatin1Char('|') + line.section(QLatin1Char('='), 0, 0),
                           line.section(QLatin1Char('='), 1));
      }
    }
  }
  return read;
}

// A report file the host wrote is whole: text ends with its line, a picture
// with its end chunk, a PDF with its end marker.
QStringList CutReports(const QString& folder) {
  QStringList cut;
  QDirIterator it(folder, QDir::Files);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    bool whole = true;
    if (path.endsWith(QLatin1String(".txt"))) whole = bytes.endsWith('\n');
    if (path.endsWith(QLatin1String(".png"))) whole = bytes.startsWith("\x89PNG") && bytes.contains("IEND");
    if (path.endsWith(QLatin1String(".pdf"))) whole = bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF");
    if (!whole) cut << QFileInfo(path).fileName();
  }
  return cut;
}

// Every file's bytes, to see that nothing is written after a moment.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) files.insert(path, file.readAll());
  }
  return files;
}

// The session: the job to be killed, then, once the test says so (the file
// "go" appears), a new job in the same folder. Each job's exit code is
// printed on a line of its own.
class KilledSession {
 public:
  KilledSession(const QString& job, const KillPlan& plan) : job_(job) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "CORVIMO_REGISTRY", "QT_QPA_PLATFORM",
                             "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}) {
      env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(CORVIMO_BINARY_DIR));
    env.insert(QStringLiteral("GO"), QDir(job).filePath(QStringLiteral("go")));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    const QString twoJobs = QStringLiteral(
        "\"$0\" \"$@\"; echo \"first job exit code $?\"; "
        "while [ ! -e \"$GO\" ]; do sleep 0.1; done; "
        "\"$0\" \"$@\"; echo \"second job exit code $?\"");
    QStringList arguments{QStringLiteral("sh"), QStringLiteral("-c"), twoJobs, QStringLiteral(CORVIMO_HOST_PROGRAM),
                          QStringLiteral("--out"), job, QStringLiteral("--agent"), QStringLiteral("bus"),
                          QStringLiteral("--operator"), QStringLiteral("scripted"), QStringLiteral("--machine-ms"),
                          QString::number(plan.machineMs)};
    process_.start(QStringLiteral(CORVIMO_HEADLESS_SESSION), arguments);
  }
  ~KilledSession() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();  // the session ends everything it started
      if (!process_.waitForFinished(20000)) {
        process_.kill();
        process_.waitForFinished();
      }
    }
  }

  // The next line the session printed; none when it printed none in time.
  std::optional<QString> NextLine(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!process_.canReadLine()) {
      if (process_.state() == QProcess::NotRunning || clock.elapsed() > timeoutMs) return std::nullopt;
      process_.waitForReadyRead(100);
    }
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    printed_ << line;
    return line;
  }
  // Reads lines until one matches; none when none came in time.
  std::optional<QString> LineMatching(const QRegularExpression& pattern, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      const std::optional<QString> line = NextLine(static_cast<int>(timeoutMs - clock.elapsed()));
      if (!line) return std::nullopt;
      if (pattern.match(*line).hasMatch()) return line;
    }
    return std::nullopt;
  }
  void StartTheSecondJob() {
    QFile go(QDir(job_).filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  }
  const QStringList& Printed() const { return printed_; }
  std::string PrintedText() const { return printed_.join(QLatin1Char('\n')).toStdString(); }

 private:
  QString job_;
  QProcess process_;
  QStringList printed_;
};

QList<pid_t> WaitForNone(const QString& job, int timeoutMs, qint64* tookMs) {
  QElapsedTimer clock;
  clock.start();
  QList<pid_t> left = AgentProcessesOfJob(job);
  while (!left.isEmpty() && clock.elapsed() < timeoutMs) {
    QThread::msleep(20);
    left = AgentProcessesOfJob(job);
  }
  *tookMs = clock.elapsed();
  return left;
}

struct Figures {
  int jobs = 0;
  int kills[kMoments] = {};
  int missed = 0;  // the job ended before the moment came
  qint64 slowestEndMs = 0;
};

// One seed: kill, check, run the next job, check the values against it.
void RunSeed(Victim victim, unsigned seed, Figures& figures) {
  const KillPlan plan = PlanFor(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << (victim == Victim::Agent ? "agent" : "host")
                                  << " killed " << MomentName(plan.moment) << " (line " << plan.line << ", "
                                  << plan.delayMs << " ms after, machine " << plan.machineMs << " ms)");
  QTemporaryDir scratch;
  const QString job = scratch.filePath(QStringLiteral("job"));
  const QString installation = QDir(job).filePath(QStringLiteral("installation"));
  const QString reports = QDir(job).filePath(QStringLiteral("reports"));
  KilledSession session(job, plan);

  ASSERT_TRUE(session.LineMatching(QRegularExpression(QStringLiteral("^Host installation: ")), 60000))
      << session.PrintedText();
  const FileValues before = ReadInstallation(installation);
  ASSERT_TRUE(before.faults.isEmpty()) << before.faults.join(QLatin1Char('\n')).toStdString();

  // Up to the moment.
  int counted = 0;
  bool reportConfirmed = false;
  bool reached = plan.line == 0 && plan.moment == Moment::Wizard;
  while (!reached) {
    const std::optional<QString> line = session.NextLine(120000);
    ASSERT_TRUE(line) << "the job printed nothing more\n" << session.PrintedText();
    if (line->startsWith(QLatin1String("first job exit code")) || line->startsWith(QLatin1String("AgentComplete"))) {
      break;
    }
    if (CountsFor(plan.moment, *line, reportConfirmed)) ++counted;
    if (ConfirmsTheReport(*line)) {
      reportConfirmed = true;
      if (plan.moment == Moment::SettingsWritten || (plan.moment == Moment::ReportRecords && plan.line == 0)) {
        reached = true;
      }
    }
    if (counted >= plan.line && plan.line > 0) reached = true;
  }
  if (reached) QThread::msleep(static_cast<unsigned long>(plan.delayMs));
  const QList<pid_t> victims = victim == Victim::Agent ? AgentProcessesOfJob(job) : HostProcessesOfJob(job);
  ++figures.jobs;
  if (!reached || victims.isEmpty()) {
    ++figures.missed;
    ASSERT_TRUE(session.LineMatching(QRegularExpression(QStringLiteral("^first job exit code 0$")), 240000))
        << session.PrintedText();
    return;
  }
  QMap<QString, QByteArray> atTheKill;
  for (const pid_t pid : victims) kill(pid, SIGKILL);
  if (victim == Victim::Host) atTheKill = Snapshot(installation);
  ++figures.kills[static_cast<int>(plan.moment)];
  const qsizetype printedBefore = session.Printed().size();

  if (victim == Victim::Agent) {
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> end =
        session.LineMatching(QRegularExpression(QStringLiteral("^first job exit code ")), 60000);
    figures.slowestEndMs = std::max(figures.slowestEndMs, clock.elapsed());
    ASSERT_TRUE(end) << "the host did not end\n" << session.PrintedText();
    const QStringList after = session.Printed().mid(printedBefore);
    if (*end == QStringLiteral("first job exit code 0") && after.contains(QStringLiteral("AgentComplete(False)"))) {
      // The agent had told its host the job was done before the kill came:
      // the job finished, and the moment was missed.
      --figures.kills[static_cast<int>(plan.moment)];
      ++figures.missed;
    } else {
      EXPECT_EQ(*end, QStringLiteral("first job exit code 1")) << session.PrintedText();
      EXPECT_EQ(after.filter(QRegularExpression(QStringLiteral("agent.*ended"))).size(), 1)
          << after.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(AgentProcessesOfJob(job).isEmpty()) << "an agent process of the job is left";
  } else {
    qint64 took = 0;
    EXPECT_TRUE(WaitForNone(job, 20000, &took).isEmpty()) << "the agent did not end with its host";
    figures.slowestEndMs = std::max(figures.slowestEndMs, took);
    EXPECT_TRUE(session.LineMatching(QRegularExpression(QStringLiteral("^first job exit code ")), 20000));
    const QMap<QString, QByteArray> afterwards = Snapshot(installation);
    for (auto it = afterwards.begin(); it != afterwards.end(); ++it) {
      EXPECT_EQ(atTheKill.value(it.key()), it.value()) << it.key().toStdString() << " was written after the host died";
    }
  }

  const FileValues killed = ReadInstallation(installation);
  EXPECT_TRUE(killed.faults.isEmpty()) << killed.faults.join(QLatin1Char('\n')).toStdString();
  const QStringList cut = CutReports(reports);
  EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();

  // The next job in the same folder runs to its end; what it leaves is the
  // new content every value of the killed job may hold besides the old.
  session.StartTheSecondJob();
  const std::optional<QString> second =
      session.LineMatching(QRegularExpression(QStringLiteral("^second job exit code ")), 240000);
  ++figures.jobs;
  ASSERT_TRUE(second) << session.PrintedText();
  EXPECT_EQ(*second, QStringLiteral("second job exit code 0")) << session.PrintedText();
  const FileValues finished = ReadInstallation(installation);
  for (auto it = killed.values.begin(); it != killed.values.end(); ++it) {
    const bool old = before.values.contains(it.key()) && before.values.value(it.key()) == it.value();
    const bool fresh = finished.values.contains(it.key()) && finished.values.value(it.key()) == it.value();
    EXPECT_TRUE(old || fresh) << it.key().toStdString() << " holds " << it.value().toStdString()
                              << ", neither the old " << before.values.value(it.key()).toStdString()
                              << " nor the new " << finished.values.value(it.key()).toStdString();
  }
}

void RunSeeds(Victim victim) {
  const int runs = EnvironmentNumber("CORVIMO_KILL_RUNS", 1);
  const int first = EnvironmentNumber("CORVIMO_KILL_SEED", victim == Victim::Agent ? 20261213 : 20261214);
  Figures figures;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    const int partsBefore = result->total_part_count();  // a part is a failure here
    RunSeed(victim, static_cast<unsigned>(first + i), figures);
    if (result->total_part_count() != partsBefore) {
      ++failures;
    }
  }
  std::printf("%s killed: %d jobs run, kills in the wizard %d, while a command waits %d, while records are posted %d, "
              "while settings are written %d, moments missed %d, seeds failed %d, slowest end %lld ms\n",
              victim == Victim::Agent ? "agent" : "host", figures.jobs, figures.kills[0], figures.kills[1],
              figures.kills[2], figures.kills[3], figures.missed, failures,
              static_cast<long long>(figures.slowestEndMs));
}

TEST(KilledJob, TheAgentKilledAtASeededMomentEndsTheJobAndLeavesEveryFileWhole) { RunSeeds(Victim::Agent); }

TEST(KilledJob, TheHostKilledAtASeededMomentEndsItsAgentWhichWritesNothingMore) { RunSeeds(Victim::Host); }

}  // namespace
