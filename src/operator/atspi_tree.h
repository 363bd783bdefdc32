#pragma once

#include <QDBusConnection>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A program's windows as the accessibility bus (AT-SPI) shows them to a
// client in another process, and the input a person gives them, sent through
// the bus's device-event controller, which hands it to the X server as real
// key and mouse events. Spoken with QtDBus, from any one thread.
namespace corvimo::scripted::atspi {

// Roles and states of the AT-SPI protocol that the operator reads.
enum Role : unsigned {
  kAlert = 2,
  kCheckBox = 7,
  kComboBox = 11,
  kDialog = 16,
  kFiller = 20,
  kFrame = 23,
  kLabel = 29,
  kPageTab = 37,
  kPageTabList = 38,
  kPanel = 39,
  kPushButton = 43,
  kRadioButton = 44,
  kTableCell = 56,
  kText = 61,
  kWindow = 69,
  kEntry = 79,
};
enum State : unsigned {
  kActive = 1,
  kChecked = 4,
  kEnabled = 8,
  kFocused = 12,
  kSensitive = 24,
  kShowing = 25,
  kVisible = 30,
};

// One object on the screen, read at one moment.
struct Node {
  QString service;  // the program's name on the accessibility bus
  QString path;
  unsigned role = 0;
  QString name;
  quint64 states = 0;
  QRect extents;  // screen coordinates
  int parent = -1;
  std::vector<int> children;

  bool Has(State state) const { return (states >> state) & 1U; }
};

// The showing part of one window: node 0 is the window, the rest in the
// order of a walk down the tree.
struct Window {
  std::vector<Node> nodes;
  const Node& Top() const { return nodes.front(); }
  // The showing nodes of a role below `from`, in the tree's order.
  std::vector<const Node*> Find(unsigned role, int from = 0) const;
};

class Bus {
 public:
  Bus() = default;
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // Connects to the accessibility bus of this session (asked of the session
  // bus, or AT_SPI_BUS_ADDRESS); false with why when there is none.
  bool Connect(QString* error);
  bool Connected() const { return connection_.has_value() && connection_->isConnected(); }

  // The program of that name on the bus (its application name; with a
  // process id, the one of that process); false while there is none.
  bool FindProgram(const QString& name, qint64 pid = 0);
  // The program's top windows, role, name and states only.
  std::vector<Node> TopWindows();
  // One window's showing objects with their extents.
  Window Read(const Node& top);
  // A text object's text.
  QString Text(const Node& node);

  // Input through the X server, as a person gives it.
  bool ClickAt(QPoint point);
  // A key by its X keysym, pressed and released; with Shift held.
  bool PressKeySym(unsigned keysym, bool shift = false);
  // Characters typed key by key.
  bool TypeText(const QString& text);

 private:
  bool Keyboard(int code, const QString& text, unsigned type);
  std::optional<QDBusConnection> connection_;
  QString connectionName_;
  QString programService_;
  QString programPath_;
};

}  // namespace corvimo::scripted::atspi
