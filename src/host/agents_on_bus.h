#pragma once

#include "bus/bridge.h"
#include "host/agent_job.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

// The host's side of agents that run as programs of their own. On the host's
// bus connection it serves the context server ("Halvory.Application") for the
// agents' windows, makes "Corvimo.Measure" (and every other class with no
// in-process factory) come from the bus, where the bus starts the agent
// program, and hands that program the host's registry hive so it finds the
// installation: the bus starts programs with its own environment, not the
// host's. An AgentJob then runs the agent exactly as an in-process one.
namespace corvimo::host {

class AgentsOnBus {
 public:
  explicit AgentsOnBus(const QDBusConnection& connection);
  ~AgentsOnBus();
  AgentsOnBus(const AgentsOnBus&) = delete;
  AgentsOnBus& operator=(const AgentsOnBus&) = delete;

  // Serves the context server and installs the class resolver. `registryFile`
  // (the hive of the host's installation) goes into the environment of the
  // programs the bus starts from now on; empty leaves that alone. False,
  // with the reason, when the bus refuses.
  bool Start(const QString& registryFile, QString* error = nullptr);

  // Ends the job as failed when its agent's process leaves the bus, instead
  // of waiting for an AgentComplete that will never come.
  void Watch(AgentJob& job);

  bus::Bridge& Bridge() { return *bridge_; }

 private:
  std::unique_ptr<bus::Bridge> bridge_;
};

}  // namespace corvimo::host
