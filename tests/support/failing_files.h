#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <QString>
#include <utility>

// Files that cannot be written, for tests of what the code does when a write
// fails. The tests run as root, and root writes through any permission bit,
// so a mode change does not make a write fail; these do, for every user:
//
// - a path under a regular file: creating or opening it fails (ENOTDIR);
// - a folder that goes away between two operations: it is replaced by a
//   regular file, so whatever is written into it next fails the same way;
// - a full disk: a write that would make any file bigger fails.
//
// The code writes a fresh temporary file beside the target and renames it into
// place, so /dev/full cannot stand in for a full disk: no write ever goes to
// the path it is given. A link to /dev/full would even make the writer create
// its temporary file in /dev and rename it over the device.
namespace corvimo::test {

// "<folder>/<blocker>/<name>", where <blocker> is a regular file created in
// the folder (once; an existing one is kept).
QString PathThroughFile(const QString& folder, const QString& name);

// Removes the folder with all it holds and creates an empty regular file of
// the same name in its place.
void ReplaceFolderWithFile(const QString& folder);

// A full disk for the length of the scope: every write of this process (and
// of processes it starts) that would make a file longer than `bytes` fails
// with EFBIG, as a write to a full disk fails with ENOSPC; SIGXFSZ, which would
// end the process, is ignored meanwhile. Files are still created, as on a
// full disk. Keep the scope to the writes under test: output of the test
// itself into a file (gtest's, when it is redirected) is cut off too.
class ScopedFullDisk {
 public:
  explicit ScopedFullDisk(rlim_t bytes = 0);
  ~ScopedFullDisk();
  ScopedFullDisk(const ScopedFullDisk&) = delete;
  ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

 private:
  struct rlimit previousLimit_ {};
  struct sigaction previousAction_ {};
};

// Runs `write` on a full disk and returns what it returns, so a test checks
// the result after the disk has room again.
template <class Write>
auto OnAFullDisk(Write&& write) {
  ScopedFullDisk full;
  return std::forward<Write>(write)();
}

}  // namespace corvimo::test
