#pragma once

#include "sys/file_descriptor.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

// A file that decides what code runs in this process (a class library, the
// class registry that names it, the registry hive that names the
// installation), checked and opened in one go, so what is used is exactly
// what was checked.
//
// The file must be given by an absolute path. The path is walked one name at
// a time, each name opened in the folder opened before it and never through
// a link: every folder passed on the way, the file, and every symbolic link
// on the way must belong to this user or to root, and no folder and no file
// may be writable by anybody else. A folder others may write to is taken
// only when it is root's and sticky (as /tmp is): there nobody can replace
// an entry of ours. A link is followed by reading it and walking its target
// the same way, so the folder that holds a link and every folder of its
// target are checked alike. The file is then opened in the folder that
// passed, and the open descriptor is what the caller reads or loads: a file
// swapped after the check changes nothing.
namespace corvimo::sys {

class TrustedFile {
 public:
  // Checks `path` and opens the file for reading; IsOpen() is false, and
  // Why() says why, when it may not be used.
  explicit TrustedFile(const QString& path);

  bool IsOpen() const { return fd_.Valid(); }
  const QString& Why() const { return why_; }
  // The path that was walked, without links, "." or "..".
  const QString& CanonicalPath() const { return canonical_; }
  int Descriptor() const { return fd_.Get(); }
  // A name that opens this very file for as long as this object is open
  // (/proc/self/fd/N), for a loader that takes only names.
  QByteArray DescriptorPath() const;
  // The file as the device and inode that were checked: two opens name the
  // same file when these are equal.
  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }
  // The whole file, read through the descriptor from its start; nullopt when
  // it cannot be read.
  std::optional<QByteArray> ReadAll() const;

 private:
  QString Open(const QString& path);

  Fd fd_;
  QString canonical_;
  QString why_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace corvimo::sys
