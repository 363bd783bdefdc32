#pragma once

#include "bus/bridge.h"
#include "bus/creation_environment.h"
#include "host/agent_job.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

// The host's side of agents that run as programs of their own. On the host's
// bus connection it serves the context server ("Halvory.Application") to its
// agents, which ask this connection for it by its unique name, and makes
// "Corvimo.Measure" come from the bus: the agent program's launcher starts an
// agent process for this host alone and hands it the host's installation
// (its registry hive) and display along with the request, and its standard
// error as the agent's, so what the agent says shows where the host's
// messages do. Every other class
// with no in-process factory is looked for on the bus under its ProgID's bus
// name. An AgentJob then runs the agent exactly as an in-process one.
//
// The context server is served to the agent processes this host's own
// creations started (the unique names their launchers answered) and to
// nobody else: another client of the bus finds no factory here. Before the
// launcher gets the hive, the display or the console, it and the process it
// names are checked to run the program of the agent's activation file, found
// in the bridge's activation folders (Bridge().SetActivationFolders; the
// session bus's folders unless set).
namespace corvimo::host {

class AgentsOnBus {
 public:
  explicit AgentsOnBus(const QDBusConnection& connection);
  ~AgentsOnBus();
  AgentsOnBus(const AgentsOnBus&) = delete;
  AgentsOnBus& operator=(const AgentsOnBus&) = delete;

  // Serves the context server and installs the class resolver. The agents
  // created from now on get `registryFile` (the hive of the host's
  // installation; empty: none), this process's display and locale, and the
  // entries of `extra` (which the agent program must accept). False, with
  // the reason, when the bus connection is not usable; nothing is changed
  // then.
  bool Start(const QString& registryFile, QString* error = nullptr,
             const bus::CreationEnvironment& extra = {});

  // What an agent process is handed.
  const bus::CreationEnvironment& Environment() const { return environment_; }

  // Ends the job as failed when its agent's process leaves the bus, instead
  // of waiting for an AgentComplete that will never come.
  void Watch(AgentJob& job);

  bus::Bridge& Bridge() { return *bridge_; }

 private:
  std::unique_ptr<bus::Bridge> bridge_;
  bus::CreationEnvironment environment_;
  bool started_ = false;
};

}  // namespace corvimo::host
