#include "bus_job.h"

#include "bus/bus_names.h"
#include "host/agent_job.h"
#include "host/agents_on_bus.h"
#include "job_console.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTimer>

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

  // The scripted operator's steps go to the agent program with the
  // installation: a file in the installation's folder.
  bus::CreationEnvironment extra;
  if (options.script) {
    const QString path = QDir(installation.folder).filePath(QStringLiteral("operator-script.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(options.script->join(QLatin1Char('\n')).toUtf8()) < 0) {
      err << "corvimo-host: cannot write the operator's script " << path << Qt::endl;
      return 1;
    }
    extra.insert(QStringLiteral("CORVIMO_OPERATOR_SCRIPT"), path);
  }

  host::AgentsOnBus agents(connection);
  QString error;
  if (!agents.Start(installation.registryFile, &error, extra)) {
    err << "corvimo-host: the agent cannot be started on the bus: " << error << Qt::endl;
    return 1;
  }
  host::AgentJob job(host.Context());
  agents.Watch(job);

  // A scripted job in which nothing happens for long has an operator who is
  // stuck or not there: it ends instead of waiting for ever.
  bool stuck = false;
  QTimer quiet;
  quiet.setSingleShot(true);
  quiet.setInterval(options.stepTimeoutMs * 4);
  if (options.script) {
    QObject::connect(&quiet, &QTimer::timeout, [&] {
      err << "corvimo-host: nothing happened in the agent's job for " << quiet.interval()
          << " ms: its operator is stuck" << Qt::endl;
      stuck = true;
      job.Terminate();
    });
    QObject::connect(host.Context().get(), &host::Context::commandCompleted, &quiet, qOverload<>(&QTimer::start));
  }

  PrintAgentStart(options.command, out);
  if (!job.Start(options.command, &error)) {
    err << "corvimo-host: the agent did not start: " << error;
    if (error.contains(QLatin1String("CORVIMO_OPERATOR_SCRIPT"))) {
      err << " (this agent program has no scripted operator: run on a display with --operator person)";
    }
    err << Qt::endl;
    return 1;
  }
  if (options.script) quiet.start();
  job.WaitForEnd(-1);
  quiet.stop();
  return PrintJobEnd(host, !stuck && job.Completion().has_value() && !*job.Completion(), out, err);
}

}  // namespace corvimo::host_app
