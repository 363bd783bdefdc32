#pragma once

#include "host/installation.h"
#include "host/simulated_host.h"

#include <QTextStream>

// corvimo-host --agent bus: the real agent as a program of its own, started
// through the D-Bus session bus; the operator works its windows. Returns the
// program's exit code.
namespace corvimo::host_app {

int RunJobWithAgentOnBus(host::SimulatedHost& host, const host::Installation& installation, QTextStream& out,
                         QTextStream& err);

}  // namespace corvimo::host_app
