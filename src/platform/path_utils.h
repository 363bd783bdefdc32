#pragma once

#include <QString>

// Folder and file names in the system's form. "\" is the system's separator
// and the one these helpers add; "/" counts as a separator too. A name is
// absolute when it is drive-qualified (":" as its second character, "C:\Host")
// or begins with a separator ("/opt/host", "\Bin"). These helpers only work on
// the text; FileExists is the one that asks the file system, through
// sys::ToNativePath.
namespace corvimo::platform {

// True when at least one normal file matches `path`: a regular file (or a link
// to one), not a folder, device, fifo or socket, and not hidden (its name does
// not begin with "."). The file name part may hold the wildcards "*" (any run
// of characters) and "?" (one character); folder names are taken as they are.
// Names compare exactly, as the file system does. Empty text, a missing
// folder and any error give false.
bool FileExists(const QString& path);

// `name` inside `folder`. Spaces around both are dropped. An absolute name is
// returned as it is. Leading ".\" parts of the name are dropped and each
// leading "..\" moves to the folder's parent ("." and ".." alone likewise);
// a name that merely begins with a dot (".profile") is kept whole. The folder
// then gets a trailing "\" unless it ends in a separator. An empty folder, or
// one that has no parent left, gives the name alone, so a relative name stays
// relative.
QString JoinPath(const QString& folder, const QString& name);

// Makes `folder` end in a separator: unless the text, without trailing
// spaces, ends in "\" or "/", it becomes that text followed by "\".
void AddBackslash(QString& folder);

// The folder above `path`, ending in a separator; trailing separators of
// `path` are passed over. A drive-qualified path without a folder above gives
// its drive root ("C:\"), and a root gives itself ("C:\", "/"). Empty text
// when there is no folder above ("name", "name\").
QString ParentFolder(const QString& path);

}  // namespace corvimo::platform
