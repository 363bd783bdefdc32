#pragma once

#include "automation/class_registry.h"
#include "automation/dispatch.h"
#include "bus/remote_object.h"
#include "bus/wire.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

// Automation across processes on a D-Bus bus. One Bridge per connection
// exports objects of this process to peers, makes proxies for the peers'
// objects, serves classes by ProgID and creates objects that other processes
// serve. A proxy is a Dispatch like any other: callers cannot tell it from a
// local object.
//
// Calls: a proxy's call is sent asynchronously and waited for in a local
// event loop that keeps serving incoming calls (a host's CommandComplete
// reaches an agent that is waiting inside its own call to the host) but holds
// back the operator's input until the answer is there. Every call has a
// timeout; a call to a peer that has left the bus ends at once.
//
// Security: an object is exported to one peer, by its unique bus name, and
// answers only that peer; anybody else gets org.freedesktop.DBus.Error.
// UnknownObject, the answer for a path where nothing is, and nothing
// changes. Object paths carry a random part, so nobody can count another's
// objects. A peer that leaves the bus drops every object exported to it.
//
// Waits nest: a call served inside a wait may make a call of its own. Past
// kMaxWaitDepth waits inside each other, an incoming call is answered with
// error 28 (busy) instead of running, so a peer cannot exhaust the stack.
//
// Everything runs on the thread that owns the Bridge (the GUI thread). The
// Bridge must outlive every call in progress through it.
namespace corvimo::bus {

// How many waits for an answer may nest on one thread before incoming calls
// are refused as busy.
inline constexpr int kMaxWaitDepth = 64;

class Bridge : public QDBusVirtualObject {
  Q_OBJECT

 public:
  explicit Bridge(const QDBusConnection& connection, QObject* parent = nullptr);
  ~Bridge() override;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  const QDBusConnection& Connection() const { return connection_; }
  // This connection's unique bus name (":1.42"); the owner of its exports.
  QString UniqueName() const;
  // False when the connection is not open or the root path was taken.
  bool IsReady() const { return ready_; }

  // How long an outgoing call waits for its answer, and how long creating an
  // object by ProgID waits (it may start the serving program first).
  void SetCallTimeout(int ms) { callTimeoutMs_ = ms; }
  int CallTimeout() const { return callTimeoutMs_; }
  void SetCreateTimeout(int ms) { createTimeoutMs_ = ms; }

  // Hands an object to a peer: it may call it until it releases it or leaves
  // the bus. Handing the same object to the same peer again gives the same
  // reference. A proxy for one of that peer's own objects goes back as that
  // object's reference.
  WireObject Export(const automation::ObjectRef& object, const QString& peer);
  // The object a reference from `peer` names: Nothing, a proxy for one of
  // the peer's objects, or one of ours that we handed to that peer. Raises 5
  // for a reference to anything else.
  automation::ObjectRef Resolve(const WireObject& ref, const QString& peer);

  // Serves a class on the bus: takes the ProgID's bus name (BusNameForProgId)
  // and answers CreateObject at kFactoryPath, making one new object per call
  // that only the caller may use. False, with the reason, when the name is
  // owned by another process or the bus refuses it.
  bool Serve(const QString& progId, automation::ClassFactory factory, QString* error = nullptr);
  // The same with a factory that is told the caller's unique bus name, for a
  // server that must know whose objects it made (to end them when their
  // creator leaves).
  using CallerFactory = std::function<automation::ObjectRef(const QString& caller)>;
  bool ServeFor(const QString& progId, CallerFactory factory, QString* error = nullptr);
  // Serves a class at this connection's factory without a well-known name:
  // callers reach it by this connection's unique name (a host serves its
  // context server to its own agents this way). Only the callers let in by
  // RestrictFactoryTo and the processes this bridge's CreateInOwnProcess
  // started may create it; anybody else finds no factory here
  // (UnknownObject), not even by Introspect.
  void ServeUnnamed(const QString& progId, CallerFactory factory);
  // Lets `caller` use the factory (an agent process serves its one host
  // this way); nobody else may unless the process serves a class under a
  // well-known name.
  void RestrictFactoryTo(const QString& caller) { factoryCallers_.insert(caller); }
  // From now on every CreateObject is refused with 429: a server that is
  // ending makes nothing new.
  void StopServing() { stopped_ = true; }
  // A new object from the process that serves the ProgID; the bus starts
  // that process when it has a service file for the name. An empty
  // reference when no process serves it; the server's error when it refuses.
  automation::ObjectRef CreateRemote(const QString& progId);
  // A new object from the factory of one process, by its unique name (the
  // host that created this agent, say); no program is started. Raises 429
  // when that process does not make the class.
  automation::ObjectRef CreateRemoteFrom(const QString& owner, const QString& progId);
  // A new object in a process of the caller's own: the launcher that serves
  // the ProgID's bus name (started by the bus on demand) starts a process
  // for this caller with `environment`, and that process makes the object.
  // An empty reference when nobody serves the ProgID; raises the launcher's
  // or the process's error when they refuse.
  // `console`, when not -1, is a file descriptor for the process's standard
  // error (the host's terminal, say).
  // Before anything is handed over, the owner of the ProgID's bus name must
  // run the program that the name's activation file (in the activation
  // folders) names, and so must the process the launcher answers; otherwise
  // 429 says which peer runs what. That process may then use this bridge's
  // factory (ServeUnnamed).
  using Environment = QMap<QString, QString>;
  automation::ObjectRef CreateInOwnProcess(const QString& progId, const Environment& environment, int console = -1);
  // Where CreateInOwnProcess looks for the activation files: the folders the
  // bus reads them from (SessionActivationFolders() unless set).
  void SetActivationFolders(const QStringList& folders) { activationFolders_ = folders; }
  // Lets automation::CreateObject reach classes served on this bus, for
  // every ProgID no in-process factory is registered for.
  void InstallClassResolver();

  // Any other call (to the bus itself, say), waited for as the bridge's own
  // calls are; raises 440 when no answer comes in time. The answer may be an
  // error reply.
  QDBusMessage CallAndWait(const QDBusMessage& call) { return Await(call, QString(), callTimeoutMs_, call.member()); }

  // A call through a proxy (RemoteObject forwards here).
  automation::Variant CallRemote(const QString& owner, const QString& path, const QString& member,
                                 automation::CallKind kind, automation::Args& args);

  // Objects exported to a peer (to every peer when empty), for tests and for
  // a server that ends when its last client is gone.
  int ExportCount(const QString& peer = {}) const;
  // True once the peer has left the bus (remembered while proxies of its
  // objects are still held).
  bool IsGone(const QString& peer) const { return gone_.contains(peer); }
  // Entries the bridge keeps about peers (watched and gone): they shrink
  // again once a peer has left and its proxies are dropped.
  int PeerRecordCount() const { return static_cast<int>(watched_.size() + gone_.size()); }
  // Starts watching a peer, as Export and Resolve do: a peer that is gone
  // (or leaves later) ends waits and drops exports, and peerVanished tells.
  void WatchPeer(const QString& peer);

 Q_SIGNALS:
  // A peer we exported to or hold proxies of has left the bus; its exports
  // are already dropped.
  void peerVanished(const QString& peer);
  // The last object exported to a peer was released by it.
  void peerReleasedAll(const QString& peer);
  // The connection to the bus is lost (the bus itself has gone).
  void busDisconnected();

 protected:
  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  friend class RemoteObject;
  struct ExportEntry {
    automation::ObjectRef object;
    QString peer;
    QString path;
    quint64 handedOut = 0;
  };
  class PeerCodec;

  void HandleFactory(const QDBusMessage& message);
  // Whether `caller` may use the factory (and see it by Introspect).
  bool FactoryOpenTo(const QString& caller) const;
  // The owner of the launcher's name, once it is shown to run `program`.
  QString CheckedLauncher(const QString& busName, const QString& program, const QString& progId);
  // Raises 429 unless the process behind `peer` runs `program`.
  void RequireProgram(const QString& peer, const QString& program, const QString& what, const QString& progId);
  QDBusMessage CallBus(const QString& method, const QVariantList& arguments);
  void DenyUnknown(const QDBusMessage& message);
  void InvalidArguments(const QDBusMessage& message, const QString& why);
  QString NewObjectPath() const;
  automation::ObjectRef ImportCreated(const QDBusMessage& reply, const QString& expectedOwner, const QString& progId,
                                      const QString& busName);
  void HandleObject(const QDBusMessage& message);
  void HandleInvoke(const QDBusMessage& message, const ExportEntry& entry);
  void HandleRelease(const QDBusMessage& message, const QString& path);
  void Reply(const QDBusMessage& reply);

  // Sends a call and waits for its answer in a local event loop. A peer
  // (unique name) that leaves the bus ends the wait. Raises 440 on timeout
  // and 462 when the peer is gone.
  QDBusMessage Await(const QDBusMessage& call, const QString& peer, int timeoutMs, const QString& member);
  automation::ObjectRef Import(const WireObject& ref);
  void ForgetProxy(const QString& owner, const QString& path, quint64 received);
  void OnPeerGone(const QString& peer);

  QDBusConnection connection_;
  bool ready_ = false;
  std::shared_ptr<RemoteObject::Link> link_;
  int callTimeoutMs_ = 30000;
  int createTimeoutMs_ = 60000;

  QHash<QString, ExportEntry> exports_;                  // by path
  QHash<QPair<QString, const void*>, QString> exportPaths_;  // (peer, object) -> path
  QHash<QString, std::weak_ptr<RemoteObject>> proxies_;  // owner + "\n" + path
  QHash<QString, int> proxiesOf_;                        // owner -> proxies in proxies_
  QHash<QString, CallerFactory> served_;                 // lowered ProgID
  QSet<QString> namedClasses_;                           // lowered ProgIDs served under a bus name
  QSet<QString> watched_;
  QSet<QString> gone_;
  QSet<QString> factoryCallers_;
  QStringList activationFolders_;
  bool stopped_ = false;
  QDBusServiceWatcher watcher_;
};

}  // namespace corvimo::bus
