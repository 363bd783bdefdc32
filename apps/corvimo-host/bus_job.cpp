#include "bus_job.h"

#include "host/agent_job.h"
#include "host/agents_on_bus.h"

#include <QDBusConnection>

namespace corvimo::host_app {

int RunJobWithAgentOnBus(host::SimulatedHost& host, const host::Installation& installation, QTextStream& out,
                         QTextStream& err) {
  host::AgentsOnBus agents(QDBusConnection::sessionBus());
  QString error;
  if (!agents.Start(installation.registryFile, &error)) {
    err << "corvimo-host: the session bus cannot start the agent: " << error << '\n';
    return 1;
  }
  host::AgentJob job(host.Context());
  agents.Watch(job);
  if (!job.Start(QStringLiteral("CIRCLE"), &error)) {
    err << "corvimo-host: the agent did not start: " << error << '\n';
    return 1;
  }
  out << "Agent started: waiting for the job to end" << Qt::endl;
  job.WaitForEnd(-1);
  if (!job.Completion().has_value() || *job.Completion()) {
    err << "corvimo-host: the job was cancelled or failed\n";
    return 1;
  }
  out << "Job finished: " << host.Context()->Commands().size() << " commands posted\n";
  return 0;
}

}  // namespace corvimo::host_app
