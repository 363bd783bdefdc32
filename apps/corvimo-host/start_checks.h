#pragma once

#include <QString>
#include <cstdint>

// What corvimo-host checks before it writes anything, so that a job it
// cannot run ends at the start with a message instead of half way through.
// Each answers "" when all is well, otherwise the message.
namespace corvimo::host_app {

// The agent's texts in that language: a language id the agent knows, and its
// string tables in the program folder (one per block the English ones have).
QString MissingStringTables(std::int32_t language);

// The output folder: none yet (it will be made), or a folder of this user
// that nobody else can write to. A file of that name, or someone else's
// folder, is refused.
QString OutFolderRefusal(const QString& folder);

// Makes `folder` and the folders above it that are missing, for this user
// alone; "" when it is there, otherwise which folder could not be made and
// the system's reason.
QString MakeFolder(const QString& folder);

// Holds the output folder for this job alone: two jobs in one folder would
// share one registry hive and one set of reports. An exclusive lock on
// kOutFolderLock in it, which the system lets go when the program ends,
// however it ends. "" when held (for the rest of the program), otherwise
// why not: another running job holds it (with that job's process id), or
// the lock could not be taken.
QString HoldOutFolder(const QString& folder);
inline constexpr const char* kOutFolderLock = "corvimo-host.lock";

}  // namespace corvimo::host_app
