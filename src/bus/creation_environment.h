#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a host hands the process that is started for it along with the
// creation request: the registry hive of its installation and what the
// process's windows need to appear where the host's do (display, Wayland,
// Qt platform, locale). It travels in the request, never through the bus's
// activation environment, which every client of the bus may change and which
// later services inherit.
namespace corvimo::bus {

using CreationEnvironment = QMap<QString, QString>;

// The registry hive of the host's installation.
inline constexpr const char* kRegistryVariable = "CORVIMO_REGISTRY";

// The variables of the display and the locale, in the order a host sends
// them.
const QStringList& DisplayVariables();

// This process's display and locale, as a host sends them: each variable of
// DisplayVariables() that is set and not empty.
CreationEnvironment DisplayEnvironment();

// Why the launcher does not pass `value` on as the variable `name`; empty
// when it does. A value is checked for what it can carry, not only by its
// variable's name: QT_QPA_PLATFORM a platform from a fixed list (plugin
// options such as a VNC server's port are refused), DISPLAY an X display
// (a TCP display too, as forwarded X uses), WAYLAND_DISPLAY a socket name
// or path, XAUTHORITY, XDG_RUNTIME_DIR and CORVIMO_REGISTRY an absolute path,
// the locale variables a locale name (never a path: the C library loads
// locale data from a path), a variable ending in _MS a number of
// milliseconds. No value holds a NUL or a line break. A variable of none of
// these kinds (a program's own, ProcessLauncher's extraVariables) is checked
// for those two only.
QString RefusedValue(const QString& name, const QString& value);

// The variables of the launcher's own environment that a process it starts
// inherits: the user, the search path, the temporary folder, the bus and the
// XDG base folders. Everything else in the launcher's environment is the
// bus's activation environment, which any client of the bus may change
// (UpdateActivationEnvironment), so nothing else is passed on.
const QStringList& InheritedVariables();

// The environment of a process started for a caller: InheritedVariables()
// from `launcher`, then the caller's variables (already checked).
QProcessEnvironment StartedEnvironment(const QProcessEnvironment& launcher, const CreationEnvironment& given);

}  // namespace corvimo::bus
