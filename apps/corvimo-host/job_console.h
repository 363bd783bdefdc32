#pragma once

#include <QTextStream>

#include "host/context.h"

// The host's view of a job on the console: every command the agent posted
// with the machine's status, the instruction array the agent hands over, the
// agent's error events and its AgentComplete.
namespace corvimo::host_app {

// Prints from the context's signals for as long as the context lives.
void PrintJobOnConsole(host::Context& context, QTextStream& out);

}  // namespace corvimo::host_app
