#pragma once

#include <QStringList>

#include <functional>

// The whole agent program. Started by the bus (bus activation) it is the
// launcher of "Corvimo.Measure": for every host that creates the class it
// starts itself again with "--serve-for <host>", one agent process per host,
// with the host's installation and display (bus::ProcessLauncher). That
// process connects to the bus, makes the host's classes available, serves
// the class to its host alone and runs until the host is done.
namespace corvimo::measure_app {

struct ProgramOptions {
  // Runs once the agent process serves its host, before the event loop (a
  // test build starts its scripted operator there).
  std::function<void()> started;
  // Environment variables a host may hand over besides the display, the
  // locale and the registry hive (a test build takes its operator's script).
  QStringList extraVariables;
};

// Checks the registry hive the host handed over (CORVIMO_REGISTRY) and makes
// every later read of the hive in this process read the file that passed.
// False, with the reason, when it may not be used.
bool UseCheckedHive(QString* why);

int RunAgentProgram(int argc, char** argv, const ProgramOptions& options = {});

}  // namespace corvimo::measure_app
