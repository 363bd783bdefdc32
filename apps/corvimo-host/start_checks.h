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

}  // namespace corvimo::host_app
