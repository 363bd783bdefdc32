#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Files that several processes read and write at once: the registry hive and
// the host's INI files. A reader never locks; it sees the old file or the new
// one, because a writer never changes a file in place. A writer takes an
// exclusive lock on a lock file beside the file (flock on "<file>.lock"),
// reads the file again, applies its change, writes a temporary file beside
// it, flushes it to disk and renames it over the old one. Two writers thus
// lose nothing, and a crash leaves the old file or the new one (and perhaps a
// "<file>.tmp-xxxxxx" that nothing reads, which the next writer, under the
// lock, removes).
//
// A killed process is one thing, a power cut another: after a kill the
// kernel still writes out everything the process wrote, so the rename alone
// would do. After a power cut only what was flushed is there, and a file
// system may put the rename on disk before the renamed file's data: the name
// would then hold an empty or cut file. So the temporary file is flushed
// (fsync) before the rename, and the folder after it, which makes the rename
// itself last, so a write reported as done stays done. A test can kill a
// writer at any moment; a power cut it cannot make, which is why this order
// is written down here.
//
// The folder may be shared with other users, so neither the lock file nor the
// temporary file is ever opened through a symbolic link: the temporary file
// gets a fresh random name and is created exclusively, and a lock file that
// is a link makes the write fail.
//
// A path of nothing but blanks names no file (sys/paths.h): it reads as
// missing, and a write fails without creating anything.
namespace corvimo::sys {

enum class ReadStatus { Ok, Missing, Failed };

// Reads a whole file (file-system path). Missing when it does not exist.
ReadStatus ReadWholeFile(const QString& path, QByteArray& bytes);

enum class RewriteStatus { Written, Unchanged, Failed };

// Receives the file's current content (nullopt when it does not exist) and
// returns the new content, or nullopt to leave the file as it is.
using FileChange = std::function<std::optional<QByteArray>(const std::optional<QByteArray>& current)>;

// Applies change under the lock as described above. A symbolic link is
// followed, so the file it names is replaced, not the link. A replaced file
// keeps its permissions (and its owner where the process may set it). Failed
// when the lock file, the read or the write fails: a folder that does not
// exist, no permission, a full disk. The folder is never created here.
RewriteStatus RewriteFileLocked(const QString& path, const FileChange& change);

// Flushes the folder of a file just renamed into place, so the rename
// survives a power cut. Errors are ignored: the file is in place already,
// and some file systems cannot flush a folder.
void SyncFolderOf(const QString& path);

// True when a writer could replace this file: the file and its folder are
// writable, and the file is not marked read-only (no write permission bit at
// all, which counts even for a process that could override it).
bool CanReplaceFile(const QString& path);

}  // namespace corvimo::sys
