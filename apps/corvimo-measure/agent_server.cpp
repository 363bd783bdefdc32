/*
 * Serves the measure class to one host through the bridge and decides when the process ends.
 * Created agents are kept only as weak references; the host leaving, a bus disconnect, a release
 * of every export, or the idle timer all lead into Exit.
 */
#include "agent_server.h"

#include "agent/measure.h"
#include "automation/class_registry.h"
#include "bus/process_launcher.h"
#include "exit_watchdog.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace corvimo::measure_app {

// An unset, non-numeric or negative value gives `fallback`: "500" gives 500, "-1" gives the
// fallback, and "0" gives 0, which switches the watchdog off in Exit.
int ExitWatchdogMs(int fallback) {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("CORVIMO_EXIT_WATCHDOG_MS", &ok);
  return ok && ms >= 0 ? ms : fallback;
}

AgentServer::AgentServer(bus::Bridge& bridge, QString host, QObject* parent)
    : QObject(parent), bridge_(bridge), host_(std::move(host)) {
  connect(&bridge_, &bus::Bridge::peerVanished, this, &AgentServer::OnPeerGone);
  connect(&bridge_, &bus::Bridge::peerReleasedAll, this, [this] { ExitIfUnused(); });
  // A lost bus counts as the host leaving, so its agents are terminated too.
  connect(&bridge_, &bus::Bridge::busDisconnected, this, [this] { OnPeerGone(host_); });
}

void AgentServer::Serve() {
  bridge_.RestrictFactoryTo(host_);
  bridge_.ServeUnnamed(QString::fromLatin1(agent::kMeasureProgId),
                       [this](const QString& caller) { return Create(caller); });
  bridge_.WatchPeer(host_);
}

void AgentServer::StartIdleTimer() {
  QTimer::singleShot(idleTimeoutMs_, this, [this] {
    // Creation does not cancel the timer; created_ makes its firing harmless.
    if (!created_) Exit();
  });
}

automation::ObjectRef AgentServer::Create(const QString&) {
  const automation::ObjectRef agent = automation::CreateObject(QString::fromLatin1(agent::kMeasureProgId));
  agents_.push_back(agent);
  // The launcher counts this process among its host's waiting ones no more.
  if (!created_) bus::AnnounceCreated();
  created_ = true;
  return agent;
}

void AgentServer::OnPeerGone(const QString& peer) {
  if (peer != host_) return;
  // The list is taken out before the Terminate calls; lock() skips agents already freed.
  const auto agents = std::move(agents_);
  agents_.clear();
  for (const auto& weak : agents) {
    if (const automation::ObjectRef agent = weak.lock()) {
      try {
        automation::Call(agent, QStringLiteral("Terminate"));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "corvimo-measure: Terminate after the host left: %s\n", e.what());
      }
    }
  }
  Exit();
}

void AgentServer::ExitIfUnused() {
  // created_ keeps a release before the first creation from ending the process.
  if (created_ && bridge_.ExportCount() == 0) Exit();
}

void AgentServer::Exit() {
  // Several triggers can arrive (host gone, then disconnect); only the first stops serving and
  // starts a watchdog.
  if (exiting_) return;
  exiting_ = true;
  bridge_.StopServing();
  // Ends every event loop, the waits of a terminated agent among them; the
  // program ends when its main loop returns.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  const int grace = exitGraceMs_;
  if (grace == 0) return;
  StartExitWatchdog(grace, kWatchdogExitCode,
                    QStringLiteral("corvimo-measure: still running %1 ms after its end (a wait that does not return); "
                                   "ending with code %2\n")
                        .arg(grace)
                        .arg(kWatchdogExitCode)
                        .toStdString());
}

}  // namespace corvimo::measure_app
