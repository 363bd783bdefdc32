#include "bus_job.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>
#include <memory>

#include "bus/bus_names.h"
#include "bus/remote_object.h"
#include "host/agent_job.h"
#include "host/agents_on_bus.h"
#include "job_console.h"
#include "operator/cross_process_operator.h"
#include "operator_at_job.h"

namespace corvimo::host_app {
namespace {

// Whether the bus can start the agent program: it runs already or the bus
// has its activation file.
bool BusKnowsTheAgent(const QDBusConnection& connection) {
  const QString name = bus::BusNameForProgId(QString::fromLatin1(host::kAgentProgId));
  QDBusConnectionInterface* bus = connection.interface();
  if (bus == nullptr) return false;
  if (bus->isServiceRegistered(name).value()) return true;
  return bus->activatableServiceNames().value().contains(name);
}

// Whether the session has the accessibility bus (at-spi2-core), on which the
// windows of a program on a display are: asking the session bus for its
// address starts it where it is installed.
bool AccessibilityBusThere(const QDBusConnection& connection, QString* why) {
  QDBusMessage ask =
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const QDBusMessage reply = connection.call(ask, QDBus::Block, 10000);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    *why = QStringLiteral("the session has none (") + reply.errorMessage() + QStringLiteral(")");
    return false;
  }
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    *why = QStringLiteral("windows drawn offscreen are not on it; run on a display");
    return false;
  }
  return true;
}

}  // namespace

int RunJobWithAgentOnBus(host::SimulatedHost& host, const host::Installation& installation,
                         const LocalJobOptions& options, QTextStream& out, QTextStream& err) {
  const QDBusConnection connection = QDBusConnection::sessionBus();
  if (!connection.isConnected()) {
    err << "corvimo-host: no D-Bus session bus to start the agent on: run inside a desktop session, or as "
           "dbus-run-session -- corvimo-host --agent bus ..."
        << Qt::endl;
    return 1;
  }
  if (!BusKnowsTheAgent(connection)) {
    err << "corvimo-host: the session bus cannot start the agent program: none of its service folders has "
        << bus::BusNameForProgId(QString::fromLatin1(host::kAgentProgId))
        << ".service; install corvimo, or copy build/share/dbus-1/services/*.service into "
           "~/.local/share/dbus-1/services"
        << Qt::endl;
    return 1;
  }

  // The scripted operator works the agent's windows from here, through the
  // accessibility bus, as a person at the agent program's windows would.
  QString why;
  if (options.script && !AccessibilityBusThere(connection, &why)) {
    err << "corvimo-host: the scripted operator reaches the agent program's windows through the "
           "accessibility bus: "
        << why << "; a job of its own has both: " << kHeadlessBusJobCommand << Qt::endl;
    return 1;
  }

  host::AgentsOnBus agents(connection);
  QString error;
  // The agent's exit watchdog as this host's environment sets it (a test
  // that must see a hang switches it off); the agent does not inherit it
  // from the bus.
  bus::CreationEnvironment extra;
  if (qEnvironmentVariableIsSet("CORVIMO_EXIT_WATCHDOG_MS")) {
    extra.insert(QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), qEnvironmentVariable("CORVIMO_EXIT_WATCHDOG_MS"));
  }
  if (!agents.Start(installation.registryFile, &error, extra)) {
    err << "corvimo-host: the agent cannot be started on the bus: " << error << Qt::endl;
    return 1;
  }
  host::AgentJob job(host.Context());
  agents.Watch(job);

  // Ends a job that can't go on: the agent is terminated (which ends its
  // modal windows), so the wait below returns. Why is the program's last
  // word.
  QString stopped;
  auto giveUp = [&job, &stopped](const QString& reason) {
    if (!stopped.isEmpty()) return;
    stopped = reason;
    job.Terminate();
  };
  const CancelOnStopSignals cancelOnSignals(options.stopSignals, job, stopped);

  std::unique_ptr<scripted::CrossProcessOperator> person;
  QTimer afterScript;
  QString lastBox;
  if (options.script) {
    person = std::make_unique<scripted::CrossProcessOperator>(QStringLiteral("corvimo-measure"));
    person->SetMessageBoxSeen([&out, &lastBox](const QString& box) {
      lastBox = box;
      out << "Message box: " << box << Qt::endl;
    });
    if (!PutOperatorAtJob(*person, options, *host.Context(), afterScript, giveUp, out, err, &lastBox))
      return 2;
  }

  PrintAgentStart(options.command, out);
  if (!job.Start(options.command, &error)) {
    err << "corvimo-host: the agent did not start: " << error << Qt::endl;
    return 1;
  }
  if (person) {
    // The windows are those of this host's own agent process: other hosts'
    // agents may show theirs on the same display.
    const auto* agent = dynamic_cast<const bus::RemoteObject*>(job.Agent().get());
    if (agent != nullptr && connection.interface() != nullptr) {
      const QDBusReply<uint> pid = connection.interface()->servicePid(agent->Owner());
      if (pid.isValid()) person->SetProgramProcess(pid.value());
    }
    person->Start();
  }
  job.WaitForEnd(-1);
  // An agent process that died (killed, crashed) ends the job as failed; the
  // operator is told that, not just that the job failed.
  if (stopped.isEmpty() && job.AgentVanished()) stopped = QStringLiteral("the agent program ended before the job did");
  afterScript.stop();
  if (person) person->Stop();
  // What the operator's thread told last reaches the console before the end.
  QCoreApplication::sendPostedEvents();
  return PrintJobEnd(host, stopped.isEmpty() && job.Completion().has_value() && !*job.Completion(), out, err,
                     stopped);
}

}  // namespace corvimo::host_app
