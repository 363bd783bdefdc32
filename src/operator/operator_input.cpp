#include "operator/operator_input.h"

#include <QtTest/qtestspontaneevent.h>  // header only: marks an event as the window system's

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <iterator>

namespace corvimo::scripted::input {
namespace {

// What a window with an application-modal window above it never gets: the
// window system keeps a person's clicks and keys from it.
bool BlockedByModalWindow(const QWidget* widget) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return false;
  for (const QWidget* window = widget->window(); window != nullptr;
       window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
    if (window == modal) return false;
  }
  return true;
}

// A button event as the window system's: Qt then keeps which buttons are
// down (QGuiApplication::mouseButtons(), which a press handler that waits
// asks) and moves the focus by the clicked widget's focus policy.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  const QPointF local(pos);
  QMouseEvent event(type, local, QPointF(widget->mapTo(widget->window(), pos)),
                    QPointF(widget->mapToGlobal(pos)), Qt::LeftButton, buttons,
                    QApplication::keyboardModifiers());
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(widget, &event);
}

// The text a key types on a keyboard without Shift.
QString KeyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("\r");
    case Qt::Key_Tab:
      return QStringLiteral("\t");
    case Qt::Key_Backspace:
      return QStringLiteral("\b");
    case Qt::Key_Escape:
      return QStringLiteral("\x1b");
    case Qt::Key_Delete:
      return QStringLiteral("\x7f");
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const QChar letter(static_cast<char16_t>(key));
    return modifiers.testFlag(Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
  }
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return QString(QChar(static_cast<char16_t>(key)));
  return {};
}

// The key that types a character: a letter's key is its upper case, a
// control character's the key of that name.
Qt::Key KeyOf(QChar character) {
  switch (character.unicode()) {
    case u'\r':
    case u'\n':
      return Qt::Key_Return;
    case u'\t':
      return Qt::Key_Tab;
    case u'\b':
      return Qt::Key_Backspace;
    case 0x1b:
      return Qt::Key_Escape;
    case 0x7f:
      return Qt::Key_Delete;
    default:
      return static_cast<Qt::Key>(character.toUpper().unicode());
  }
}

// Sends one key event. A press that is no event of the window system is
// offered to Qt's shortcut handling first by Qt itself (access keys,
// shortcuts), as a key from the window system is.
bool SendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text) {
  QPointer<QWidget> alive(widget);
  QKeyEvent event(type, key, modifiers, text);
  QApplication::sendEvent(widget, &event);
  return !alive.isNull();
}

// The modifier keys that go down before a key and come up after it, in
// that order.
struct ModifierKey {
  Qt::KeyboardModifier modifier;
  Qt::Key key;
};
constexpr ModifierKey kModifierKeys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                                         {Qt::ControlModifier, Qt::Key_Control},
                                         {Qt::AltModifier, Qt::Key_Alt},
                                         {Qt::MetaModifier, Qt::Key_Meta}};

void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (widget == nullptr || BlockedByModalWindow(widget)) return;
  QPointer<QWidget> target(widget);
  Qt::KeyboardModifiers down;
  for (const ModifierKey& m : kModifierKeys) {
    if (!modifiers.testFlag(m.modifier)) continue;
    if (!SendKey(target, QEvent::KeyPress, m.key, down, QString())) return;
    down |= m.modifier;
  }
  if (!SendKey(target, QEvent::KeyPress, key, modifiers, text)) return;
  // The key's handlers may have closed its window: nothing is left to let go.
  if (!SendKey(target, QEvent::KeyRelease, key, modifiers, text)) return;
  for (auto m = std::rbegin(kModifierKeys); m != std::rend(kModifierKeys); ++m) {
    if (!down.testFlag(m->modifier)) continue;
    down &= ~Qt::KeyboardModifiers(m->modifier);
    if (!SendKey(target, QEvent::KeyRelease, m->key, down, QString())) return;
  }
}

}  // namespace

void Click(QWidget* widget, QPoint pos) {
  if (widget == nullptr || BlockedByModalWindow(widget)) return;
  if (pos.isNull()) pos = widget->rect().center();
  QPointer<QWidget> target(widget);
  SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
  // The press may have closed the window (a button that acts on press).
  if (target.isNull()) return;
  SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  Press(widget, key, modifiers, KeyText(key, modifiers));
}

void KeyClicks(QWidget* widget, const QString& text) {
  QPointer<QWidget> target(widget);
  for (const QChar character : text) {
    if (target.isNull()) return;
    Press(target, KeyOf(character), Qt::NoModifier, QString(character));
  }
}

}  // namespace corvimo::scripted::input
