#pragma once

#include <QKeyEvent>

#include <cstdint>

// Qt key events in the codes the windows' key events use.
namespace corvimo::forms::detail {

// The key code of KeyDown and KeyUp; 0 for keys without one.
std::int16_t VirtualKeyCode(const QKeyEvent& event);
// The character code of KeyPress; 0 for keys that type no character.
std::int16_t CharacterCode(const QKeyEvent& event);
// Shift, Ctrl and Alt as the bits of the shift argument.
std::int16_t ShiftState(Qt::KeyboardModifiers modifiers);
// The key event that types another character.
QKeyEvent WithCharacter(const QKeyEvent& event, std::int16_t keyAscii);

}  // namespace corvimo::forms::detail
