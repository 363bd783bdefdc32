#pragma once

#include "bus/bridge.h"
#include "bus/private_bus.h"
#include "support/spin_until.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Every bus test runs on a dbus-daemon of its own, so no desktop session is
// needed and no test sees another's names. Connections opened through the
// fixture are closed when the test ends.
namespace corvimo::bus::testing {

class BusFixture : public ::testing::Test {
 protected:
  // Folders with .service files the daemon activates from.
  virtual QStringList ServiceDirs() const { return {}; }

  void SetUp() override {
    bus_ = std::make_unique<PrivateBus>(ServiceDirs());
    ASSERT_TRUE(bus_->IsRunning()) << bus_->Error().toStdString();
  }

  void TearDown() override {
    bridges_.clear();
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    bus_.reset();
  }

  QDBusConnection Connect(const QString& name) {
    names_ << name;
    QDBusConnection c = QDBusConnection::connectToBus(bus_->Address(), name);
    EXPECT_TRUE(c.isConnected()) << c.lastError().message().toStdString();
    return c;
  }

  // A bridge on a new connection of its own.
  Bridge& NewBridge(const QString& name) {
    bridges_.push_back(std::make_unique<Bridge>(Connect(name)));
    EXPECT_TRUE(bridges_.back()->IsReady());
    return *bridges_.back();
  }

  void Disconnect(const QString& name) { QDBusConnection::disconnectFromBus(name); }

  // Sends a raw message and waits for the answer, serving events meanwhile
  // (the other end may live on this thread). Gives up after 10 s, or the
  // time given.
  static QDBusMessage RawCall(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs = 10000) {
    QDBusPendingCall pending = connection.asyncCall(message, timeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!pending.isFinished()) loop.exec();
    return pending.reply();
  }

  // Serves events until done() or the fallback time has passed.
  static bool SpinUntil(const std::function<bool()>& done, int fallbackMs = 5000) {
    return corvimo::test::SpinUntil(done, fallbackMs);
  }

  std::unique_ptr<PrivateBus> bus_;
  QStringList names_;
  std::vector<std::unique_ptr<Bridge>> bridges_;
};

}  // namespace corvimo::bus::testing
