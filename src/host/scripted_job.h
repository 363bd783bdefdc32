#pragma once

#include <QString>

#include <functional>

#include "host/simulated_host.h"

// A bolt-circle job on the simulated host with a script in the agent's place:
// it reaches every host object by member name, posts each command through the
// context and waits for the host's completion from the event loop, exactly as
// an agent does, then appends the report records and ends the job. It serves
// the demo program and shows an integrator what a host sees of a job.
namespace corvimo::host {

struct ScriptedJobOptions {
  int touchesPerCircle = 4;
  // What the report shows: the report format of "FM 0," and "RP".
  QString reportFormat = QStringLiteral("%?#!^ANPMDO:X,Y,DI,TP");
  QString featureName = QStringLiteral("BC1");
  QString identification;
  // How long the script waits for one command before it gives up.
  int commandTimeoutMs = 30000;
  // Told one line per step, for a console or a log.
  std::function<void(const QString&)> progress;
};

struct ScriptedJobResult {
  bool ok = false;
  QString error;        // what stopped the job when not ok
  int commandsPosted = 0;
};

// Runs the job against the host's current feature (the pattern on the
// virtual CMM's table). The report files land in host.ReportFolder().
ScriptedJobResult RunScriptedBoltCircleJob(SimulatedHost& host, const ScriptedJobOptions& options = {});

}  // namespace corvimo::host
