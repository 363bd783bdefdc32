#pragma once

#include <QString>

// The name the running program goes by, as the system's windows use it for a
// default title.
namespace corvimo::sys {

// The file name of the running executable without its folder and without its
// last extension: "corvimo-measure" for /opt/corvimo/bin/corvimo-measure,
// "Agent" for Agent.exe. Works before a QCoreApplication exists.
QString ExecutableName();

}  // namespace corvimo::sys
