#pragma once

#include <dbus/dbus.h>

#include <QString>
#include <functional>

// A monitor of a bus (org.freedesktop.DBus.Monitoring.BecomeMonitor): it
// sees every message on the bus, those the daemon refuses to deliver
// included, so a test can tell what a process sent.
namespace corvimo::bus::testing {

class BusMonitor {
 public:
  explicit BusMonitor(const QString& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.toUtf8().constData(), &error);
    if (connection_ == nullptr || !dbus_bus_register(connection_, &error)) {
      dbus_error_free(&error);
      return;
    }
    DBusMessage* become = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    DBusMessageIter args;
    DBusMessageIter rules;
    dbus_message_iter_init_append(become, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &rules);
    dbus_message_iter_close_container(&args, &rules);
    const dbus_uint32_t flags = 0;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &flags);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, become, 5000, &error);
    dbus_message_unref(become);
    ready_ = reply != nullptr;
    if (reply != nullptr) dbus_message_unref(reply);
    dbus_error_free(&error);
  }
  ~BusMonitor() {
    if (connection_ == nullptr) return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  BusMonitor(const BusMonitor&) = delete;
  BusMonitor& operator=(const BusMonitor&) = delete;

  bool Ready() const { return ready_; }

  // Hands every message seen since the last call to `seen`.
  void Drain(const std::function<void(DBusMessage*)>& seen) {
    dbus_connection_read_write(connection_, 0);
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
      seen(message);
      dbus_message_unref(message);
      dbus_connection_read_write(connection_, 0);
    }
  }

 private:
  DBusConnection* connection_ = nullptr;
  bool ready_ = false;
};

}  // namespace corvimo::bus::testing
