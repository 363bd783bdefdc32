#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "bus/creation_environment.h"

// The bus name of a class served in one process per client. The bus starts
// the launcher on demand; for each
//
//   org.corvimo.Launcher.Start(s progId, a{ss} environment) -> (s process)
//   org.corvimo.Launcher.Start(s progId, a{ss} environment, h console) -> (s process)
//
// it starts a process of the caller's own, the program given with the
// arguments given and "--serve-for <caller>", and answers that process's
// unique bus name once it is ready. The caller then creates its objects there
// (CreateObject on that name); nobody else can.
//
// The process's environment is a short list of the launcher's own variables
// (InheritedVariables: the launcher's environment is the bus's activation
// environment, which any client may change) and the caller's variables, each
// checked by name and by value (RefusedValue); an empty value is taken as not
// given. A refused variable is answered with InvalidArgs naming it.
//
// Starts are bounded: a Start whose sender asked for no reply starts nothing
// (nobody would learn of the process, which would wait a minute for a
// creation); each caller may have maxWaitingPerCaller processes that have made
// nothing yet, and the launcher maxProcesses in all. Beyond that Start answers
// an automation error 429 that says which bound was reached.
//
// A started process tells it is ready by one line on its standard output,
// "ready <unique name>", or why it cannot start, "error <text>"
// (AnnounceReady, AnnounceFailure), and later "created" once it has made its
// first object for its caller (AnnounceCreated). Its standard error is the
// caller's console when the caller passed one, else the launcher's.
//
// The launcher gives up its bus name once it has nothing to do for a while,
// before it ends, so that a later Start reaches a new launcher; a Start that
// arrived before that is still served.
namespace corvimo::bus {

class ProcessLauncher : public QDBusVirtualObject {
  Q_OBJECT

 public:
  struct Options {
    QString progId;
    QString program;
    QStringList arguments;
    // Environment variables a caller may hand over besides the display and
    // locale variables and the registry hive.
    QStringList extraVariables;
    int startTimeoutMs = 30000;  // for a process to say it is ready
    int idleMs = 5000;           // with nothing running, before the launcher ends
    // Processes of one caller that have not made an object yet.
    int maxWaitingPerCaller = 4;
    // Processes running in all.
    int maxProcesses = 32;
  };

  ProcessLauncher(const QDBusConnection& connection, Options options, QObject* parent = nullptr);
  ~ProcessLauncher() override;
  ProcessLauncher(const ProcessLauncher&) = delete;
  ProcessLauncher& operator=(const ProcessLauncher&) = delete;

  // Takes the ProgID's bus name; false with the reason when it cannot.
  bool Serve(QString* error);
  // Processes started and not yet ended, and starts not yet answered.
  int Running() const { return static_cast<int>(processes_.size()); }

 Q_SIGNALS:
  // Nothing has run for idleMs and the bus name is given up: the launcher
  // may end (once Running() is 0: a start that came meanwhile is served).
  void finished();

 protected:
  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Started {
    QDBusMessage request;  // answered once the process is ready or has failed
    QString output;
    bool answered = false;
    bool created = false;  // it has made an object for its caller
    qint64 pid = 0;
    QTimer* deadline = nullptr;
  };

  void HandleStart(const QDBusMessage& message);
  // Why a Start from `caller` is refused for the bounds; empty when it may
  // start a process.
  QString OverBound(const QString& caller) const;
  void Refuse(const QDBusMessage& message, const QString& why);
  void OnOutput(QProcess* process);
  void OnEnded(QProcess* process, int code, QProcess::ExitStatus status);
  void Fail(Started& started, const QString& why);
  void CheckIdle();
  void GiveUpName();
  bool AcceptsVariable(const QString& name) const;

  QDBusConnection connection_;
  Options options_;
  QString busName_;
  bool registered_ = false;
  bool named_ = false;
  QHash<QProcess*, Started> processes_;
  QTimer idle_;
};

// A started process's side: tells the launcher it is ready and reachable by
// `uniqueName`, or why it cannot start. Standard output is then sent to
// standard error, so nothing else writes into the launcher's pipe; the pipe
// is kept aside for AnnounceCreated.
void AnnounceReady(const QString& uniqueName);
void AnnounceFailure(const QString& why);
// Tells the launcher, once, that the process has made an object for its
// caller: it no longer counts among the caller's waiting processes.
void AnnounceCreated();

}  // namespace corvimo::bus
