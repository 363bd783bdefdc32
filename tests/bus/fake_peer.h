#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <functional>

// A peer that speaks the protocol by hand and may get it wrong: every call
// under /org/corvimo is handed to `answer`, whose message is sent back as it
// is. Tests of how the bridge takes bad answers use it.
namespace corvimo::bus::testing {

class FakePeer : public QDBusVirtualObject {
 public:
  using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

  FakePeer(QDBusConnection connection, Answer answer)
      : connection_(std::move(connection)), answer_(std::move(answer)) {
    connection_.registerVirtualObject(QStringLiteral("/org/corvimo"), this, QDBusConnection::SubPath);
  }
  ~FakePeer() override {
    connection_.unregisterObject(QStringLiteral("/org/corvimo"), QDBusConnection::UnregisterTree);
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    connection_.send(answer_(message));
    return true;
  }

 private:
  QDBusConnection connection_;
  Answer answer_;
};

}  // namespace corvimo::bus::testing
