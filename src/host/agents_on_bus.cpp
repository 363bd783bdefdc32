#include "host/agents_on_bus.h"

#include "automation/class_registry.h"
#include "host/context_server.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>

namespace corvimo::host {

AgentsOnBus::AgentsOnBus(const QDBusConnection& connection) : bridge_(std::make_unique<bus::Bridge>(connection)) {}

AgentsOnBus::~AgentsOnBus() { automation::SetClassResolver(nullptr); }

bool AgentsOnBus::Start(const QString& registryFile, QString* error) {
  auto fail = [error](const QString& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (!bridge_->IsReady()) return fail(QStringLiteral("no connection to the bus"));
  if (!registryFile.isEmpty()) {
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    using Environment = QMap<QString, QString>;  // a{ss}
    static const QMetaType registered = qDBusRegisterMetaType<Environment>();
    Q_UNUSED(registered);
    Environment environment;
    environment.insert(QStringLiteral("CORVIMO_REGISTRY"), registryFile);
    update << QVariant::fromValue(environment);
    try {
      const QDBusMessage reply = bridge_->CallAndWait(update);
      if (reply.type() == QDBusMessage::ErrorMessage) {
        return fail(QStringLiteral("the bus keeps its environment: ") + reply.errorMessage());
      }
    } catch (const std::exception& e) {
      return fail(QString::fromUtf8(e.what()));
    }
  }
  // The agent's windows ask the context server for the host's contexts; it
  // is the same server an in-process agent creates.
  if (!bridge_->Serve(QString::fromLatin1(kContextServerProgId),
                      [] { return automation::CreateObject(QString::fromLatin1(kContextServerProgId)); }, error)) {
    return false;
  }
  bridge_->InstallClassResolver();
  return true;
}

void AgentsOnBus::Watch(AgentJob& job) {
  QObject::connect(bridge_.get(), &bus::Bridge::peerVanished, &job, [&job](const QString& peer) {
    const auto* remote = dynamic_cast<const bus::RemoteObject*>(job.Agent().get());
    if (remote != nullptr && remote->Owner() == peer) job.AgentGone();
  });
}

}  // namespace corvimo::host
