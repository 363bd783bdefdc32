#pragma once

#include <QString>

// The system writes its paths with "\" (the install folder's "\Bin", the
// string-table library names, paths read from the registry and INI files).
// Linux's file system only knows "/". Every place that hands a path to the file
// system converts it here, so the rest of the code can keep the system's form.
namespace corvimo::sys {

// The file-system form of a system path: every "\" becomes "/". A "/" already
// in the text stays as it is, so a path that mixes both forms works too. Drive
// letters mean nothing on this file system and are left as text.
QString ToNativePath(const QString& systemPath);

// True for a path of nothing but blanks (spaces, tabs, line ends), or none at
// all. Such a path names no file: readers find nothing and writers write
// nothing, rather than make a file named by blanks in the current folder.
bool IsBlankPath(const QString& path);

}  // namespace corvimo::sys
