// links: corvimo_bus Qt6::DBus PkgConfig::DBUS1
//
// Feeds raw D-Bus messages to the bus bridge as a peer would send them. Each
// input is taken apart by libdbus (dbus_message_demarshal); a method call is
// addressed to an object the bridge exported to this peer and sent over a
// private bus, so QtDBus and the bridge decode it exactly as they decode a
// host's call. Whatever the body holds, the bridge must answer (a reply or
// an error) and go on serving: a crash, a sanitizer report or no answer
// within a few seconds is a finding.
#include "automation/dispatch.h"
#include "bus/bridge.h"
#include "bus/private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <dbus/dbus.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using corvimo::automation::Args;
using corvimo::automation::ArgAt;
using corvimo::automation::ArgRef;
using corvimo::automation::Variant;

// A small object with the kinds of members the agent has: it echoes, writes
// back through a by-reference argument and takes a property let.
class Echo : public corvimo::automation::DispatchObject<Echo> {
 public:
  static const corvimo::automation::MemberTable<Echo>& Members() {
    static const corvimo::automation::MemberTable<Echo> table = [] {
      corvimo::automation::MemberTable<Echo> t;
      t.Method("Echo", [](Echo&, Args& a) { return ArgAt(a, 0); });
      t.Method("Bump", [](Echo&, Args& a) {
        Variant& v = ArgRef(a, 0);
        v = Variant(v.ToDouble() + 1);
        return Variant();
      });
      t.Get("Value", [](Echo& self, Args&) { return self.value; });
      t.Let("Value", [](Echo& self, Args& a) {
        self.value = ArgAt(a, 0);
        return Variant();
      });
      return t;
    }();
    return table;
  }
  Variant value;
};

struct Harness {
  std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<corvimo::bus::PrivateBus> bus;
  std::unique_ptr<corvimo::bus::Bridge> bridge;
  std::shared_ptr<Echo> object;
  DBusConnection* peer = nullptr;
  QString peerName;
  QByteArray destination;
  QByteArray path;

  // The object is exported again whenever an input released it, so every
  // input meets the same state.
  void Export() {
    if (bridge->ExportCount(peerName) > 0) return;
    path = bridge->Export(object, peerName).path.toUtf8();
  }
};

Harness* h = nullptr;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bus_decode_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  h = new Harness;
  h->app = std::make_unique<QCoreApplication>(*argc, *argv);
  h->bus = std::make_unique<corvimo::bus::PrivateBus>();
  if (!h->bus->IsRunning()) Fail(qPrintable(h->bus->Error()));
  h->bridge = std::make_unique<corvimo::bus::Bridge>(
      QDBusConnection::connectToBus(h->bus->Address(), QStringLiteral("fuzz-server")));
  if (!h->bridge->IsReady()) Fail("the bridge has no connection");
  h->destination = h->bridge->UniqueName().toUtf8();

  DBusError error;
  dbus_error_init(&error);
  h->peer = dbus_connection_open_private(h->bus->Address().toUtf8().constData(), &error);
  if (h->peer == nullptr || !dbus_bus_register(h->peer, &error)) Fail(error.message);
  h->peerName = QString::fromUtf8(dbus_bus_get_unique_name(h->peer));
  h->object = std::make_shared<Echo>();
  h->Export();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* parsed = dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
  if (parsed == nullptr) {
    dbus_error_free(&error);
    return 0;
  }
  if (dbus_message_get_type(parsed) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
    dbus_message_unref(parsed);
    return 0;
  }
  h->Export();
  // A copy has no serial and is not locked: the connection numbers it.
  DBusMessage* call = dbus_message_copy(parsed);
  dbus_message_unref(parsed);
  if (call == nullptr || !dbus_message_set_destination(call, h->destination.constData()) ||
      !dbus_message_set_path(call, h->path.constData())) {
    Fail("cannot address the message");
  }
  dbus_message_set_no_reply(call, FALSE);
  dbus_message_set_auto_start(call, FALSE);

  DBusPendingCall* pending = nullptr;
  if (!dbus_connection_send_with_reply(h->peer, call, &pending, 10000) || pending == nullptr) {
    Fail("cannot send the message");
  }
  dbus_message_unref(call);
  QElapsedTimer clock;
  clock.start();
  while (!dbus_pending_call_get_completed(pending)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    dbus_connection_read_write_dispatch(h->peer, 1);
    if (clock.elapsed() > 5000) Fail("no answer within 5 s");
  }
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  if (reply == nullptr) Fail("no reply");
  const int type = dbus_message_get_type(reply);
  if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR) Fail("an answer of no kind");
  dbus_message_unref(reply);
  return 0;
}
