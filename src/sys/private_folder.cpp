#include "sys/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace corvimo::sys {

QString WhyNotPrivateFolder(const QString& folder) {
  struct stat info {};
  // Through a link to its target: what is written lands there.
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return QStringLiteral("does not exist");
  if (!S_ISDIR(info.st_mode)) return QStringLiteral("is not a folder");
  if (info.st_uid != ::geteuid()) return QStringLiteral("belongs to user %1, not to you").arg(info.st_uid);
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return QStringLiteral("others can write to it (mode %1)")
        .arg(static_cast<unsigned>(info.st_mode & 07777), 4, 8, QLatin1Char('0'));
  }
  return {};
}

}  // namespace corvimo::sys
