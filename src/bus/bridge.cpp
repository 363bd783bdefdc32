#include "bus/bridge.h"

#include "bus/activation_file.h"
#include "bus/bus_errors.h"
#include "bus/bus_names.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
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
