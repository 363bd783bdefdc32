/*
 * Decides whether a file may be loaded. It resolves the path to the real file, then checks who
 * owns that file and every folder above it up to the root, and who may write to them. Each refusal
 * returns false and, when asked, says why.
 */
#include "bus/trusted_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace corvimo::bus {
namespace {

bool Refuse(QString* why, const QString& text) {
  if (why != nullptr) *why = text;
  return false;
}

// Root counts as an owner too, so root's system folders such as / and /usr pass this test.
bool OwnedByUs(const struct stat& st) { return st.st_uid == ::getuid() || st.st_uid == 0; }

}  // namespace

bool IsTrustedFile(const QString& path, QString* why) {
  if (path.isEmpty()) return Refuse(why, QStringLiteral("no file named"));
  if (!QDir::isAbsolutePath(path)) {
    return Refuse(why, QStringLiteral("%1 is a relative path; only an absolute path is taken").arg(path));
  }
  // canonicalFilePath follows symbolic links and comes back empty when the file does not exist, so
  // every check below sees the real file.
  const QString real = QFileInfo(path).canonicalFilePath();
  if (real.isEmpty()) return Refuse(why, QStringLiteral("%1 does not exist").arg(path));
  struct stat st {};
  if (::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Refuse(why, QStringLiteral("%1 is not a file").arg(path));
  }
  if (!OwnedByUs(st)) return Refuse(why, QStringLiteral("%1 belongs to another user").arg(real));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Refuse(why, QStringLiteral("%1 may be written by others").arg(real));
  }
  QString folder = QFileInfo(real).absolutePath();
  for (;;) {
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
      return Refuse(why, QStringLiteral("the folder %1 cannot be read").arg(folder));
    }
    if (!OwnedByUs(st))
      return Refuse(why, QStringLiteral("the folder %1 belongs to another user").arg(folder));
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool stickyOfRoot = (st.st_mode & S_ISVTX) != 0 && st.st_uid == 0;
    if (othersWrite && !stickyOfRoot) {
      return Refuse(why, QStringLiteral("the folder %1 may be written by others").arg(folder));
    }
    if (folder == QLatin1String("/")) break;
    // absolutePath climbs one level at a time: /home/u/lib.so gives /home/u, then /home, then /.
    // The root is checked before the loop stops.
    folder = QFileInfo(folder).absolutePath();
  }
  return true;
}

}  // namespace corvimo::bus
