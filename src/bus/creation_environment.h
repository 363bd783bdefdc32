#pragma once

#include <QMap>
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
// DisplayVariables() that is set.
CreationEnvironment DisplayEnvironment();

}  // namespace corvimo::bus
