#pragma once

#include "automation/dispatch.h"
#include "bus/bridge.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The agent program's side of the bus: serves "Corvimo.Measure", one agent
// per CreateObject, each for the host that created it, and decides when the
// program ends. A host that leaves the bus ends its agents as its Terminate
// would (the windows close, the agent calls nothing more); once no agent is
// left in use the program quits. Should the event loop not get back to the
// top in time (an agent deep in a wait that never wakes), the program ends
// anyway: everything the agent saves is written whole or not at all.
namespace corvimo::measure_app {

class AgentServer : public QObject {
  Q_OBJECT

 public:
  explicit AgentServer(bus::Bridge& bridge, QObject* parent = nullptr);

  // Takes the class's bus name; false with the reason when it cannot.
  bool Serve(QString* error);

  // How long the program waits for its first client before it ends, and how
  // long it gives itself to end once it has decided to.
  void SetIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
  void SetExitGrace(int ms) { exitGraceMs_ = ms; }
  void StartIdleTimer();

 private:
  automation::ObjectRef Create(const QString& caller);
  void OnHostGone(const QString& host);
  void ExitIfUnused();
  void Exit();

  bus::Bridge& bridge_;
  QHash<QString, std::vector<std::weak_ptr<automation::Dispatch>>> agents_;  // by host
  bool created_ = false;
  bool exiting_ = false;
  int idleTimeoutMs_ = 60000;
  int exitGraceMs_ = 800;
};

}  // namespace corvimo::measure_app
