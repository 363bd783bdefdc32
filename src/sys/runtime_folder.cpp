#include "sys/runtime_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace corvimo::sys {

void UsePrivateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr) return;
  const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") +
                                              QString::fromLocal8Bit(user->pw_name));
  // Made here, or there already: then it must be ours alone, as the
  // variable's contract asks, or someone else could read or plant sockets.
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return;
  struct stat info {};
  if (::lstat(folder.constData(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) return;
  qputenv("XDG_RUNTIME_DIR", folder);
}

}  // namespace corvimo::sys
