// The Bridge's classes: serving a class by ProgID at this connection's
// factory, and creating objects that other processes serve, the agent's own
// process among them (with the checks of its launcher). The factory's
// incoming calls are handled with the other incoming calls (bridge.cpp).
#include "bus/activation_file.h"
#include "bus/bridge.h"
#include "bus/bus_errors.h"
#include "bus/bus_names.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

namespace corvimo::bus {

using automation::AutomationError;
using automation::ObjectRef;
using automation::Raise;
namespace aerr = automation::errc;

namespace {

bool IsUniqueName(const QString& name) { return name.startsWith(QLatin1Char(':')) && name.size() > 1; }

}  // namespace

void Bridge::ServeUnnamed(const QString& progId, CallerFactory factory) {
  served_.insert(progId.trimmed().toLower(), std::move(factory));
}

bool Bridge::Serve(const QString& progId, automation::ClassFactory factory, QString* error) {
  return ServeFor(progId, [factory = std::move(factory)](const QString&) { return factory(); }, error);
}

bool Bridge::ServeFor(const QString& progId, CallerFactory factory, QString* error) {
  const QString name = BusNameForProgId(progId);
  auto fail = [error](const QString& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (name.isEmpty()) return fail(QStringLiteral("\"%1\" gives no bus name").arg(progId));
  if (!ready_) return fail(QStringLiteral("the bus connection is not ready"));
  // The factory is in place before the name is ours: the bus hands over
  // the calls that started this process as soon as it has the name, and
  // they may arrive while the answer to RequestName is still on its way.
  const QString key = progId.trimmed().toLower();
  served_.insert(key, std::move(factory));
  namedClasses_.insert(key);
  auto failAndForget = [&](const QString& why) {
    served_.remove(key);
    namedClasses_.remove(key);
    return fail(why);
  };
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  constexpr quint32 kDoNotQueue = 4;
  request << name << kDoNotQueue;
  QDBusMessage reply;
  try {
    reply = Await(request, QString(), callTimeoutMs_, QStringLiteral("RequestName"));
  } catch (const AutomationError& e) {
    return failAndForget(e.Description());
  }
  if (reply.type() == QDBusMessage::ErrorMessage) return failAndForget(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
  constexpr uint kPrimaryOwner = 1;
  constexpr uint kAlreadyOwner = 4;
  const uint result = reply.arguments().value(0).toUInt();
  if (result != kPrimaryOwner && result != kAlreadyOwner) {
    return failAndForget(QStringLiteral("the bus name %1 belongs to another process").arg(name));
  }
  return true;
}

ObjectRef Bridge::ImportCreated(const QDBusMessage& reply, const QString& expectedOwner, const QString& progId,
                                const QString& busName) {
  if (reply.signature() != QLatin1String(kObjectSignature)) {
    Raise(aerr::CannotCreateObject, progId,
          QStringLiteral("The factory of %1 answered no object reference").arg(busName));
  }
  QString owner;
  QDBusObjectPath path;
  const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
  arg.beginStructure();
  arg >> owner >> path;
  arg.endStructure();
  // The answer must name an object of the process that answered: anything
  // else would let a factory hand us a third process's object.
  if (owner.isEmpty() || owner != reply.service() || (!expectedOwner.isEmpty() && owner != expectedOwner)) {
    Raise(aerr::CannotCreateObject, progId, QStringLiteral("The factory of %1 answered a foreign object").arg(busName));
  }
  return Import({owner, path.path()});
}

ObjectRef Bridge::CreateRemote(const QString& progId) {
  const QString name = BusNameForProgId(progId);
  if (name.isEmpty() || !ready_) return {};
  QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(kFactoryPath),
                                                     QString::fromLatin1(kFactoryInterface),
                                                     QStringLiteral("CreateObject"));
  call << progId;
  const QDBusMessage reply = Await(call, QString(), createTimeoutMs_, progId);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
      return {};  // nobody serves it: the caller raises 429
    }
    RaiseFromErrorReply(reply, progId);
  }
  return ImportCreated(reply, QString(), progId, name);
}

ObjectRef Bridge::CreateRemoteFrom(const QString& owner, const QString& progId) {
  if (!ready_) Raise(aerr::CannotCreateObject, progId, QStringLiteral("The bus connection is not ready"));
  if (!IsUniqueName(owner)) Raise(aerr::CannotCreateObject, progId, QStringLiteral("No process to create %1 in").arg(progId));
  QDBusMessage call = QDBusMessage::createMethodCall(owner, QString::fromLatin1(kFactoryPath),
                                                     QString::fromLatin1(kFactoryInterface),
                                                     QStringLiteral("CreateObject"));
  call.setAutoStartService(false);
  call << progId;
  WatchPeer(owner);
  const QDBusMessage reply = Await(call, owner, createTimeoutMs_, progId);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    try {
      RaiseFromErrorReply(reply, progId);
    } catch (const AutomationError& e) {
      // Whatever the factory said, the class could not be made there.
      if (e.Number() == aerr::CannotCreateObject) throw;
      Raise(aerr::CannotCreateObject, progId, QStringLiteral("%1 made no %2: %3").arg(owner, progId, e.Description()));
    }
  }
  return ImportCreated(reply, owner, progId, owner);
}

QDBusMessage Bridge::CallBus(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), method);
  call.setArguments(arguments);
  return Await(call, QString(), createTimeoutMs_, method);
}

void Bridge::RequireProgram(const QString& peer, const QString& program, const QString& what,
                            const QString& progId) {
  const QDBusMessage pid = CallBus(QStringLiteral("GetConnectionUnixProcessID"), {peer});
  const QString runs =
      pid.type() == QDBusMessage::ReplyMessage ? ProgramOfProcess(pid.arguments().value(0).toLongLong()) : QString();
  if (runs != program) {
    Raise(aerr::CannotCreateObject, progId,
          QStringLiteral("%1 (%2) is not the installed program %3: it runs %4; nothing was handed to it")
              .arg(what, peer, program, runs.isEmpty() ? QStringLiteral("a program that cannot be seen") : runs));
  }
}

QString Bridge::CheckedLauncher(const QString& busName, const QString& program, const QString& progId) {
  // The bus starts the launcher if none runs; whoever owns the name then is
  // checked before it gets anything.
  // A name without an activation file is not activatable (ServiceUnknown)
  // but may still have an owner.
  const QDBusMessage started = CallBus(QStringLiteral("StartServiceByName"), {busName, 0u});
  if (started.type() == QDBusMessage::ErrorMessage &&
      started.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
    RaiseFromErrorReply(started, progId);
  }
  const QDBusMessage owner = CallBus(QStringLiteral("GetNameOwner"), {busName});
  if (owner.type() == QDBusMessage::ErrorMessage) return {};  // nobody serves it, or its launcher just left
  const QString launcher = owner.arguments().value(0).toString();
  if (program.isEmpty()) {
    QString why;
    ActivationProgram(busName, activationFolders_, &why);
    Raise(aerr::CannotCreateObject, progId,
          QStringLiteral("The owner of %1 (%2) cannot be checked: %3; nothing was handed to it")
              .arg(busName, launcher, why));
  }
  RequireProgram(launcher, program, QStringLiteral("The owner of %1").arg(busName), progId);
  return launcher;
}

ObjectRef Bridge::CreateInOwnProcess(const QString& progId, const Environment& environment, int console) {
  const QString name = BusNameForProgId(progId);
  if (name.isEmpty() || !ready_) return {};
  static const QMetaType registered = qDBusRegisterMetaType<Environment>();
  Q_UNUSED(registered);
  const QString program = ActivationProgram(name, activationFolders_, nullptr);
  // The launcher gives up its name when idle; a Start that reaches it just
  // after it has left goes to the next launcher, checked again.
  constexpr int kAttempts = 3;
  QDBusMessage reply;
  for (int attempt = 1;; ++attempt) {
    const QString launcher = CheckedLauncher(name, program, progId);
    if (launcher.isEmpty()) {
      if (attempt < kAttempts) continue;
      return {};
    }
    // Sent to the launcher that was checked, never to the name, whose owner
    // may change meanwhile.
    QDBusMessage start = QDBusMessage::createMethodCall(launcher, QString::fromLatin1(kLauncherPath),
                                                        QString::fromLatin1(kLauncherInterface), QStringLiteral("Start"));
    start.setAutoStartService(false);
    start << progId << QVariant::fromValue(environment);
    if (console >= 0 && connection_.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing)) {
      start << QVariant::fromValue(QDBusUnixFileDescriptor(console));
    }
    try {
      reply = Await(start, launcher, createTimeoutMs_, progId);
    } catch (const AutomationError& e) {
      if (e.Number() == errc::ServerUnavailable && attempt < kAttempts) continue;
      throw;
    }
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))) {
      if (attempt < kAttempts) continue;
      return {};
    }
    break;
  }
  if (reply.type() == QDBusMessage::ErrorMessage) RaiseFromErrorReply(reply, progId);
  const QString process = reply.signature() == QLatin1String("s") ? reply.arguments().first().toString() : QString();
  if (!IsUniqueName(process)) {
    Raise(aerr::CannotCreateObject, progId, QStringLiteral("The launcher of %1 named no process").arg(name));
  }
  RequireProgram(process, program, QStringLiteral("The process the launcher of %1 named").arg(name), progId);
  // The process may now create this bridge's unnamed classes: its host's
  // context server, say.
  factoryCallers_.insert(process);
  return CreateRemoteFrom(process, progId);
}

void Bridge::InstallClassResolver() {
  automation::SetClassResolver([link = link_](const QString& progId) -> ObjectRef {
    if (link->bridge == nullptr) return {};
    return link->bridge->CreateRemote(progId);
  });
}

}  // namespace corvimo::bus
