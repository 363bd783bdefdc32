#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

#include "automation/class_registry.h"
#include "bus/private_bus.h"
#include "bus/remote_object.h"
#include "host/agent_job.h"
#include "host/agents_on_bus.h"
#include "host/simulated_host.h"
#include "support/host_installation.h"
#include "support/spin_until.h"

// This test program as the host, the agent as corvimo-measure in a process
// of its own, on a bus of the test's own that starts the agent program's
// launcher from the build tree's service file. The agent finds the host's
// installation through the registry hive the host hands over with its
// creation. The agent program's exit watchdog is off (the host hands that
// over too): an agent that does not end on its own stays and fails the test
// that waits for its end.
namespace corvimo::apps_test {

inline constexpr const char* kAgentBusName = "org.corvimo.progid.corvimo.measure";

// A process that has ended but is not yet reaped by the bus (a zombie)
// counts as ended.
inline bool ProcessRuns(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const int end = line.lastIndexOf(')');
  return end < 0 || line.mid(end + 2, 1) != "Z";
}

class AgentProgramTest : public ::testing::Test {
 protected:
  // The part on the host's machine and the host's other settings.
  virtual host::SimulatedHostOptions HostOptions() const { return {}; }

  void SetUp() override {
    ASSERT_TRUE(install_.Ok()) << install_.Error().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("CORVIMO_REGISTRY"));  // the host hands it over
    const QString serviceDir = QStringLiteral(CORVIMO_SERVICE_DIR);
    const bus::CreationEnvironment extra{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                         {QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), QStringLiteral("0")}};
    bus_ = std::make_unique<bus::PrivateBus>(QStringList{serviceDir}, environment);
    ASSERT_TRUE(bus_->IsRunning()) << bus_->Error().toStdString();
    host_ = std::make_unique<host::SimulatedHost>(&install_.Get(), HostOptions());
    agents_ = std::make_unique<host::AgentsOnBus>(Connect(QStringLiteral("host")));
    agents_->Bridge().SetActivationFolders({serviceDir});
    QString error;
    ASSERT_TRUE(agents_->Start(install_->registryFile, &error, extra)) << error.toStdString();
  }

  void TearDown() override {
    job_.reset();
    agents_.reset();
    host_.reset();
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    bus_.reset();
  }

  QDBusConnection Connect(const QString& name) {
    connections_ << name;
    return QDBusConnection::connectToBus(bus_->Address(), name);
  }

  // Starts a job with the agent program; the agent then waits for the
  // operator on the wizard's first page.
  void StartJob(const QString& command = QStringLiteral("CIRCLE")) {
    job_ = std::make_unique<host::AgentJob>(host_->Context());
    agents_->Watch(*job_);
    QString error;
    ASSERT_TRUE(job_->Start(command, &error)) << error.toStdString();
  }

  // The process id of the connection with that bus name; 0 when none.
  qint64 ProcessOf(const QString& name) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    ask << name;
    const QDBusMessage reply = agents_->Bridge().CallAndWait(ask);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toLongLong() : 0;
  }

  // The process id of the job's agent (the process its proxy names).
  qint64 AgentProcess() { return ProcessOf(AgentOwner(job_->Agent())); }

  static QString AgentOwner(const automation::ObjectRef& agent) {
    const auto* proxy = dynamic_cast<const bus::RemoteObject*>(agent.get());
    return proxy != nullptr ? proxy->Owner() : QString();
  }

  static bool ProcessRuns(qint64 pid) { return apps_test::ProcessRuns(pid); }

  // Serves events until done() or the fallback time has passed.
  static bool SpinUntil(const std::function<bool()>& done, int fallbackMs = 10000) {
    return corvimo::test::SpinUntil(done, fallbackMs);
  }

  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  test::HostInstallation install_;
  std::unique_ptr<bus::PrivateBus> bus_;
  std::unique_ptr<host::SimulatedHost> host_;
  std::unique_ptr<host::AgentsOnBus> agents_;
  std::unique_ptr<host::AgentJob> job_;
  QStringList connections_;
};

}  // namespace corvimo::apps_test
