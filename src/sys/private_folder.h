#pragma once

#include <QString>

// Folders a program writes into for its user alone (the host's output
// folder, the cache of help pages): another user who could write there could
// swap a file between our write and its use, or plant one we would open.
namespace corvimo::sys {

// Why `folder` is no folder of this user alone: "" when it is a folder owned
// by this user that neither its group nor others can write; otherwise what is
// wrong ("is not a folder", "belongs to user alice (id 1000), not to you",
// "its group can write to it (mode 0775)", "others can write to it (mode
// 0777)"). A missing folder is "does not exist".
QString WhyNotPrivateFolder(const QString& folder);

}  // namespace corvimo::sys
