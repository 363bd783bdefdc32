/*
 * Translates Qt key events into the numeric codes handed to key handlers: a key code from the
 * physical key, a character code from the typed text, and a modifier mask. WithCharacter goes the
 * other way, rebuilding an event around a given character code.
 */
#include "forms/key_codes.h"

namespace corvimo::forms::detail {

std::int16_t VirtualKeyCode(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  // Letters give their capital's code whatever the case: Key_C gives 'A' + 2 = 67.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::int16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Keypad digits start at 96, the others at '0': keypad 7 gives 103, while the top-row 7 gives
    // 55.
    return static_cast<std::int16_t>((keypad ? 96 : '0') + (key - Qt::Key_0));
  }
  // F1 is 112 and each later function key one more, so F5 gives 116.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<std::int16_t>(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Clear:
      return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Print:
      return 44;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Asterisk:
      // These signs report a different code from the keypad than from the main keyboard; off the
      // keypad, Plus and Equal share 187.
      return keypad ? 106 : 56;
    case Qt::Key_Plus:
      return keypad ? 107 : 187;
    case Qt::Key_Minus:
      return keypad ? 109 : 189;
    case Qt::Key_Period:
      return keypad ? 110 : 190;
    case Qt::Key_Slash:
      return keypad ? 111 : 191;
    case Qt::Key_NumLock:
      return 144;
    case Qt::Key_ScrollLock:
      return 145;
    case Qt::Key_Semicolon:
      return 186;
    case Qt::Key_Equal:
      return 187;
    case Qt::Key_Comma:
      return 188;
    case Qt::Key_QuoteLeft:
      return 192;
    case Qt::Key_BracketLeft:
      return 219;
    case Qt::Key_Backslash:
      return 220;
    case Qt::Key_BracketRight:
      return 221;
    case Qt::Key_Apostrophe:
      return 222;
    // Any key not listed gives 0.
    default:
      return 0;
  }
}

std::int16_t CharacterCode(const QKeyEvent& event) {
  // Backspace, Enter and Escape get fixed codes whatever their text, while Delete and both Tab
  // keys give 0.
  switch (event.key()) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0;
    default:
      break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return 0;
  const char16_t ch = text.at(0).unicode();
  // A 0x7F character counts as none; otherwise the code is the first UTF-16 unit of the text.
  if (ch == 0x7F) return 0;
  return static_cast<std::int16_t>(ch);
}

// Shift is 1, Ctrl 2 and Alt 4, added together, so Shift with Ctrl gives 3.
std::int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  std::int16_t shift = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) shift |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) shift |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) shift |= 4;
  return shift;
}

QKeyEvent WithCharacter(const QKeyEvent& event, std::int16_t keyAscii) {
  const char16_t ch = static_cast<char16_t>(keyAscii);
  int key = event.key();
  // The key follows the new character: 8 and 13 become Backspace and Return, a lower-case letter
  // its letter key (98 gives Key_B), and other printable ASCII the key of its upper-case form.
  // Anything else keeps the old key.
  if (ch == 8) {
    key = Qt::Key_Backspace;
  } else if (ch == 13) {
    key = Qt::Key_Return;
  } else if (ch >= u'a' && ch <= u'z') {
    key = Qt::Key_A + (ch - u'a');
  } else if (ch >= 0x20 && ch < 0x7F) {
    key = QChar(ch).toUpper().unicode();
  }
  // Type, modifiers, auto-repeat and count come from the old event; only the key and the text
  // change.
  return QKeyEvent(event.type(), key, event.modifiers(), QString(QChar(ch)), event.isAutoRepeat(),
                   static_cast<quint16>(event.count()));
}

}  // namespace corvimo::forms::detail
