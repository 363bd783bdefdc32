#include "host/agents_on_bus.h"

#include "automation/class_registry.h"
#include "host/context_server.h"

#include <unistd.h>

namespace corvimo::host {

AgentsOnBus::AgentsOnBus(const QDBusConnection& connection) : bridge_(std::make_unique<bus::Bridge>(connection)) {}

AgentsOnBus::~AgentsOnBus() {
  if (started_) automation::SetClassResolver(nullptr);
}

bool AgentsOnBus::Start(const QString& registryFile, QString* error, const bus::CreationEnvironment& extra) {
  if (!bridge_->IsReady()) {
    if (error != nullptr) *error = QStringLiteral("no connection to the bus");
    return false;
  }
  environment_ = bus::DisplayEnvironment();
  if (!registryFile.isEmpty()) environment_.insert(QString::fromLatin1(bus::kRegistryVariable), registryFile);
  for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) environment_.insert(it.key(), it.value());

  // The agent's windows ask the context server for the host's contexts; it
  // is the same server an in-process agent creates, asked for at this
  // connection, so two hosts on one bus each serve their own.
  bridge_->ServeUnnamed(QString::fromLatin1(kContextServerProgId), [](const QString&) {
    return automation::CreateObject(QString::fromLatin1(kContextServerProgId));
  });
  bus::Bridge* bridge = bridge_.get();
  const bus::CreationEnvironment environment = environment_;
  automation::SetClassResolver([bridge, environment](const QString& progId) -> automation::ObjectRef {
    if (progId.trimmed().compare(QLatin1String(kAgentProgId), Qt::CaseInsensitive) == 0) {
      // What the agent says (its warnings, a test build's operator) goes to
      // the host's own console.
      return bridge->CreateInOwnProcess(progId, environment, STDERR_FILENO);
    }
    return bridge->CreateRemote(progId);
  });
  started_ = true;
  return true;
}

void AgentsOnBus::Watch(AgentJob& job) {
  QObject::connect(bridge_.get(), &bus::Bridge::peerVanished, &job, [&job](const QString& peer) {
    const auto* remote = dynamic_cast<const bus::RemoteObject*>(job.Agent().get());
    if (remote != nullptr && remote->Owner() == peer) job.AgentGone();
  });
}

}  // namespace corvimo::host
