#pragma once

#include <QString>
#include <QStringList>

// What the bus starts for a well-known name: the program its activation file
// (<name>.service) names on its Exec= line. A host compares it with the
// program a peer actually runs before it trusts that peer with anything: the
// owner of a launcher's name may be whoever took the name while no launcher
// held it.
namespace corvimo::bus {

// The folders a session bus reads activation files from, first the one that
// wins: $XDG_RUNTIME_DIR/dbus-1/services, $XDG_DATA_HOME (or
// ~/.local/share)/dbus-1/services, then each of $XDG_DATA_DIRS (or
// /usr/local/share:/usr/share) with /dbus-1/services.
QStringList SessionActivationFolders();

// The program (its canonical path) that the first <busName>.service in
// `folders` starts. Empty, with the reason, when no folder has the file, the
// file names no Exec= program, or the program is not an absolute path to an
// existing file.
QString ActivationProgram(const QString& busName, const QStringList& folders, QString* why);

// The first word of an Exec= line, as the bus splits it: double and single
// quotes group, a backslash escapes the next character (outside single
// quotes).
QString ExecProgram(const QString& exec);

// The executable a process runs (/proc/<pid>/exe); empty when it cannot be
// read (the process is gone or belongs to another user).
QString ProgramOfProcess(qint64 pid);

}  // namespace corvimo::bus
