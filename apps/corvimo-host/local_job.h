#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

#include "host/simulated_host.h"
#include "stop_signals.h"

// corvimo-host's own job: the real agent in this process, created by its
// ProgID through the host's side (host::AgentJob) and initialized with the
// pattern's command. Either a person works its windows on the display, or the
// scripted operator works the same windows, offscreen when there is no
// display. Returns the program's exit code: 0 when the job finished
// (AgentComplete(False)), 1 when it was cancelled (by the operator, or by
// SIGINT or SIGTERM) or failed.
namespace corvimo::host_app {

struct LocalJobOptions {
  QString command;                     // "CIRCLE" or "RECTANGLE"
  std::optional<QStringList> script;   // the scripted operator's steps; none: a person
  int stepTimeoutMs = 30000;           // the scripted operator's wait for each step
  StopSignals* stopSignals = nullptr;  // end the job as a Cancel does
};

int RunLocalJob(host::SimulatedHost& host, const LocalJobOptions& options, QTextStream& out,
                QTextStream& err);

}  // namespace corvimo::host_app
