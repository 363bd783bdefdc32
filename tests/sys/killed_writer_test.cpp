// A writer of the hive or of an INI file killed at any moment of a write: a
// child process writes in a loop and is killed with SIGKILL after a random
// delay, again and again. After every kill the file parses and each value is
// the one it held before or one the killed writer wrote, whole; and what
// killed writers leave beside the file does not pile up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "support/memory_folder.h"
#include "support/scoped_environment.h"
#include "sys/ini_file.h"
#include "sys/reg_file.h"
#include "sys/registry.h"

namespace reg = corvimo::sys::registry;
using corvimo::test::ScopedEnvironmentVariable;

namespace {

constexpr int kKills = 200;
constexpr int kValues = 8;
// Each value is large, so a write of the whole file (8 values, about 64 KB)
// has parts a kill can fall between.
constexpr int kValueLength = 8 * 1024;
// A killed writer's generations start at its round times this, so the
// parent knows which generations are new in a round.
constexpr long long kRoundSpan = 1'000'000'000LL;

const QString kKeyPath = QStringLiteral("SOFTWARE\\Tarnwick\\Killed");
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\") + kKeyPath;
const QString kSection = QStringLiteral("Killed");

QString ValueName(int k) { return QStringLiteral("Value%1").arg(k); }

// The data of a generation: its number, then filler that depends on it, so
// a value cut short or mixed from two generations does not read as one.
QString ValueData(long long generation) {
  const QString head = QString::number(generation) + QLatin1Char(':');
  const QChar fill(QLatin1Char(static_cast<char>('a' + generation % 26)));
  return head + QString(kValueLength - head.size(), fill);
}

// The generation a value's data is whole for, or -1.
long long GenerationOf(const QString& data) {
  const qsizetype colon = data.indexOf(QLatin1Char(':'));
  bool ok = false;
  const long long generation = colon > 0 ? data.left(colon).toLongLong(&ok) : -1;
  return ok && data == ValueData(generation) ? generation : -1;
}

struct Target {
  const char* name;
  const char* file;
  // Writes one value (the child's loop); false when the write fails.
  bool (*write)(const QString& file, int k, long long generation);
  // The data of every value in the file's bytes; false when they do not parse.
  bool (*read)(const QByteArray& bytes, std::array<QString, kValues>& values);
};

bool WriteHive(const QString&, int k, long long generation) {
  return reg::SetStringValue(kKey, ValueName(k), ValueData(generation)) == reg::Status::Ok;
}

bool ReadHive(const QByteArray& bytes, std::array<QString, kValues>& values) {
  corvimo::sys::RegFile hive;
  if (!corvimo::sys::RegFile::Parse(bytes, hive)) return false;
  for (int k = 0; k < kValues; ++k) {
    const auto* value = hive.FindValue(kKey, ValueName(k));
    values[k] = value != nullptr ? QString::fromUtf8(hive.AnsiData(*value).value_or("<bad data>")) : QString();
  }
  return true;
}

bool WriteIni(const QString& file, int k, long long generation) {
  return corvimo::sys::WriteProfileString(file, kSection, ValueName(k), ValueData(generation));
}

// An INI file parses when every line is empty, a comment, a section header
// or a key line.
bool ReadIni(const QByteArray& bytes, std::array<QString, kValues>& values) {
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.isEmpty() && !line.startsWith(';') && !(line.startsWith('[') && line.endsWith(']')) &&
        !line.contains('=')) {
      return false;
    }
  }
  const corvimo::sys::IniText ini(bytes);
  for (int k = 0; k < kValues; ++k) values[k] = ini.Value(kSection, ValueName(k)).value_or(QString());
  return true;
}

const Target kTargets[] = {
    {"Hive", "registry.reg", WriteHive, ReadHive},
    {"IniFile", "Part.ini", WriteIni, ReadIni},
};

// The files beside the target that a writer made: its lock and temporary
// files.
QStringList Leftovers(const QString& folder, const QString& file) {
  QStringList names = QDir(folder).entryList({file + QStringLiteral(".tmp-*")}, QDir::Files | QDir::Hidden);
  return names;
}

// The child: writes generation after generation, each into the next value,
// until it is killed. It never returns into the test program.
[[noreturn]] void WriteUntilKilled(const Target& target, const QString& file, long long first) {
  for (long long generation = first;; ++generation) {
    if (!target.write(file, static_cast<int>(generation % kValues), generation)) ::_exit(3);
  }
}

// Starts the writer: this test program again, running only the writer's
// side below (a fork alone could inherit a lock another thread of this
// process holds). Its role travels in the environment, prepared before the
// fork; it says it is ready on `ready` before its first write.
pid_t StartWriter(const Target& target, const QString& file, long long first, int ready) {
  std::vector<QByteArray> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.push_back("CORVIMO_KILLED_WRITER=" + QByteArray(target.name) + ':' + QByteArray::number(first) + ':' +
                        QByteArray::number(ready) + ':' + QFile::encodeName(file));
  std::vector<char*> envp;
  for (QByteArray& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
  QByteArray all = "--gtest_also_run_disabled_tests";
  QByteArray filter = "--gtest_filter=KilledWriterSide.DISABLED_WritesUntilKilled";
  char* argv[] = {program.data(), all.data(), filter.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    ::execve(argv[0], argv, envp.data());
    ::_exit(4);
  }
  return child;
}

class KilledWriter : public ::testing::TestWithParam<Target> {};

TEST_P(KilledWriter, FileParsesAndHoldsEveryValueOldOrNewAfterEachKill) {
  const Target& target = GetParam();
  const auto folder = corvimo::test::MemoryBackedTemporaryDir();
  QTemporaryDir& dir = *folder;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QString::fromLatin1(target.file));
  // The hive is "registry.reg" in the folder, the file itself when it is
  // the target.
  const ScopedEnvironmentVariable registry("CORVIMO_REGISTRY",
                                           QFile::encodeName(dir.filePath(QStringLiteral("registry.reg"))));
  QString key;
  ASSERT_EQ(reg::CreateKey(QString::fromLatin1(reg::kLocalMachine), kKeyPath, key), reg::Status::Ok);
  // The first writes also show how long one takes here.
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < kValues; ++k) ASSERT_TRUE(target.write(file, k, k));
  const auto write = (std::chrono::steady_clock::now() - start) / kValues;
  const int spreadUs = static_cast<int>(
      std::max<long long>(1000, 5 * std::chrono::duration_cast<std::chrono::microseconds>(write).count()));

  // The delays spread over a few writes of the whole file, so the kills fall
  // at every point of one: before the lock, in the temporary file, between
  // the flush and the rename, after it. The seed makes a failure repeatable.
  std::mt19937 random(24601);
  std::array<long long, kValues> seen{};
  for (int k = 0; k < kValues; ++k) seen[k] = k;
  int roundsThatWrote = 0;
  int roundsThatLeftATemporary = 0;
  for (int round = 1; round <= kKills; ++round) {
    const long long first = round * kRoundSpan;
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    // The child's end must outlive its exec.
    const int childEnd = ::dup(ready[1]);
    const pid_t child = StartWriter(target, file, first, childEnd);
    ::close(childEnd);
    ::close(ready[1]);
    ASSERT_GE(child, 0);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, spreadUs)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started && WIFSIGNALED(status)) << "the writer ended by itself in round " << round;

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "round " << round;
    std::array<QString, kValues> values;
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(target.read(bytes, values)) << "the file does not parse after kill " << round << ": "
                                            << bytes.left(300).toStdString();
    bool wrote = false;
    for (int k = 0; k < kValues; ++k) {
      const long long generation = GenerationOf(values[k]);
      ASSERT_GE(generation, 0) << ValueName(k).toStdString() << " is cut or mixed after kill " << round;
      const bool old = generation == seen[k];
      const bool fresh = generation >= first && generation < first + kRoundSpan && generation % kValues == k;
      ASSERT_TRUE(old || fresh) << ValueName(k).toStdString() << " holds generation " << generation
                                << ", neither its old " << seen[k] << " nor one of kill " << round;
      wrote = wrote || fresh;
      seen[k] = generation;
    }
    roundsThatWrote += wrote ? 1 : 0;
    roundsThatLeftATemporary += Leftovers(dir.path(), QString::fromLatin1(target.file)).isEmpty() ? 0 : 1;
  }
  // Kills fell after whole writes too, so the file did change under them.
  EXPECT_GT(roundsThatWrote, 0);
  std::cout << "[          ] " << kKills << " kills, " << roundsThatWrote << " after a value changed, "
            << roundsThatLeftATemporary << " with a temporary file left beside the file\n";

  // The next write, whole, clears what the killed writers left.
  ASSERT_TRUE(target.write(file, 0, (kKills + 1) * kRoundSpan));
  EXPECT_EQ(Leftovers(dir.path(), QString::fromLatin1(target.file)).join(QStringLiteral(", ")).toStdString(), "");
}

// The writer's side, started by the test above.
TEST(KilledWriterSide, DISABLED_WritesUntilKilled) {
  const QStringList role = qEnvironmentVariable("CORVIMO_KILLED_WRITER").split(QLatin1Char(':'));
  ASSERT_EQ(role.size(), 4);
  const auto target = std::find_if(std::begin(kTargets), std::end(kTargets),
                                   [&role](const Target& t) { return role[0] == QLatin1String(t.name); });
  ASSERT_NE(target, std::end(kTargets));
  const QString& file = role[3];
  const ScopedEnvironmentVariable registry(
      "CORVIMO_REGISTRY", QFile::encodeName(QFileInfo(file).dir().filePath(QStringLiteral("registry.reg"))));
  const int ready = role[2].toInt();
  ASSERT_EQ(::write(ready, "r", 1), 1);
  ::close(ready);
  WriteUntilKilled(*target, file, role[1].toLongLong());
}

INSTANTIATE_TEST_SUITE_P(Targets, KilledWriter, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
