#include "agent_server.h"

#include "agent/measure.h"
#include "automation/class_registry.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace corvimo::measure_app {

AgentServer::AgentServer(bus::Bridge& bridge, QObject* parent) : QObject(parent), bridge_(bridge) {
  connect(&bridge_, &bus::Bridge::peerVanished, this, &AgentServer::OnHostGone);
  connect(&bridge_, &bus::Bridge::peerReleasedAll, this, [this] { ExitIfUnused(); });
  connect(&bridge_, &bus::Bridge::busDisconnected, this, [this] {
    for (const QString& host : agents_.keys()) OnHostGone(host);
    Exit();
  });
}

bool AgentServer::Serve(QString* error) {
  return bridge_.ServeFor(QString::fromLatin1(agent::kMeasureProgId),
                          [this](const QString& caller) { return Create(caller); }, error);
}

void AgentServer::StartIdleTimer() {
  QTimer::singleShot(idleTimeoutMs_, this, [this] {
    if (!created_) Exit();
  });
}

automation::ObjectRef AgentServer::Create(const QString& caller) {
  const automation::ObjectRef agent = automation::CreateObject(QString::fromLatin1(agent::kMeasureProgId));
  agents_[caller].push_back(agent);
  created_ = true;
  return agent;
}

void AgentServer::OnHostGone(const QString& host) {
  const auto agents = agents_.take(host);
  for (const auto& weak : agents) {
    if (const automation::ObjectRef agent = weak.lock()) {
      try {
        automation::Call(agent, QStringLiteral("Terminate"));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "corvimo-measure: Terminate after the host left: %s\n", e.what());
      }
    }
  }
  ExitIfUnused();
}

void AgentServer::ExitIfUnused() {
  if (bridge_.ExportCount() == 0) Exit();
}

void AgentServer::Exit() {
  if (exiting_) return;
  exiting_ = true;
  // Ends every event loop, the waits of a terminated agent among them.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  const int grace = exitGraceMs_;
  std::thread([grace] {
    std::this_thread::sleep_for(std::chrono::milliseconds(grace));
    std::fprintf(stderr, "corvimo-measure: still running %d ms after its end; ending now\n", grace);
    std::_Exit(0);
  }).detach();
}

}  // namespace corvimo::measure_app
