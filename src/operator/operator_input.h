#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// The mouse and keyboard of the operator in this process: events made as the
// window system makes them and handed to Qt's application object, which
// delivers them as it delivers a person's input (passed up to the parent
// when a widget ignores them, Tab and Backtab moving the focus, access keys
// and default buttons through Qt's shortcut handling, the focus moved by a
// click as the clicked widget's focus policy says, the buttons held down
// known to the application). A window below an application-modal one gets
// nothing, as on a screen. Shipped programs use it, so it needs no library
// of Qt's test module (one header-only helper of it marks mouse events as
// the window system's).
namespace corvimo::scripted::input {

// A left button pressed and released at `pos` (the widget's centre when
// null) of the widget.
void Click(QWidget* widget, QPoint pos = QPoint());

// A key pressed and released at the widget (the one with the focus, for a
// person's keyboard), with the text the key types: a letter in lower case
// (upper case with Shift), a digit or sign as itself, Return, Tab, Backspace,
// Escape and Delete their control characters, other keys none. The
// modifier keys go down before it and come up after it.
void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The text typed key by key: each character is the key that types it, with
// that character as the key's text (an upper-case letter too, without a
// Shift of its own, as an input method delivers it).
void KeyClicks(QWidget* widget, const QString& text);

}  // namespace corvimo::scripted::input
