/*
 * Runs the per-client launcher and the started process's side of its line protocol. The launcher
 * registers a virtual object at the launcher path, takes the ProgID's bus name with RequestName,
 * and answers each Start by spawning the configured program. Each spawned QProcess has a Started
 * entry in processes_ holding the pending request, a deadline timer and any partial output line.
 * The first of ready, error, failure to start, early end or deadline answers the request. When
 * processes_ empties, the idle timer leads to GiveUpName and then finished.
 */
#include "bus/process_launcher.h"

#include <fcntl.h>
#include <pthread.h>
#include <csignal>
#include <cerrno>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "automation/error.h"
#include "bus/bus_names.h"
#include "bus/wire.h"

namespace corvimo::bus {
namespace {

// These are the two argument lists Start accepts: the ProgID and the variable map, optionally
// followed by a Unix descriptor for standard error.
const QString kStartSignature = QStringLiteral("sa{ss}");
// The same with the caller's console: the process's standard error.
const QString kStartWithConsoleSignature = QStringLiteral("sa{ss}h");

// A caller that marked its call as needing no reply gets none, error replies included.
void SendOnce(const QDBusConnection& connection, const QDBusMessage& request, const QDBusMessage& reply) {
  if (request.isReplyRequired()) connection.send(reply);
}

// An agent process ends within its exit watchdog's time of losing its host
// or its bus; one that does not is asked to end, then made to.
constexpr int kOwnEndMs = 2000;
constexpr int kAskedEndMs = 1000;

// Gives a running process kOwnEndMs to end by itself, then sends SIGTERM and waits kAskedEndMs,
// then SIGKILL and waits without limit. The process has therefore finished when this returns,
// after at most three seconds before the kill.
void EndAndWait(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  if (process.waitForFinished(kOwnEndMs)) return;
  process.terminate();
  if (process.waitForFinished(kAskedEndMs)) return;
  process.kill();
  process.waitForFinished(-1);
}

}  // namespace

// Registering the map's D-Bus type lets the second Start argument be demarshalled. The single-shot
// idle timer, armed by CheckIdle, calls GiveUpName.
ProcessLauncher::ProcessLauncher(const QDBusConnection& connection, Options options, QObject* parent)
    : QDBusVirtualObject(parent), connection_(connection), options_(std::move(options)) {
  qDBusRegisterMetaType<CreationEnvironment>();
  busName_ = BusNameForProgId(options_.progId);
  idle_.setSingleShot(true);
  idle_.setInterval(options_.idleMs);
  connect(&idle_, &QTimer::timeout, this, &ProcessLauncher::GiveUpName);
}

ProcessLauncher::~ProcessLauncher() {
  if (registered_) connection_.unregisterObject(QString::fromLatin1(kLauncherPath));
  // The launcher ends early only when the bus has gone, and its processes
  // with it: each ends on its own once it sees the bus go. They are waited
  // for, and one that does not end in time is ended, so none outlives the
  // launcher unseen.
  for (QProcess* process : processes_.keys()) {
    // Disconnecting first keeps finished, which may be emitted while waiting, from reaching
    // OnEnded while the launcher is being destroyed.
    process->disconnect(this);
    EndAndWait(*process);
  }
}

bool ProcessLauncher::Serve(QString* error) {
  auto fail = [error](const QString& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (busName_.isEmpty()) return fail(QStringLiteral("\"%1\" gives no bus name").arg(options_.progId));
  if (!connection_.isConnected()) return fail(QStringLiteral("no connection to the bus"));
  // The object is registered before the name is requested, so a Start that arrives as soon as the
  // name is owned finds a handler.
  registered_ = connection_.registerVirtualObject(QString::fromLatin1(kLauncherPath), this);
  if (!registered_) return fail(QStringLiteral("the path %1 is taken").arg(QLatin1String(kLauncherPath)));
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  // This is the D-Bus do-not-queue flag: if another connection owns the name, the request fails at
  // once instead of waiting in line for it.
  constexpr quint32 kDoNotQueue = 4;
  request << busName_ << kDoNotQueue;
  const QDBusMessage reply = connection_.call(request, QDBus::Block, 10000);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return fail(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
  // RequestName answers 1 when this connection became primary owner and 4 when it owned the name
  // already. Any other answer means another process holds the name.
  constexpr uint kPrimaryOwner = 1;
  constexpr uint kAlreadyOwner = 4;
  const uint result = reply.arguments().value(0).toUInt();
  if (result != kPrimaryOwner && result != kAlreadyOwner) {
    return fail(QStringLiteral("the bus name %1 belongs to another process").arg(busName_));
  }
  named_ = true;
  // Nothing has started yet, so this arms the idle timer. A launcher that is activated but never
  // called still gives up its name after idleMs.
  CheckIdle();
  return true;
}

QString ProcessLauncher::introspect(const QString& path) const {
  if (path != QLatin1String(kLauncherPath)) return {};
  return QStringLiteral(
      "<interface name=\"org.corvimo.Launcher\">"
      "<method name=\"Start\">"
      "<arg name=\"progId\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"environment\" type=\"a{ss}\" direction=\"in\"/>"
      "<arg name=\"process\" type=\"s\" direction=\"out\"/>"
      "</method></interface>");
}

bool ProcessLauncher::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) return false;
  // An empty interface is accepted, so a call that names only the member Start reaches the
  // launcher.
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(kLauncherInterface)) {
    SendOnce(connection_, message,
             message.createErrorReply(
                 QDBusError::UnknownInterface,
                 QStringLiteral("No interface %1 at %2").arg(message.interface(), message.path())));
    return true;
  }
  if (message.member() != QLatin1String("Start")) {
    SendOnce(
        connection_, message,
        message.createErrorReply(QDBusError::UnknownMethod,
                                 QStringLiteral("The launcher has Start(s progId, a{ss} environment) only")));
    return true;
  }
  // The signature is checked before any argument is read, so HandleStart can take argument 0 as a
  // string and argument 1 as the map.
  if (message.signature() != kStartSignature && message.signature() != kStartWithConsoleSignature) {
    SendOnce(connection_, message,
             message.createErrorReply(
                 QDBusError::InvalidArgs,
                 QStringLiteral("Start takes (s progId, a{ss} environment[, h console]), not (%1)")
                     .arg(message.signature())));
    return true;
  }
  HandleStart(message);
  return true;
}

// A caller may set the registry variable, the display and locale variables, and the options' extra
// variables. Any other name refuses the whole Start.
bool ProcessLauncher::AcceptsVariable(const QString& name) const {
  return name == QLatin1String(kRegistryVariable) || DisplayVariables().contains(name) ||
         options_.extraVariables.contains(name);
}

void ProcessLauncher::Refuse(const QDBusMessage& message, const QString& why) {
  SendOnce(connection_, message,
           AutomationErrorReply(message, automation::AutomationError(automation::errc::CannotCreateObject,
                                                                     options_.progId, why)));
}

// The total bound counts every entry in processes_, including processes still starting. The
// per-caller bound counts this sender's entries that have not reported "created". With
// maxWaitingPerCaller 4, a caller with four such processes is refused a fifth, while other callers
// are unaffected.
QString ProcessLauncher::OverBound(const QString& caller) const {
  if (Running() >= options_.maxProcesses) {
    return QStringLiteral("%1 could not start: %2 of its processes run already, as many as it starts at a time")
        .arg(options_.progId)
        .arg(options_.maxProcesses);
  }
  int waiting = 0;
  for (const Started& started : processes_) {
    if (started.request.service() == caller && !started.created) ++waiting;
  }
  if (waiting >= options_.maxWaitingPerCaller) {
    return QStringLiteral("%1 could not start: this client has %2 of its processes already that have made no object "
                          "yet; create an object in one of them first")
        .arg(options_.progId)
        .arg(waiting);
  }
  return {};
}

void ProcessLauncher::HandleStart(const QDBusMessage& message) {
  // Nobody learns of a process started for a call without a reply: it would
  // only wait for a creation that never comes.
  if (!message.isReplyRequired()) return;
  const QString progId = message.arguments().value(0).toString();
  // The ProgID is compared trimmed and without regard to case, so " foo.bar " matches "Foo.Bar".
  if (progId.trimmed().compare(options_.progId, Qt::CaseInsensitive) != 0) {
    Refuse(message, QStringLiteral("This launcher starts %1 only").arg(options_.progId));
    return;
  }
  // The variant may hold the map still marshalled as a QDBusArgument or already converted; both
  // forms are read into the same map.
  const QVariant wire = message.arguments().value(1);
  const auto given = wire.metaType() == QMetaType::fromType<QDBusArgument>()
                         ? qdbus_cast<CreationEnvironment>(wire.value<QDBusArgument>())
                         : wire.value<CreationEnvironment>();
  CreationEnvironment taken;
  for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
    if (!AcceptsVariable(it.key())) {
      QStringList accepted = DisplayVariables();
      accepted << QString::fromLatin1(kRegistryVariable) << options_.extraVariables;
      SendOnce(connection_, message,
               message.createErrorReply(
                   QDBusError::InvalidArgs,
                   QStringLiteral("%1 does not take the environment variable %2 (it takes %3)")
                       .arg(options_.progId, it.key(), accepted.join(QStringLiteral(", ")))));
      return;
    }
    // Empty values are dropped before the value check, so they count as not given and never reach
    // the child's environment.
    if (it.value().isEmpty()) continue;
    if (const QString why = RefusedValue(it.key(), it.value()); !why.isEmpty()) {
      SendOnce(connection_, message, message.createErrorReply(QDBusError::InvalidArgs, why));
      return;
    }
    taken.insert(it.key(), it.value());
  }
  // Bounds are checked only after the variables pass, so a malformed request gets InvalidArgs
  // rather than the automation error.
  if (const QString why = OverBound(message.service()); !why.isEmpty()) {
    Refuse(message, why);
    return;
  }

  auto* process = new QProcess(this);
  process->setProcessEnvironment(StartedEnvironment(QProcessEnvironment::systemEnvironment(), taken));
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // What the process says goes to the caller's console when it gave one
  // (the descriptor is closed with the message once the process runs).
  const auto console = message.arguments().value(2).value<QDBusUnixFileDescriptor>();
  if (console.isValid()) {
    const int fd = console.fileDescriptor();
    // The modifier runs in the child after fork and before exec, so only the child's standard
    // error becomes the caller's descriptor.
    process->setChildProcessModifier([fd] { ::dup2(fd, STDERR_FILENO); });
  }
  process->setInputChannelMode(QProcess::ManagedInputChannel);
  Started& started = processes_[process];
  started.request = message;
  // The deadline timer is parented to the process, so it is deleted together with it.
  started.deadline = new QTimer(process);
  started.deadline->setSingleShot(true);
  // The request is failed and the process killed. The kill leads to finished, and OnEnded then
  // removes the entry; Fail does nothing a second time.
  connect(started.deadline, &QTimer::timeout, this, [this, process] {
    auto it = processes_.find(process);
    if (it == processes_.end() || it->answered) return;
    Fail(*it, QStringLiteral("its process did not get ready within %1 ms").arg(options_.startTimeoutMs));
    process->kill();
  });
  // The pid is kept for the message printed when an answered process ends uncleanly.
  connect(process, &QProcess::started, this, [this, process] {
    const auto it = processes_.find(process);
    if (it != processes_.end()) it->pid = process->processId();
  });
  connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { OnOutput(process); });
  connect(process, &QProcess::finished, this,
          [this, process](int code, QProcess::ExitStatus status) { OnEnded(process, code, status); });
  // Qt emits no finished signal for a process that failed to start, so its entry is removed here.
  // Crashes and other ends arrive through finished instead.
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    auto it = processes_.find(process);
    if (it == processes_.end()) return;
    Fail(*it, QStringLiteral("%1 could not be started: %2").arg(options_.program, process->errorString()));
    processes_.erase(it);
    process->deleteLater();
    CheckIdle();
  });
  // Any pending idle countdown is cancelled, so the name is not given up while this process
  // starts.
  idle_.stop();
  QStringList arguments = options_.arguments;
  // The caller's unique name follows --serve-for, telling the child whom it serves.
  arguments << QStringLiteral("--serve-for") << message.service();
  started.deadline->start(options_.startTimeoutMs);
  process->start(options_.program, arguments);
}

// Output is split into complete lines, and a partial line waits in output until its newline
// arrives. Before the answer, the first line decides. "ready :1.42" answers ":1.42", the text
// after the six characters of "ready ". "error no display" fails with "no display". Any other line
// fails quoting it. After the answer, only "created" counts.
void ProcessLauncher::OnOutput(QProcess* process) {
  auto it = processes_.find(process);
  if (it == processes_.end()) return;
  it->output += QString::fromUtf8(process->readAllStandardOutput());
  // A process says a few short lines; anything longer is cut, so it cannot
  // fill the launcher's memory.
  constexpr qsizetype kMaxLine = 4096;
  for (qsizetype end = it->output.indexOf(QLatin1Char('\n')); end >= 0;
       end = it->output.indexOf(QLatin1Char('\n'))) {
    const QString line = it->output.left(end);
    it->output.remove(0, end + 1);
    if (it->answered) {
      if (line == QLatin1String("created")) it->created = true;
    } else if (line.startsWith(QLatin1String("ready :"))) {
      it->answered = true;
      it->deadline->stop();
      SendOnce(connection_, it->request, it->request.createReply(line.mid(6)));
    } else {
      Fail(*it,
           line.startsWith(QLatin1String("error ")) ? line.mid(6) : QStringLiteral("it said: %1").arg(line));
    }
  }
  // Only an unfinished line remains at this point, so text longer than 4096 characters without a
  // newline is discarded.
  if (it->output.size() > kMaxLine) it->output.clear();
}

void ProcessLauncher::OnEnded(QProcess* process, int code, QProcess::ExitStatus status) {
  auto it = processes_.find(process);
  if (it == processes_.end()) return;
  // The pipe is drained first, so a ready or error line written just before the end is still
  // honoured.
  OnOutput(process);
  if (!it->answered) {
    Fail(*it, status == QProcess::CrashExit
                  ? QStringLiteral("its process crashed while starting")
                  : QStringLiteral("its process ended with code %1 while starting").arg(code));
  } else if (status == QProcess::CrashExit || code != 0) {
    // An agent's unclean end is told here: its host only sees it leave.
    std::fprintf(stderr, "corvimo-measure: the agent process %lld for %s %s\n",
                 static_cast<long long>(it->pid), qPrintable(it->request.service()),
                 status == QProcess::CrashExit ? "crashed"
                                               : qPrintable(QStringLiteral("ended with code %1").arg(code)));
  }
  // Removing the entry lets OverBound and CheckIdle see one process fewer.
  processes_.erase(it);
  process->deleteLater();
  CheckIdle();
}

// Answers with the CannotCreateObject automation error unless the request was already answered.
// The answered flag turns every later outcome for the same process into a no-op, so each Start
// gets one reply.
void ProcessLauncher::Fail(Started& started, const QString& why) {
  if (started.answered) return;
  started.answered = true;
  if (started.deadline != nullptr) started.deadline->stop();
  SendOnce(connection_, started.request,
           AutomationErrorReply(started.request,
                                automation::AutomationError(
                                    automation::errc::CannotCreateObject, options_.progId,
                                    QStringLiteral("%1 could not start: %2").arg(options_.progId, why))));
}

// If processes remain, nothing happens. If none remain and the name is held, the idle countdown
// starts. Once the name has been given up, finished is emitted.
void ProcessLauncher::CheckIdle() {
  if (!processes_.isEmpty()) return;
  if (named_) {
    idle_.start();
  } else {
    Q_EMIT finished();
  }
}

void ProcessLauncher::GiveUpName() {
  // A Start may have arrived before the timer fired; the name is then kept.
  if (!processes_.isEmpty() || !named_) return;
  // The name goes first: from the answer on, every new Start reaches a new
  // launcher, and those that reached this one before are served below.
  named_ = false;
  QDBusMessage release = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
  release << busName_;
  QDBusPendingCall pending = connection_.asyncCall(release, 10000);
  auto* watcher = new QDBusPendingCallWatcher(pending, this);
  // When the release is answered, CheckIdle emits finished if nothing started meanwhile.
  // Otherwise, the last of those processes to end calls CheckIdle, which emits it then, since
  // named_ is false.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    CheckIdle();
  });
}

namespace {

// The launcher's pipe, kept aside once standard output is sent elsewhere.
int launcherPipe = -1;

// Newlines inside the text become spaces, so the launcher reads one message. After the flush, the
// pipe is copied to a descriptor of 3 or above with close-on-exec, so programs this process starts
// do not inherit it. Standard output then becomes standard error, so later output never reaches
// the launcher's line reader.
void Announce(const QString& line) {
  QString text = line;
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  std::fprintf(stdout, "%s\n", qPrintable(text));
  std::fflush(stdout);
  launcherPipe = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace

// A unique name such as ":1.42" gives "ready :1.42", the form OnOutput looks for.
void AnnounceReady(const QString& uniqueName) { Announce(QStringLiteral("ready ") + uniqueName); }

void AnnounceFailure(const QString& why) { Announce(QStringLiteral("error ") + why); }

void AnnounceCreated() {
  // This works only after an Announce has kept the pipe aside. Closing the pipe and clearing
  // launcherPipe below make every later call do nothing.
  if (launcherPipe < 0) return;
  static const char kCreated[] = "created\n";
  // The launcher may have gone (a process outlives it when the bus ends):
  // nothing to tell then, and no SIGPIPE for trying; a full pipe does not
  // hold the process up either.
  ::fcntl(launcherPipe, F_SETFL, ::fcntl(launcherPipe, F_GETFL) | O_NONBLOCK);
  // SIGPIPE is blocked around the write. A write failing with EPIPE leaves the signal pending; it
  // is taken with a zero timeout, so restoring the old mask delivers nothing.
  sigset_t pipeSignal;
  sigset_t before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  if (::write(launcherPipe, kCreated, sizeof kCreated - 1) < 0 && errno == EPIPE) {
    const timespec now{0, 0};
    ::sigtimedwait(&pipeSignal, nullptr, &now);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(launcherPipe);
  launcherPipe = -1;
}

}  // namespace corvimo::bus
