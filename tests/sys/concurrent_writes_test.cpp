// Two processes write into one hive, and into one INI file, at the same time.
// The writers are this test program itself, started on a test that runs only
// when asked for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include "support/memory_folder.h"
#include "support/scoped_environment.h"
#include "sys/ini_file.h"
#include "sys/reg_file.h"
#include "sys/registry.h"

namespace reg = corvimo::sys::registry;
using corvimo::test::ScopedEnvironmentVariable;

namespace {

constexpr int kValuesPerWriter = 1000;
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Stress");

QString ValueName(const QString& writer, int i) { return writer + QString::number(i); }
QString ValueData(const QString& writer, int i) { return QStringLiteral("data %1 of %2").arg(i).arg(writer); }

// The start barrier: each writer says it is ready with a file of its own in
// the barrier folder, then waits for the file that lets both go. Without it
// one writer could be done before the other has started, and nothing would
// have been written at the same time.
QString ReadyFile(const QString& barrier, const QString& writer) { return barrier + QStringLiteral("/ready-") + writer; }
QString GoFile(const QString& barrier) { return barrier + QStringLiteral("/go"); }

bool WaitForFile(const QString& path, const std::function<bool()>& giveUp = [] { return false; }) {
  QDeadlineTimer deadline(30000);
  while (!QFileInfo::exists(path)) {
    if (deadline.hasExpired() || giveUp()) return false;
    QThread::msleep(1);
  }
  return true;
}

std::unique_ptr<QProcess> StartWriter(const QString& kind, const QString& writer, const QString& file,
                                      const QString& barrier) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CORVIMO_TEST_WRITER"),
             kind + QLatin1Char(':') + writer + QLatin1Char(':') + file + QLatin1Char(':') + barrier);
  process->setProcessEnvironment(env);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=ConcurrentWrites.DISABLED_WriterProcess")});
  return process;
}

// The names present in a snapshot of the file; false when it does not parse.
bool NamesIn(const QString& kind, const QString& file, QSet<QString>& names) {
  names.clear();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return true;  // not created yet
  const QByteArray bytes = f.readAll();
  if (kind == QLatin1String("reg")) {
    corvimo::sys::RegFile hive;
    if (!corvimo::sys::RegFile::Parse(bytes, hive)) return false;
    for (const auto* value : hive.Values(kKey)) names.insert(value->name);
    return true;
  }
  for (const QByteArray& line : bytes.split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0)
      names.insert(QString::fromUtf8(line.left(eq)));
    else if (!line.isEmpty() && !line.startsWith('['))
      return false;
  }
  return true;
}

void RunTwoWriters(const QString& kind, const QString& file) {
  QTemporaryDir barrier;
  ASSERT_TRUE(barrier.isValid());
  auto a = StartWriter(kind, QStringLiteral("A"), file, barrier.path());
  auto b = StartWriter(kind, QStringLiteral("B"), file, barrier.path());
  ASSERT_TRUE(a->waitForStarted(10000));
  ASSERT_TRUE(b->waitForStarted(10000));
  const auto ended = [&a, &b] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; };
  ASSERT_TRUE(WaitForFile(ReadyFile(barrier.path(), QStringLiteral("A")), ended)) << "writer A never got ready";
  ASSERT_TRUE(WaitForFile(ReadyFile(barrier.path(), QStringLiteral("B")), ended)) << "writer B never got ready";
  QFile go(GoFile(barrier.path()));
  ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  go.close();

  // While they write, every snapshot parses and holds at least what the one
  // before it held: nothing written is ever lost.
  QSet<QString> seen;
  int snapshots = 0;
  while (a->state() != QProcess::NotRunning || b->state() != QProcess::NotRunning) {
    QSet<QString> now;
    ASSERT_TRUE(NamesIn(kind, file, now)) << "snapshot " << snapshots << " does not parse";
    ASSERT_TRUE(now.contains(seen)) << "a value vanished at snapshot " << snapshots;
    seen = now;
    ++snapshots;
    // A snapshot costs a parse of the whole file; a few hundred are plenty
    // and leave the writers the processor.
    a->waitForFinished(100);
    b->waitForFinished(100);
  }
  EXPECT_EQ(a->exitCode(), 0);
  EXPECT_EQ(b->exitCode(), 0);
  EXPECT_GT(snapshots, 1);

  // Every value is there. The file is read once: a look-up through the
  // registry functions would parse the whole hive for each value.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  corvimo::sys::RegFile hive;
  const corvimo::sys::IniText ini(bytes);
  if (kind == QLatin1String("reg")) {
    ASSERT_TRUE(corvimo::sys::RegFile::Parse(bytes, hive));
  }
  for (const QString& writer : {QStringLiteral("A"), QStringLiteral("B")}) {
    for (int i = 0; i < kValuesPerWriter; ++i) {
      const QString name = ValueName(writer, i);
      if (kind == QLatin1String("reg")) {
        const auto* value = hive.FindValue(kKey, name);
        ASSERT_NE(value, nullptr) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(hive.AnsiData(*value).value_or("<bad>")), ValueData(writer, i));
      } else {
        EXPECT_EQ(ini.Value(QStringLiteral("Stress"), name), ValueData(writer, i)) << name.toStdString();
      }
    }
  }
}

}  // namespace

TEST(ConcurrentWrites, TwoProcessesWritingIntoOneHiveLoseNothing) {
  const auto dir = corvimo::test::MemoryBackedTemporaryDir();
  const QString hive = dir->filePath(QStringLiteral("registry.reg"));
  const ScopedEnvironmentVariable registry("CORVIMO_REGISTRY", QFile::encodeName(hive));
  RunTwoWriters(QStringLiteral("reg"), hive);
}

TEST(ConcurrentWrites, TwoProcessesWritingIntoOneIniFileLoseNothing) {
  const auto dir = corvimo::test::MemoryBackedTemporaryDir();
  RunTwoWriters(QStringLiteral("ini"), dir->filePath(QStringLiteral("Part.ini")));
}

// The writer side, started by the tests above.
TEST(ConcurrentWrites, DISABLED_WriterProcess) {
  const QStringList role = qEnvironmentVariable("CORVIMO_TEST_WRITER").split(QLatin1Char(':'));
  ASSERT_EQ(role.size(), 4);
  const QString& kind = role[0];
  const QString& writer = role[1];
  const QString& file = role[2];
  const QString& barrier = role[3];
  // The writer is a test program too, with a throw-away hive of its own;
  // the hive it shares with the other writer is named in its role.
  const ScopedEnvironmentVariable registry("CORVIMO_REGISTRY", QFile::encodeName(file));
  QString key;
  if (kind == QLatin1String("reg")) {
    ASSERT_EQ(reg::CreateKey(QString::fromLatin1(reg::kLocalMachine),
                             QStringLiteral("SOFTWARE\\Tarnwick\\Stress"), key),
              reg::Status::Ok);
  }
  QFile ready(ReadyFile(barrier, writer));
  ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
  ready.close();
  ASSERT_TRUE(WaitForFile(GoFile(barrier))) << "never let go";
  for (int i = 0; i < kValuesPerWriter; ++i) {
    if (kind == QLatin1String("reg")) {
      ASSERT_EQ(reg::SetStringValue(key, ValueName(writer, i), ValueData(writer, i)), reg::Status::Ok);
    } else {
      ASSERT_TRUE(corvimo::sys::WriteProfileString(file, QStringLiteral("Stress"), ValueName(writer, i),
                                                   ValueData(writer, i)));
    }
  }
}
