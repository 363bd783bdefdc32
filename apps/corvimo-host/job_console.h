#pragma once

#include <QTextStream>

#include "host/context.h"
#include "host/simulated_host.h"

// The host's view of a job on the console: every command the agent posted
// with the machine's status, the instruction array the agent hands over, the
// agent's error events and its AgentComplete.
namespace corvimo::host_app {

// Prints from the context's signals for as long as the context lives.
void PrintJobOnConsole(host::Context& context, QTextStream& out);

// The host's Initialize call, before the job starts.
void PrintAgentStart(const QString& command, QTextStream& out);
// The end of the job: how many commands were posted when it finished, or
// that it was cancelled or failed; `stopped`, when given, is why the host
// ended a job that could not go on, the program's last word. Answers the
// program's exit code: 0 finished, 1 cancelled or failed.
int PrintJobEnd(const host::SimulatedHost& host, bool finished, QTextStream& out, QTextStream& err,
                const QString& stopped = {});

}  // namespace corvimo::host_app
