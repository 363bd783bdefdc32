#include "operator/atspi_tree.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QUuid>

namespace corvimo::scripted::atspi {

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kControllerPath = QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller");
const QString kController = QStringLiteral("org.a11y.atspi.DeviceEventController");

// A bus call that does not come back in this time has an agent that hangs;
// the step waiting on it tries again on the next round.
constexpr int kCallTimeoutMs = 5000;

// Key synthesis kinds of the device-event controller.
constexpr unsigned kKeyPress = 0;
constexpr unsigned kKeyRelease = 1;
constexpr unsigned kKeySym = 3;
constexpr unsigned kKeyString = 4;
// The left Shift key's code on an X server with the usual keyboard map.
constexpr int kShiftKeycode = 50;

}  // namespace

// An object's address on the bus: the program's bus name and the path.
struct ObjectAddress {
  QString service;
  QDBusObjectPath path;
};

struct Extents {
  int x = 0, y = 0, width = 0, height = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectAddress& address) {
  argument.beginStructure();
  argument << address.service << address.path;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectAddress& address) {
  argument.beginStructure();
  argument >> address.service >> address.path;
  argument.endStructure();
  return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Extents& e) {
  argument.beginStructure();
  argument << e.x << e.y << e.width << e.height;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Extents& e) {
  argument.beginStructure();
  argument >> e.x >> e.y >> e.width >> e.height;
  argument.endStructure();
  return argument;
}

}  // namespace corvimo::scripted::atspi

Q_DECLARE_METATYPE(corvimo::scripted::atspi::ObjectAddress)
Q_DECLARE_METATYPE(corvimo::scripted::atspi::Extents)

namespace corvimo::scripted::atspi {

namespace {

void RegisterTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<ObjectAddress>();
    qDBusRegisterMetaType<QList<ObjectAddress>>();
    qDBusRegisterMetaType<Extents>();
    return true;
  }();
  (void)registered;
}

QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  return message;
}

// The calls that read one object, sent together.
struct PendingNode {
  QDBusPendingCall state;
  QDBusPendingCall role;
  QDBusPendingCall name;
  QDBusPendingCall extents;
};

quint64 StatesOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  const auto words = qdbus_cast<QList<uint>>(reply.arguments().first());
  quint64 states = 0;
  for (int i = 0; i < words.size() && i < 2; ++i) states |= static_cast<quint64>(words[i]) << (32 * i);
  return states;
}

// A node's state, role, name and place, from the answers to the four calls
// asked for it together.
void TakeAnswers(PendingNode& p, Node& node) {
  p.state.waitForFinished();
  node.states = StatesOf(p.state.reply());
  p.role.waitForFinished();
  if (!p.role.isError()) node.role = p.role.reply().arguments().value(0).toUInt();
  p.name.waitForFinished();
  if (!p.name.isError())
    node.name = qdbus_cast<QDBusVariant>(p.name.reply().arguments().value(0)).variant().toString();
  p.extents.waitForFinished();
  if (!p.extents.isError()) {
    const auto e = qdbus_cast<Extents>(p.extents.reply().arguments().value(0));
    node.extents = QRect(e.x, e.y, e.width, e.height);
  }
}

}  // namespace

std::vector<const Node*> Window::Find(unsigned role, int from) const {
  std::vector<const Node*> found;
  std::vector<int> stack{from};
  // Depth first, children in the tree's order.
  while (!stack.empty()) {
    const int index = stack.back();
    stack.pop_back();
    const Node& node = nodes[static_cast<std::size_t>(index)];
    if (index != from && node.role == role) found.push_back(&node);
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
  }
  return found;
}

bool Bus::Connect(QString* error) {
  RegisterTypes();
  QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
  if (address.isEmpty()) {
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
      *error = QStringLiteral("no session bus to ask for the accessibility bus");
      return false;
    }
    const QDBusMessage reply =
        session.call(Call(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                     QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      *error = QStringLiteral("the session has no accessibility bus (at-spi2-core): ") + reply.errorMessage();
      return false;
    }
    address = reply.arguments().first().toString();
  }
  connectionName_ = QStringLiteral("corvimo-operator-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  connection_ = QDBusConnection::connectToBus(address, connectionName_);
  if (!connection_->isConnected()) {
    *error = QStringLiteral("cannot connect to the accessibility bus at %1: %2")
                 .arg(address, connection_->lastError().message());
    connection_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
    return false;
  }
  return true;
}

Bus::~Bus() {
  connection_.reset();
  if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

bool Bus::FindProgram(const QString& name, qint64 pid) {
  if (!Connected()) return false;
  if (!programService_.isEmpty()) return true;
  const QDBusMessage reply = connection_->call(
      Call(kRegistry, kRootPath, kAccessible, QStringLiteral("GetChildren")), QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const auto programs = qdbus_cast<QList<ObjectAddress>>(reply.arguments().first());
  for (const ObjectAddress& program : programs) {
    const QDBusMessage named =
        connection_->call(Call(program.service, program.path.path(), kProperties, QStringLiteral("Get"),
                               {kAccessible, QStringLiteral("Name")}),
                          QDBus::Block, kCallTimeoutMs);
    if (named.type() != QDBusMessage::ReplyMessage || named.arguments().isEmpty()) continue;
    if (qdbus_cast<QDBusVariant>(named.arguments().first()).variant().toString() != name) continue;
    if (pid != 0) {
      const QDBusReply<uint> owner = connection_->interface()->servicePid(program.service);
      if (!owner.isValid() || owner.value() != pid) continue;
    }
    programService_ = program.service;
    programPath_ = program.path.path();
    return true;
  }
  return false;
}

std::vector<Node> Bus::TopWindows() {
  std::vector<Node> windows;
  if (programService_.isEmpty()) return windows;
  const QDBusMessage reply =
      connection_->call(Call(programService_, programPath_, kAccessible, QStringLiteral("GetChildren")),
                        QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    // The program left the bus (or hangs): look for it again next time.
    if (reply.type() == QDBusMessage::ErrorMessage) programService_.clear();
    return windows;
  }
  const auto tops = qdbus_cast<QList<ObjectAddress>>(reply.arguments().first());
  std::vector<PendingNode> pending;
  for (const ObjectAddress& top : tops) {
    const QString path = top.path.path();
    pending.push_back({
        connection_->asyncCall(Call(top.service, path, kAccessible, QStringLiteral("GetState")),
                               kCallTimeoutMs),
        connection_->asyncCall(Call(top.service, path, kAccessible, QStringLiteral("GetRole")),
                               kCallTimeoutMs),
        connection_->asyncCall(Call(top.service, path, kProperties, QStringLiteral("Get"),
                                    {kAccessible, QStringLiteral("Name")}),
                               kCallTimeoutMs),
        connection_->asyncCall(Call(top.service, path, kComponent, QStringLiteral("GetExtents"), {0U}),
                               kCallTimeoutMs),
    });
    Node node;
    node.service = top.service;
    node.path = path;
    windows.push_back(node);
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    PendingNode& p = pending[i];
    Node& node = windows[i];
    TakeAnswers(p, node);
  }
  return windows;
}

Window Bus::Read(const Node& top) {
  Window window;
  window.nodes.push_back(top);
  window.nodes.front().parent = -1;
  window.nodes.front().children.clear();
  // Level by level, every call of a level sent before the first answer is
  // awaited: a walk costs a round trip per level, not per object.
  std::vector<int> level{0};
  while (!level.empty()) {
    std::vector<QDBusPendingCall> children;
    for (const int index : level) {
      const Node& node = window.nodes[static_cast<std::size_t>(index)];
      children.push_back(connection_->asyncCall(
          Call(node.service, node.path, kAccessible, QStringLiteral("GetChildren")), kCallTimeoutMs));
    }
    std::vector<int> next;
    std::vector<PendingNode> pending;
    for (std::size_t i = 0; i < level.size(); ++i) {
      children[i].waitForFinished();
      if (children[i].isError()) continue;
      const auto found = qdbus_cast<QList<ObjectAddress>>(children[i].reply().arguments().value(0));
      for (const ObjectAddress& child : found) {
        Node node;
        node.service = child.service;
        node.path = child.path.path();
        node.parent = level[i];
        const QString& s = node.service;
        const QString& path = node.path;
        pending.push_back({
            connection_->asyncCall(Call(s, path, kAccessible, QStringLiteral("GetState")), kCallTimeoutMs),
            connection_->asyncCall(Call(s, path, kAccessible, QStringLiteral("GetRole")), kCallTimeoutMs),
            connection_->asyncCall(
                Call(s, path, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")}),
                kCallTimeoutMs),
            connection_->asyncCall(Call(s, path, kComponent, QStringLiteral("GetExtents"), {0U}),
                                   kCallTimeoutMs),
        });
        window.nodes.push_back(node);
        next.push_back(static_cast<int>(window.nodes.size()) - 1);
      }
    }
    std::vector<int> showing;
    for (std::size_t i = 0; i < next.size(); ++i) {
      PendingNode& p = pending[i];
      Node& node = window.nodes[static_cast<std::size_t>(next[i])];
      TakeAnswers(p, node);
      // What is not on the screen (a hidden page, a closed list) is left
      // out with all it holds.
      if (node.Has(kShowing)) showing.push_back(next[i]);
    }
    // Hidden objects stay in the list but hang nowhere in the tree.
    level.clear();
    for (const int index : showing) {
      Node& node = window.nodes[static_cast<std::size_t>(index)];
      window.nodes[static_cast<std::size_t>(node.parent)].children.push_back(index);
      level.push_back(index);
    }
  }
  return window;
}

QString Bus::Text(const Node& node) {
  const QDBusMessage reply =
      connection_->call(Call(node.service, node.path, QStringLiteral("org.a11y.atspi.Text"),
                             QStringLiteral("GetText"), {0, -1}),
                        QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return reply.arguments().value(0).toString();
}

bool Bus::ClickAt(QPoint point) {
  if (!Connected()) return false;
  const QDBusMessage reply =
      connection_->call(Call(kRegistry, kControllerPath, kController, QStringLiteral("GenerateMouseEvent"),
                             {point.x(), point.y(), QStringLiteral("b1c")}),
                        QDBus::Block, kCallTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool Bus::Keyboard(int code, const QString& text, unsigned type) {
  if (!Connected()) return false;
  const QDBusMessage reply =
      connection_->call(Call(kRegistry, kControllerPath, kController, QStringLiteral("GenerateKeyboardEvent"),
                             {code, text, type}),
                        QDBus::Block, kCallTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool Bus::PressKeySym(unsigned keysym, bool shift) {
  if (shift && !Keyboard(kShiftKeycode, {}, kKeyPress)) return false;
  const bool pressed = Keyboard(static_cast<int>(keysym), {}, kKeySym);
  if (shift) Keyboard(kShiftKeycode, {}, kKeyRelease);
  return pressed;
}

bool Bus::TypeText(const QString& text) { return text.isEmpty() || Keyboard(0, text, kKeyString); }

}  // namespace corvimo::scripted::atspi
