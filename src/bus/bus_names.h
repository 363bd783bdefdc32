#pragma once

#include <QString>

// The fixed names of the automation protocol on the bus (PROTOCOL.md beside
// this file describes the whole protocol for hosts written in any language).
namespace corvimo::bus {

// Every object a process serves lives below this path.
inline constexpr const char* kRootPath = "/org/corvimo";
// The class factory of a process that serves classes by ProgID.
inline constexpr const char* kFactoryPath = "/org/corvimo/Factory";
// The launcher of a class served in one process per client: it starts a
// process for each caller, which then makes the caller's objects.
inline constexpr const char* kLauncherPath = "/org/corvimo/Launcher";
inline constexpr const char* kLauncherInterface = "org.corvimo.Launcher";
// Exported objects: this prefix and 32 random hex digits.
inline constexpr const char* kObjectPathPrefix = "/org/corvimo/Object/";

inline constexpr const char* kFactoryInterface = "org.corvimo.Factory";
inline constexpr const char* kObjectInterface = "org.corvimo.Automation";
// The error name of an automation error reply: (description, number, source).
inline constexpr const char* kAutomationErrorName = "org.corvimo.Automation.Error";

// The well-known bus name that stands for a ProgID. ProgIDs compare without
// regard to case, bus names with, so the ProgID is lowered; every character
// a bus name cannot hold, the underscore itself and a digit that starts an
// element are written as "_" and two hex digits:
//   "Corvimo.Measure"  -> "org.corvimo.progid.corvimo.measure"
//   "Kestor.Library.2" -> "org.corvimo.progid.kestor.library._32"
// Empty when the ProgID is empty or the name would be longer than the bus
// allows.
QString BusNameForProgId(const QString& progId);

}  // namespace corvimo::bus
