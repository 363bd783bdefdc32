#include "sys/trusted_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace corvimo::sys {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

bool OwnedByUs(const struct stat& st) { return st.st_uid == ::getuid() || st.st_uid == 0; }

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

QString Shown(const QByteArray& path) { return QFile::decodeName(path); }

// The names of a path, without empty ones (a doubled or trailing "/").
std::deque<QByteArray> Names(const QByteArray& path) {
  std::deque<QByteArray> names;
  for (const QByteArray& name : path.split('/')) {
    if (!name.isEmpty()) names.push_back(name);
  }
  return names;
}

QByteArray Join(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Why a folder may not be passed, or "" when it may.
QString FolderRefusal(const struct stat& st, const QByteArray& path) {
  if (!OwnedByUs(st)) return QStringLiteral("the folder %1 belongs to another user").arg(Shown(path));
  const bool stickyOfRoot = (st.st_mode & S_ISVTX) != 0 && st.st_uid == 0;
  if (OthersMayWrite(st) && !stickyOfRoot) {
    return QStringLiteral("the folder %1 may be written by others").arg(Shown(path));
  }
  return {};
}

// The target of the link open as `link` (O_PATH); empty when unreadable.
QByteArray LinkTarget(int link) {
  char target[PATH_MAX];
  const ssize_t n = ::readlinkat(link, "", target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return {};
  return QByteArray(target, n);
}

QString OpenFailure(const QByteArray& path) {
  if (errno == ENOENT) return QStringLiteral("%1 does not exist").arg(Shown(path));
  if (errno == ENOTDIR) return QStringLiteral("%1 is not a folder").arg(Shown(path));
  return QStringLiteral("%1 cannot be opened: %2").arg(Shown(path), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

TrustedFile::TrustedFile(const QString& path) { why_ = Open(path); }

QString TrustedFile::Open(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("no file named");
  if (!QDir::isAbsolutePath(path)) {
    return QStringLiteral("%1 is a relative path; only an absolute path is taken").arg(path);
  }
  struct Folder {
    Fd fd;
    QByteArray path;
  };
  // The folders from "/" down to where the walk is, each open and checked.
  std::vector<Folder> folders;
  struct stat st {};
  {
    Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.Valid() || ::fstat(root.Get(), &st) != 0) return OpenFailure("/");
    if (const QString refusal = FolderRefusal(st, "/"); !refusal.isEmpty()) return refusal;
    folders.push_back({std::move(root), QByteArrayLiteral("/")});
  }
  std::deque<QByteArray> names = Names(QFile::encodeName(path));
  int links = 0;
  while (!names.empty()) {
    const QByteArray name = names.front();
    names.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (folders.size() > 1) folders.pop_back();
      continue;
    }
    const Folder& here = folders.back();
    const QByteArray at = Join(here.path, name);
    Fd entry(::openat(here.fd.Get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.Valid() || ::fstat(entry.Get(), &st) != 0) return OpenFailure(at);
    if (S_ISLNK(st.st_mode)) {
      // Whoever owns a link decides where it leads; in a folder of ours only
      // we or root could have put another's link.
      if (!OwnedByUs(st)) return QStringLiteral("the link %1 belongs to another user").arg(Shown(at));
      if (++links > kMostLinks) return QStringLiteral("%1 leads through too many links").arg(path);
      const QByteArray target = LinkTarget(entry.Get());
      if (target.isEmpty()) return QStringLiteral("the link %1 cannot be read").arg(Shown(at));
      if (target.startsWith('/')) folders.resize(1);
      const std::deque<QByteArray> targetNames = Names(target);
      names.insert(names.begin(), targetNames.begin(), targetNames.end());
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (const QString refusal = FolderRefusal(st, at); !refusal.isEmpty()) return refusal;
      folders.push_back({std::move(entry), at});
      continue;
    }
    if (!names.empty()) return QStringLiteral("%1 is not a folder").arg(Shown(at));
    if (!S_ISREG(st.st_mode)) return QStringLiteral("%1 is not a file").arg(path);
    // The file, opened for reading in the folder that passed; what is checked
    // from here on is the open file itself. (Not blocking: a swap to a pipe
    // must not hang the open; it fails the comparison below.)
    Fd file(::openat(here.fd.Get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.Valid() || ::fstat(file.Get(), &opened) != 0) return OpenFailure(at);
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
      return QStringLiteral("%1 changed while it was checked").arg(Shown(at));
    }
    if (!OwnedByUs(opened)) return QStringLiteral("%1 belongs to another user").arg(Shown(at));
    if (OthersMayWrite(opened)) return QStringLiteral("%1 may be written by others").arg(Shown(at));
    fd_ = std::move(file);
    canonical_ = Shown(at);
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    return {};
  }
  return QStringLiteral("%1 is not a file").arg(path);
}

QByteArray TrustedFile::DescriptorPath() const { return "/proc/self/fd/" + QByteArray::number(fd_.Get()); }

std::optional<QByteArray> TrustedFile::ReadAll() const {
  QByteArray bytes;
  if (!IsOpen() || ::lseek(fd_.Get(), 0, SEEK_SET) != 0 || !ReadFd(fd_.Get(), bytes)) return std::nullopt;
  return bytes;
}

}  // namespace corvimo::sys
