#pragma once

#include "automation/dispatch.h"
#include "bus/bridge.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One agent process's side of the bus: it serves "Corvimo.Measure" to the
// one host it was started for (nobody else finds a factory here) and
// decides when the process ends: when that host has released its agents or
// has left the bus, or when it has created nothing for a while. A host that
// leaves ends its agents as its Terminate would (the windows close, the
// agent calls nothing more).
//
// The end: creations are refused from then on, every event loop is told to
// return, and the program ends when its main loop does. Should that not
// happen in time (an agent stuck in a wait that never wakes), a watchdog
// ends the process with kWatchdogExitCode and says so on standard error, so
// the hang is seen and not taken for a clean end; CORVIMO_EXIT_WATCHDOG_MS
// sets its time (0 switches it off, for tests that must see a hang).
namespace corvimo::measure_app {

inline constexpr int kWatchdogExitCode = 70;

class AgentServer : public QObject {
  Q_OBJECT

 public:
  AgentServer(bus::Bridge& bridge, QString host, QObject* parent = nullptr);

  // Serves the class to the host and starts watching it.
  void Serve();

  // How long the process waits for its host's first creation before it
  // ends, and how long it gives itself to end once it has decided to.
  void SetIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
  void SetExitGrace(int ms) { exitGraceMs_ = ms; }
  void StartIdleTimer();

 private:
  automation::ObjectRef Create(const QString& caller);
  void OnPeerGone(const QString& peer);
  void ExitIfUnused();
  void Exit();

  bus::Bridge& bridge_;
  QString host_;
  std::vector<std::weak_ptr<automation::Dispatch>> agents_;
  bool created_ = false;
  bool exiting_ = false;
  int idleTimeoutMs_ = 60000;
  int exitGraceMs_ = 800;
};

// The watchdog's time from CORVIMO_EXIT_WATCHDOG_MS, or `fallback`.
int ExitWatchdogMs(int fallback);

}  // namespace corvimo::measure_app
