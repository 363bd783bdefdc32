#include "start_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "platform/help.h"
#include "sys/private_folder.h"
#include "sys/program_folder.h"

namespace corvimo::host_app {

QString MissingStringTables(std::int32_t language) {
  const QString code = platform::GetLanguageCode(language);
  const QDir folder(sys::ProgramFolder());
  QStringList codes;  // the languages that are there, for the message
  for (const QString& table : folder.entryList({QStringLiteral("???110000.DLL")}, QDir::Files, QDir::Name))
    codes << table.left(3);
  const QString there = codes.isEmpty() ? QStringLiteral("none") : codes.join(QStringLiteral(", "));
  // Every id outside the table of languages falls back to English in the
  // agent: a host that asks for one most likely mistyped it.
  if (code == QLatin1String("ENU") && language != 1033) {
    return QStringLiteral("--language %1 is no language id the agent knows (string tables there: %2)")
        .arg(language)
        .arg(there);
  }
  const QStringList english = folder.entryList({QStringLiteral("ENU*.DLL")}, QDir::Files, QDir::Name);
  if (english.isEmpty()) return QStringLiteral("no string tables in %1").arg(folder.path());
  for (const QString& table : english) {
    const QString wanted = code + table.mid(3);
    if (!folder.exists(wanted)) {
      return QStringLiteral("--language %1: no string table %2 in %3 (string tables there: %4)")
          .arg(language)
          .arg(wanted, folder.path(), there);
    }
  }
  return {};
}

QString OutFolderRefusal(const QString& folder) {
  const QFileInfo info(folder);
  if (info.isSymLink() && !info.exists()) return QStringLiteral("--out %1 is a link to nothing").arg(folder);
  if (!info.exists()) return {};
  const QString why = sys::WhyNotPrivateFolder(folder);
  if (why.isEmpty()) return {};
  return QStringLiteral("--out %1: %2").arg(folder, why);
}

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString MakeFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
  QString path;
  for (const QString& name : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + name;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) continue;
    int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(QFile::encodeName(path).constData(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) continue;
      error = ENOTDIR;  // a file where a folder goes
    }
    return QStringLiteral("cannot create %1: %2").arg(clean, SystemReason(error));
  }
  return {};
}

QString HoldOutFolder(const QString& folder) {
  const QString path = QDir(folder).filePath(QLatin1String(kOutFolderLock));
  // Kept open for the rest of the program: the lock lasts as long as the
  // descriptor, which no program it starts inherits.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return QStringLiteral("--out %1: cannot write into it: %2").arg(folder, SystemReason(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (error != EWOULDBLOCK) return QStringLiteral("cannot lock %1: %2").arg(path, SystemReason(error));
    bool number = false;
    const qint64 holder = n > 0 ? QByteArray(text, n).trimmed().toLongLong(&number) : 0;
    return QStringLiteral(
               "--out %1: another corvimo-host job%2 is writing into it; give this job a folder of "
               "its own")
        .arg(folder, number ? QStringLiteral(" (process %1)").arg(holder) : QString());
  }
  // Whose it is, for the message of a job refused while this one runs; the
  // lock holds without it.
  const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
  [[maybe_unused]] const bool noted =
      ::ftruncate(fd, 0) == 0 &&
      ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) == pid.size();
  return {};
}

}  // namespace corvimo::host_app
