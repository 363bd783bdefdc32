/*
 * Finds a job's processes by scanning /proc: each numeric entry's command line, split on NUL bytes
 * into words, goes to a predicate that chooses it. Agents match on their program name, a
 * --serve-for argument and an environment entry naming the job folder; hosts match on their
 * program name and the word after --out.
 */
#include "job_processes.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

QByteArray ReadProc(qint64 pid, const char* what) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
  // A process that ended or cannot be read yields empty bytes, so it simply matches nothing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processes whose command line passes `wanted`.
template <class Wanted>
QList<pid_t> Processes(Wanted wanted) {
  QList<pid_t> found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    const QList<QByteArray> words = ReadProc(pid, "cmdline").split('\0');
    if (!words.isEmpty() && wanted(pid, words)) found << static_cast<pid_t>(pid);
  }
  return found;
}

}  // namespace

QList<pid_t> AgentProcessesOfJob(const QString& jobFolder) {
  // The trailing slash keeps "/tmp/job" from matching an environment naming "/tmp/job2/…", but it
  // also skips an entry that names the folder itself with nothing after it.
  const QByteArray inFolder = QDir(jobFolder).absolutePath().toLocal8Bit() + '/';
  return Processes([&inFolder](qint64 pid, const QList<QByteArray>& words) {
    if (!words[0].endsWith("corvimo-measure") || !words.contains("--serve-for")) return false;
    const QList<QByteArray> environment = ReadProc(pid, "environ").split('\0');
    return std::any_of(environment.begin(), environment.end(),
                       [&](const QByteArray& entry) { return entry.contains(inFolder); });
  });
}

QList<pid_t> HostProcessesOfJob(const QString& jobFolder) {
  const QByteArray folder = QDir(jobFolder).absolutePath().toLocal8Bit();
  return Processes([&folder](qint64, const QList<QByteArray>& words) {
    if (!words[0].endsWith("corvimo-host")) return false;
    const qsizetype out = words.indexOf("--out");
    // Equality is exact, so a host started with a relative or differently spelled --out path is
    // not found.
    return out >= 0 && out + 1 < words.size() && words[out + 1] == folder;
  });
}
