#pragma once

#include <QString>

// Whether a file that decides what code runs in this process (a class
// library, the class registry that names it, the registry hive that names
// the installation) may be used: it must be given by an absolute path, and
// the file and every folder above it must belong to this user or to root
// and be writable by nobody else. A folder others may write to is taken
// only when it is root's and sticky (as /tmp is): there nobody can replace
// an entry of ours. Symbolic links are followed, and the folders of the
// real path are checked.
namespace corvimo::bus {

// True when the file may be used; else false, with the reason in `why`.
bool IsTrustedFile(const QString& path, QString* why = nullptr);

}  // namespace corvimo::bus
