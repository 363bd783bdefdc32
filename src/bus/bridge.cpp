#include "bus/bridge.h"

#include "bus/activation_file.h"
#include "bus/bus_errors.h"
#include "bus/bus_names.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

namespace corvimo::bus {

using automation::AutomationError;
using automation::ObjectRef;
using automation::Raise;
using automation::Variant;
namespace aerr = automation::errc;

namespace {

const QString kSource = QStringLiteral("Corvimo.Bus");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
// The transport's own timeout sits behind ours, so that ours decides.
constexpr int kTransportSlackMs = 5000;

QString ProxyKey(const QString& owner, const QString& path) { return owner + QLatin1Char('\n') + path; }

// The waits for an answer now running inside each other on this thread.
thread_local int waitDepth = 0;

class WaitDepth {
 public:
  WaitDepth() { ++waitDepth; }
  ~WaitDepth() { --waitDepth; }
  WaitDepth(const WaitDepth&) = delete;
  WaitDepth& operator=(const WaitDepth&) = delete;
};

// Kind 3, as late-bound callers send a call that may be either: the
// member's method when it has one, else its property get.
automation::CallKind MethodOrGet(const automation::Dispatch& object, const QString& member) {
  if (object.DispId(member, automation::CallKind::Method) < 0 &&
      object.DispId(member, automation::CallKind::PropertyGet) >= 0) {
    return automation::CallKind::PropertyGet;
  }
  return automation::CallKind::Method;
}

bool IsUniqueName(const QString& name) { return name.startsWith(QLatin1Char(':')) && name.size() > 1; }

QVariant ObjectStruct(const WireObject& ref) {
  QDBusArgument arg;
  arg.beginStructure();
  arg << ref.owner << QDBusObjectPath(ref.IsNothing() ? QStringLiteral("/") : ref.path);
  arg.endStructure();
  return QVariant::fromValue(arg);
}

}  // namespace

// Exports and proxies on behalf of one peer, for the values of one message.
class Bridge::PeerCodec : public ObjectCodec {
 public:
  PeerCodec(Bridge& bridge, QString peer) : bridge_(bridge), peer_(std::move(peer)) {}
  WireObject Encode(const ObjectRef& object) override { return bridge_.Export(object, peer_); }
  ObjectRef Decode(const WireObject& ref) override { return bridge_.Resolve(ref, peer_); }

 private:
  Bridge& bridge_;
  QString peer_;
};

Bridge::Bridge(const QDBusConnection& connection, QObject* parent)
    : QDBusVirtualObject(parent),
      connection_(connection),
      link_(std::make_shared<RemoteObject::Link>()),
      activationFolders_(SessionActivationFolders()),
      watcher_(QString(), connection, QDBusServiceWatcher::WatchForUnregistration) {
  link_->bridge = this;
  ready_ = connection_.isConnected() &&
           connection_.registerVirtualObject(QString::fromLatin1(kRootPath), this, QDBusConnection::SubPath);
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &Bridge::OnPeerGone);
  // libdbus tells a lost connection by this local signal.
  connection_.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                      QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                      SIGNAL(busDisconnected()));
}

Bridge::~Bridge() {
  link_->bridge = nullptr;
  if (ready_) connection_.unregisterObject(QString::fromLatin1(kRootPath), QDBusConnection::UnregisterTree);
  // Drop the exports last: an object's destructor may still use the bridge's
  // tables (a proxy it held tells its owner), and those are gone by now
  // only for the link.
  QHash<QString, ExportEntry> exports;
  exports.swap(exports_);
  exportPaths_.clear();
}

QString Bridge::UniqueName() const { return connection_.baseService(); }

// ---- exports and proxies ----

WireObject Bridge::Export(const ObjectRef& object, const QString& peer) {
  if (!object) return {};
  if (const auto* remote = dynamic_cast<const RemoteObject*>(object.get());
      remote != nullptr && remote->BelongsTo(this) && remote->Owner() == peer) {
    return {peer, remote->Path()};
  }
  if (UniqueName().isEmpty()) {
    Raise(aerr::InvalidProcedureCall, kSource, QStringLiteral("Objects cannot be passed on a connection without a bus"));
  }
  const auto key = qMakePair(peer, static_cast<const void*>(object.get()));
  QString path = exportPaths_.value(key);
  if (path.isEmpty()) {
    path = NewObjectPath();
    exports_.insert(path, ExportEntry{object, peer, path, 0});
    exportPaths_.insert(key, path);
    WatchPeer(peer);
  }
  ++exports_[path].handedOut;
  return {UniqueName(), path};
}

QString Bridge::NewObjectPath() const {
  // 128 random bits: a path tells nothing about how many objects there are,
  // and nobody finds one by trying.
  for (;;) {
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    const QString path = QString::fromLatin1(kObjectPathPrefix) +
                         QStringLiteral("%1%2").arg(bits[0], 16, 16, QLatin1Char('0')).arg(bits[1], 16, 16, QLatin1Char('0'));
    if (!exports_.contains(path)) return path;
  }
}

ObjectRef Bridge::Resolve(const WireObject& ref, const QString& peer) {
  if (ref.IsNothing()) return {};
  if (ref.owner == UniqueName()) {
    const auto it = exports_.constFind(ref.path);
    if (it == exports_.constEnd() || it->peer != peer) {
      Raise(aerr::InvalidProcedureCall, kSource,
            QStringLiteral("The reference %1 names no object handed to %2").arg(ref.path, peer));
    }
    return it->object;
  }
  if (ref.owner != peer) {
    Raise(aerr::InvalidProcedureCall, kSource,
          QStringLiteral("An object reference may only name an object of its sender or receiver (%1)").arg(ref.owner));
  }
  return Import(ref);
}

ObjectRef Bridge::Import(const WireObject& ref) {
  const QString key = ProxyKey(ref.owner, ref.path);
  std::shared_ptr<RemoteObject> proxy = proxies_.value(key).lock();
  if (!proxy) {
    proxy = std::make_shared<RemoteObject>(link_, ref.owner, ref.path);
    if (!proxies_.contains(key)) ++proxiesOf_[ref.owner];
    proxies_.insert(key, proxy);
    WatchPeer(ref.owner);
  }
  proxy->NoteReceived();
  return proxy;
}

void Bridge::ForgetProxy(const QString& owner, const QString& path, quint64 received) {
  const QString key = ProxyKey(owner, path);
  const bool gone = gone_.contains(owner);
  const auto it = proxies_.find(key);
  if (it != proxies_.end() && it->expired()) {
    proxies_.erase(it);
    // A peer that has left is remembered only while proxies of its objects
    // may still be called.
    if (--proxiesOf_[owner] <= 0) {
      proxiesOf_.remove(owner);
      gone_.remove(owner);
    }
  }
  if (received == 0 || gone || !connection_.isConnected()) return;
  QDBusMessage release = QDBusMessage::createMethodCall(owner, path, QString::fromLatin1(kObjectInterface),
                                                        QStringLiteral("Release"));
  release << QVariant::fromValue<quint32>(static_cast<quint32>(qMin<quint64>(received, UINT32_MAX)));
  release.setAutoStartService(false);
  connection_.send(release);  // QtDBus sends a call this way with "no reply expected"
}

int Bridge::ExportCount(const QString& peer) const {
  if (peer.isEmpty()) return static_cast<int>(exports_.size());
  int n = 0;
  for (const ExportEntry& e : exports_) n += e.peer == peer ? 1 : 0;
  return n;
}

// ---- peers ----

void Bridge::WatchPeer(const QString& peer) {
  if (peer.isEmpty() || watched_.contains(peer) || gone_.contains(peer) || !connection_.interface()) return;
  watched_.insert(peer);
  watcher_.addWatchedService(peer);
  // The peer may have left before the watch was in place: ask once.
  auto* pending = new QDBusPendingCallWatcher(
      connection_.interface()->asyncCall(QStringLiteral("NameHasOwner"), peer), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, peer](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        !reply.arguments().first().toBool()) {
      OnPeerGone(peer);
    }
  });
}

void Bridge::OnPeerGone(const QString& peer) {
  if (!watched_.contains(peer)) return;
  watched_.remove(peer);
  watcher_.removeWatchedService(peer);
  factoryCallers_.remove(peer);
  // Unique names are never used again: the name is kept only for proxies
  // that may still be called, so that their calls fail at once.
  if (proxiesOf_.value(peer) > 0) gone_.insert(peer);
  // Take the peer's exports out of the tables first; dropping them may run
  // destructors that come back into the bridge.
  std::vector<ObjectRef> dropped;
  for (auto it = exports_.begin(); it != exports_.end();) {
    if (it->peer == peer) {
      exportPaths_.remove(qMakePair(peer, static_cast<const void*>(it->object.get())));
      dropped.push_back(std::move(it->object));
      it = exports_.erase(it);
    } else {
      ++it;
    }
  }
  dropped.clear();
  Q_EMIT peerVanished(peer);
}

// ---- outgoing calls ----

QDBusMessage Bridge::Await(const QDBusMessage& call, const QString& peer, int timeoutMs, const QString& member) {
  // The peer's leaving is noted here as well as in gone_: a peer of which
  // we hold no proxy is not remembered there.
  bool left = !peer.isEmpty() && gone_.contains(peer);
  const auto peerGone = [&] { return left || (!peer.isEmpty() && gone_.contains(peer)); };
  const auto raiseGone = [&] {
    Raise(errc::ServerUnavailable, member, QStringLiteral("The process %1 has left the bus").arg(peer));
  };
  if (peerGone()) raiseGone();
  QDBusPendingCall pending = connection_.asyncCall(call, timeoutMs + kTransportSlackMs);
  if (!pending.isFinished()) {
    QEventLoop loop;
    QDBusPendingCallWatcher watcher(pending);
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The peer is noted as gone before this signal, so the check below sees it.
    connect(this, &Bridge::peerVanished, &loop, [&](const QString& name) {
      if (name != peer) return;
      left = true;
      loop.quit();
    });
    // Incoming calls, timers and painting go on; the operator's input waits
    // until the answer is there, as it would while an in-process call runs.
    const WaitDepth depth;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (pending.isFinished()) {
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage && peerGone() &&
        reply.errorName() != QLatin1String(kAutomationErrorName)) {
      raiseGone();
    }
    return reply;
  }
  if (peerGone()) raiseGone();
  Raise(errc::AutomationError, member,
        QStringLiteral("No answer from %1 within %2 ms").arg(peer.isEmpty() ? call.service() : peer).arg(timeoutMs));
}

Variant Bridge::CallRemote(const QString& owner, const QString& path, const QString& member,
                           automation::CallKind kind, automation::Args& args) {
  PeerCodec codec(*this, owner);
  QDBusMessage call = QDBusMessage::createMethodCall(owner, path, QString::fromLatin1(kObjectInterface),
                                                     QStringLiteral("Invoke"));
  call.setAutoStartService(false);
  call.setArguments({member, KindToWire(kind), EncodeArguments(args, codec)});
  const QDBusMessage reply = Await(call, owner, callTimeoutMs_, member);
  if (reply.type() == QDBusMessage::ErrorMessage) RaiseFromErrorReply(reply, member);
  if (reply.signature() != QLatin1String(kInvokeReplySignature)) {
    Raise(aerr::InvalidProcedureCall, member,
          QStringLiteral("The answer of %1 has the signature %2, not %3")
              .arg(owner, reply.signature(), QLatin1String(kInvokeReplySignature)));
  }
  Decoder decoder(codec);
  const QVariantList out = reply.arguments();
  Variant result = decoder.Value(out[0].value<QDBusVariant>().variant());
  // Everything is decoded before anything is written back: a reply that
  // fails to decode changes none of the caller's variables.
  auto changed = decoder.Changed(out[1], args.size());
  for (auto& [index, value] : changed) args[static_cast<std::size_t>(index)] = std::move(value);
  return result;
}

// ---- classes ----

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

// ---- incoming calls ----

QString Bridge::introspect(const QString& path) const {
  if (path == QLatin1String(kFactoryPath)) {
    return QStringLiteral(
        "<interface name=\"org.corvimo.Factory\">"
        "<method name=\"CreateObject\">"
        "<arg name=\"progId\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"object\" type=\"(so)\" direction=\"out\"/>"
        "</method></interface>");
  }
  if (exports_.contains(path)) {
    return QStringLiteral(
        "<interface name=\"org.corvimo.Automation\">"
        "<method name=\"Invoke\">"
        "<arg name=\"member\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"kind\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"arguments\" type=\"av\" direction=\"in\"/>"
        "<arg name=\"result\" type=\"v\" direction=\"out\"/>"
        "<arg name=\"changed\" type=\"a(iv)\" direction=\"out\"/>"
        "</method>"
        "<method name=\"Release\">"
        "<arg name=\"count\" type=\"u\" direction=\"in\"/>"
        "</method></interface>");
  }
  return {};
}

bool Bridge::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  const QString path = message.path();
  if (message.interface() == kIntrospectable) {
    // Introspection tells a caller no more than a call would: what it may
    // not call is not there for it.
    const auto it = exports_.constFind(path);
    const bool mayCall = path == QLatin1String(kFactoryPath) ? FactoryOpenTo(message.service())
                                                             : it != exports_.constEnd() && it->peer == message.service();
    if (!mayCall) {
      DenyUnknown(message);
      return true;
    }
    return false;  // QtDBus answers with introspect()
  }
  if (path == QLatin1String(kFactoryPath)) {
    HandleFactory(message);
  } else {
    HandleObject(message);
  }
  return true;
}

void Bridge::Reply(const QDBusMessage& reply) { connection_.send(reply); }

void Bridge::DenyUnknown(const QDBusMessage& message) {
  // The same answer as for a path where nothing is: a caller that may not
  // use an object learns nothing about it, not even that it exists.
  if (!message.isReplyRequired()) return;
  Reply(message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("No object at %1").arg(message.path())));
}

void Bridge::InvalidArguments(const QDBusMessage& message, const QString& why) {
  if (!message.isReplyRequired()) return;
  Reply(message.createErrorReply(QDBusError::InvalidArgs, why));
}

bool Bridge::FactoryOpenTo(const QString& caller) const {
  return factoryCallers_.contains(caller) || !namedClasses_.isEmpty();
}

void Bridge::HandleFactory(const QDBusMessage& message) {
  if (!FactoryOpenTo(message.service())) {
    DenyUnknown(message);
    return;
  }
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(kFactoryInterface)) {
    if (message.isReplyRequired()) {
      Reply(message.createErrorReply(QDBusError::UnknownInterface,
                                     QStringLiteral("No interface %1 at %2").arg(message.interface(), message.path())));
    }
    return;
  }
  if (message.member() != QLatin1String("CreateObject")) {
    if (message.isReplyRequired()) {
      Reply(message.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("The factory has CreateObject(s progId) only")));
    }
    return;
  }
  if (message.signature() != QLatin1String("s")) {
    InvalidArguments(message, QStringLiteral("CreateObject takes (s progId), not (%1)").arg(message.signature()));
    return;
  }
  const QString progId = message.arguments().value(0).toString();
  try {
    if (stopped_) Raise(aerr::CannotCreateObject, progId, QStringLiteral("This process is ending and makes no new objects"));
    const QString key = progId.trimmed().toLower();
    const auto it = served_.constFind(key);
    // An unnamed class is made for the callers let in only.
    if (it == served_.constEnd() || (!namedClasses_.contains(key) && !factoryCallers_.contains(message.service()))) {
      Raise(aerr::CannotCreateObject, progId, QStringLiteral("This process does not serve %1").arg(progId));
    }
    const ObjectRef object = (*it)(message.service());
    if (!object) Raise(aerr::CannotCreateObject, progId);
    const WireObject ref = Export(object, message.service());
    Reply(message.createReply(ObjectStruct(ref)));
  } catch (const AutomationError& e) {
    Reply(AutomationErrorReply(message, e));
  } catch (const std::exception& e) {
    Reply(AutomationErrorReply(message, AutomationError(errc::InternalError, progId, QString::fromUtf8(e.what()))));
  }
}

void Bridge::HandleObject(const QDBusMessage& message) {
  const QString path = message.path();
  const auto it = exports_.constFind(path);
  if (it == exports_.constEnd() || it->peer != message.service()) {
    DenyUnknown(message);
    return;
  }
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(kObjectInterface)) {
    if (message.isReplyRequired()) {
      Reply(message.createErrorReply(QDBusError::UnknownInterface,
                                     QStringLiteral("No interface %1 at %2").arg(message.interface(), path)));
    }
    return;
  }
  if (message.member() == QLatin1String("Invoke")) {
    if (message.signature() != QLatin1String(kInvokeSignature)) {
      InvalidArguments(message, QStringLiteral("Invoke takes (s member, i kind, av arguments), not (%1)")
                                    .arg(message.signature()));
      return;
    }
    const ExportEntry entry = *it;  // holds the object for the whole call
    HandleInvoke(message, entry);
  } else if (message.member() == QLatin1String("Release")) {
    if (message.signature() != QLatin1String("u")) {
      InvalidArguments(message, QStringLiteral("Release takes (u count), not (%1)").arg(message.signature()));
      return;
    }
    HandleRelease(message, path);
  } else if (message.isReplyRequired()) {
    Reply(message.createErrorReply(QDBusError::UnknownMethod,
                                   QStringLiteral("No method %1(%2) at %3")
                                       .arg(message.member(), message.signature(), path)));
  }
}

void Bridge::HandleInvoke(const QDBusMessage& message, const ExportEntry& entry) {
  PeerCodec codec(*this, entry.peer);
  QString member;
  // A reply nobody waits for is not sent, but the call runs all the same.
  auto reply = [&](const QDBusMessage& answer) {
    if (message.isReplyRequired()) Reply(answer);
  };
  try {
    const QVariantList in = message.arguments();
    member = in[0].toString();
    if (waitDepth >= kMaxWaitDepth) {
      Raise(errc::Busy, kSource,
            QStringLiteral("Busy: %1 calls are already waiting inside each other").arg(waitDepth));
    }
    const automation::CallKind kind = in[1].toInt() == kWireMethodOrGet ? MethodOrGet(*entry.object, member)
                                                                          : KindFromWire(in[1].toInt());
    Decoder decoder(codec);
    automation::Args args = decoder.Arguments(in[2]);
    const automation::Args before = args;
    const Variant result = automation::Invoke(entry.object, member, kind, args);
    reply(message.createReply({QVariant::fromValue(EncodeVariant(result, codec)), EncodeChanged(before, args, codec)}));
  } catch (const AutomationError& e) {
    reply(AutomationErrorReply(message, e));
  } catch (const std::exception& e) {
    reply(AutomationErrorReply(message, AutomationError(errc::InternalError, member, QString::fromUtf8(e.what()))));
  }
}

void Bridge::HandleRelease(const QDBusMessage& message, const QString& path) {
  const auto it = exports_.find(path);
  const quint64 count = message.arguments().value(0).toUInt();
  it->handedOut -= qMin(count, it->handedOut);
  if (message.isReplyRequired()) Reply(message.createReply());
  if (it->handedOut > 0) return;
  const QString peer = it->peer;
  ObjectRef dropped = std::move(it->object);
  exportPaths_.remove(qMakePair(peer, static_cast<const void*>(dropped.get())));
  exports_.erase(it);
  dropped.reset();
  if (ExportCount(peer) == 0) Q_EMIT peerReleasedAll(peer);
}

}  // namespace corvimo::bus
