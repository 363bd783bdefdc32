#include "slowed_agent.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>

namespace {

// Stopped and running for times that vary, so the agent's pauses fall
// anywhere between a step's click and what the agent makes of it.
std::chrono::milliseconds Between(std::minstd_rand& random, int from, int to) {
  return std::chrono::milliseconds(std::uniform_int_distribution<int>(from, to)(random));
}

QByteArray ReadProc(qint64 pid, const char* what) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// corvimo-measure serving a host of this job (the launcher is left alone).
QList<pid_t> AgentsOfJob(const QString& jobFolder) {
  const QByteArray inFolder = QDir(jobFolder).absolutePath().toLocal8Bit() + '/';
  QList<pid_t> agents;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    const QList<QByteArray> words = ReadProc(pid, "cmdline").split('\0');
    if (words.isEmpty() || !words[0].endsWith("corvimo-measure") || !words.contains("--serve-for")) continue;
    const QList<QByteArray> environment = ReadProc(pid, "environ").split('\0');
    const bool ofJob = std::any_of(environment.begin(), environment.end(),
                                   [&](const QByteArray& entry) { return entry.contains(inFolder); });
    if (ofJob) agents << static_cast<pid_t>(pid);
  }
  return agents;
}

}  // namespace

SlowedAgent::SlowedAgent(QString jobFolder) : jobFolder_(std::move(jobFolder)), thread_([this] { Run(); }) {}

SlowedAgent::~SlowedAgent() {
  stop_ = true;
  thread_.join();
}

void SlowedAgent::Run() {
  std::minstd_rand random(20261213);
  while (!stop_) {
    const QList<pid_t> agents = AgentsOfJob(jobFolder_);
    for (const pid_t pid : agents) kill(pid, SIGSTOP);
    if (!agents.isEmpty()) {
      pauses_ += 1;
      std::this_thread::sleep_for(Between(random, 10, 80));
    }
    // Never leave an agent stopped: the host's session ends it.
    for (const pid_t pid : agents) kill(pid, SIGCONT);
    std::this_thread::sleep_for(Between(random, 5, 30));
  }
}
