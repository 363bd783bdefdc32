/*
 * Gives tests three ways to make a write fail: a path that runs through a regular file, a folder
 * swapped for a file, and a scoped limit on file size. ScopedFullDisk lowers the soft limit with
 * SIGXFSZ ignored and puts both back in its destructor.
 */
#include "support/failing_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace corvimo::test {

QString PathThroughFile(const QString& folder, const QString& name) {
  const QString blocker = QDir(folder).filePath(QStringLiteral("a-file-not-a-folder"));
  // An existing blocker is reused, so repeated calls share one file. QFile creates it empty and
  // closes it at the end of the scope.
  if (!QFileInfo(blocker).isFile()) {
    QFile file(blocker);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot create " + blocker.toStdString());
  }
  // For example, folder "/tmp/x" and name "a.txt" give "/tmp/x/a-file-not-a-folder/a.txt".
  return blocker + QLatin1Char('/') + name;
}

void ReplaceFolderWithFile(const QString& folder) {
  // A missing folder is not an error; only a folder that cannot be removed throws.
  if (QFileInfo(folder).isDir() && !QDir(folder).removeRecursively()) {
    throw std::runtime_error("cannot remove " + folder.toStdString());
  }
  QFile file(folder);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot create " + folder.toStdString());
}

ScopedFullDisk::ScopedFullDisk(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The signal is ignored before the limit drops, so a write over the limit returns an error
  // instead of ending the process.
  if (::sigaction(SIGXFSZ, &ignore, &previousAction_) != 0 ||
      ::getrlimit(RLIMIT_FSIZE, &previousLimit_) != 0) {
    throw std::runtime_error("cannot limit the size of files");
  }
  // Only the soft limit: lowering the hard one could not be undone by a
  // process without the right to raise it.
  struct rlimit limit = previousLimit_;
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the size of files");
}

ScopedFullDisk::~ScopedFullDisk() {
  ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
  ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

}  // namespace corvimo::test
