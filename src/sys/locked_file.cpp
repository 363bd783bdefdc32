#include "sys/locked_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "sys/file_descriptor.h"
#include "sys/paths.h"

namespace corvimo::sys {
namespace {

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

// The file that a write replaces: the target of a symbolic link, so the link
// itself survives.
QString ResolveTarget(const QString& path) {
  QFileInfo info(path);
  if (!info.isSymLink()) return path;
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  return info.symLinkTarget();  // a dangling link: the write creates its target
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= n;
  }
  return true;
}

bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

constexpr char kTemporaryInfix[] = ".tmp-";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLetters = 6;

// A name for the temporary file that no other writer uses: the target's name,
// ".tmp-" and six random letters or digits.
QByteArray TemporaryName(const QByteArray& targetName) {
  QByteArray name = targetName + kTemporaryInfix;
  for (int i = 0; i < kRandomLetters; ++i) name += kAlphabet[QRandomGenerator::system()->bounded(36)];
  return name;
}

bool IsTemporaryOf(const QByteArray& entry, const QByteArray& targetBase) {
  const QByteArray prefix = targetBase + kTemporaryInfix;
  if (entry.size() != prefix.size() + kRandomLetters || !entry.startsWith(prefix)) return false;
  for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
    if (std::strchr(kAlphabet, entry[i]) == nullptr || entry[i] == '\0') return false;
  }
  return true;
}

// A writer killed (or a machine that lost power) between creating its
// temporary file and the rename leaves that file behind. Temporary files are
// made only under the lock, which we hold, so any that exists now belongs to
// a writer that is gone: remove those that are ours (a regular file of this
// user; a name that someone else planted is left alone), or a hive written
// through years of crashes would gather them.
void RemoveDeadTemporaries(const QString& target) {
  const QFileInfo info(target);
  const QByteArray base = Encoded(info.fileName());
  DIR* dir = ::opendir(Encoded(info.absolutePath()).constData());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!IsTemporaryOf(name, base)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid()) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// Creates the temporary file beside the target under a fresh name. The folder
// may be shared with other users (a part-program folder), so the name must
// not be one that somebody else prepared: O_EXCL refuses any name that
// exists, a planted symbolic link included, and another name is tried.
// Returns the descriptor, or -1 with errno set.
int CreateTemporary(const QByteArray& targetName, mode_t mode, QByteArray& tempName) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    tempName = TemporaryName(targetName);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the new content beside the target and renames it into place.
bool ReplaceContent(const QString& target, const QByteArray& content, const struct stat* old) {
  const QByteArray targetName = Encoded(target);
  // A new file gets the usual 0666 less the umask; a replaced one its old mode.
  const mode_t mode = old != nullptr ? (old->st_mode & 07777) : 0666;
  QByteArray tempName;
  Fd temp(CreateTemporary(targetName, mode, tempName));
  if (!temp.Valid()) return false;
  bool ok = true;
  if (old != nullptr) {
    ok = ::fchmod(temp.Get(), mode) == 0;
    // Keep the owner when we may (a root process writing a user's file).
    if (::fchown(temp.Get(), old->st_uid, old->st_gid) != 0) {
      // Not allowed for an ordinary user; the file then belongs to us.
    }
  }
  ok = ok && WriteAll(temp.Get(), content) && ::fsync(temp.Get()) == 0;
  ok = temp.Reset() && ok;
  ok = ok && ::rename(tempName.constData(), targetName.constData()) == 0;
  if (!ok) {
    ::unlink(tempName.constData());
    return false;
  }
  SyncFolderOf(target);
  return true;
}

}  // namespace

ReadStatus ReadWholeFile(const QString& path, QByteArray& bytes) {
  bytes.clear();
  if (IsBlankPath(path)) return ReadStatus::Missing;
  Fd fd(::open(Encoded(path).constData(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return ReadStatus::Failed;
  return ReadFd(fd.Get(), bytes) ? ReadStatus::Ok : ReadStatus::Failed;
}

RewriteStatus RewriteFileLocked(const QString& path, const FileChange& change) {
  if (IsBlankPath(path)) return RewriteStatus::Failed;
  const QString target = ResolveTarget(path);
  const QByteArray lockName = Encoded(target) + ".lock";
  // Never through a link: one planted in a shared folder would make the lock
  // create a file wherever it points.
  Fd lock(::open(lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!lock.Valid() || !LockExclusive(lock.Get())) return RewriteStatus::Failed;

  std::optional<QByteArray> current;
  struct stat old {};
  bool existed = false;
  {
    Fd fd(::open(Encoded(target).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.Valid()) {
      QByteArray bytes;
      if (::fstat(fd.Get(), &old) != 0 || S_ISDIR(old.st_mode) || !ReadFd(fd.Get(), bytes)) {
        return RewriteStatus::Failed;
      }
      // A file marked read-only is not replaced, though the folder would
      // allow the rename.
      if ((old.st_mode & 0222) == 0 || ::access(Encoded(target).constData(), W_OK) != 0) {
        return RewriteStatus::Failed;
      }
      existed = true;
      current = std::move(bytes);
    } else if (errno != ENOENT) {
      return RewriteStatus::Failed;
    }
  }

  RemoveDeadTemporaries(target);
  const std::optional<QByteArray> next = change(current);
  if (!next) return RewriteStatus::Unchanged;
  if (!ReplaceContent(target, *next, existed ? &old : nullptr)) return RewriteStatus::Failed;
  return RewriteStatus::Written;  // the lock is released when `lock` closes
}

void SyncFolderOf(const QString& path) {
  const QByteArray folder = Encoded(QFileInfo(path).absolutePath());
  Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
}

bool CanReplaceFile(const QString& path) {
  const QString target = ResolveTarget(path);
  const QByteArray name = Encoded(target);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) return false;
  if ((st.st_mode & 0222) == 0) return false;
  if (::access(name.constData(), W_OK) != 0) return false;
  const QByteArray folder = Encoded(QFileInfo(target).absolutePath());
  return ::access(folder.constData(), W_OK | X_OK) == 0;
}

}  // namespace corvimo::sys
