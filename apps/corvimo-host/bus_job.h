#pragma once

#include <QTextStream>

#include "host/installation.h"
#include "host/simulated_host.h"
#include "local_job.h"

// corvimo-host --agent bus: the real agent as a program of its own, started
// through the D-Bus session bus in a process for this host alone. The host
// hands it its installation and display; a person works the windows, or the
// scripted operator (the same script as in-process) works them from this
// process through the accessibility bus, with real clicks and keys. Prints
// the same view of the job as the in-process job, the message boxes the
// operator meets among it, and returns the same exit codes.
namespace corvimo::host_app {

// How such a job runs on a machine without a desktop: a virtual display
// (xvfb-run, package xvfb) and a session bus of its own, which starts the
// agent program and the accessibility bus (at-spi2-core) as they are asked
// for, and ends with the job.
inline constexpr char kHeadlessBusJobCommand[] =
    "xvfb-run -a dbus-run-session -- corvimo-host --agent bus --operator scripted";

int RunJobWithAgentOnBus(host::SimulatedHost& host, const host::Installation& installation,
                         const LocalJobOptions& options, QTextStream& out, QTextStream& err);

}  // namespace corvimo::host_app
