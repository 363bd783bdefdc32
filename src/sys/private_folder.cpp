#include "sys/private_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace corvimo::sys {
namespace {

// A user as a person knows them: the name, and the number beside it; the
// number alone when no name goes with it.
QString UserName(uid_t uid) {
  const struct passwd* entry = ::getpwuid(uid);
  if (entry == nullptr || entry->pw_name == nullptr)
    return QStringLiteral("id %1 (no user of that id)").arg(uid);
  return QStringLiteral("%1 (id %2)").arg(QString::fromLocal8Bit(entry->pw_name)).arg(uid);
}

}  // namespace

QString WhyNotPrivateFolder(const QString& folder) {
  struct stat info {};
  // Through a link to its target: what is written lands there.
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return QStringLiteral("does not exist");
  if (!S_ISDIR(info.st_mode)) return QStringLiteral("is not a folder");
  if (info.st_uid != ::geteuid())
    return QStringLiteral("belongs to user %1, not to you").arg(UserName(info.st_uid));
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    const QString who =
        (info.st_mode & S_IWOTH) != 0 ? QStringLiteral("others") : QStringLiteral("its group");
    return QStringLiteral("%1 can write to it (mode %2)")
        .arg(who)
        .arg(static_cast<unsigned>(info.st_mode & 07777), 4, 8, QLatin1Char('0'));
  }
  return {};
}

}  // namespace corvimo::sys
