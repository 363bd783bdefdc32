#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The front end of the agent's own message box. Every message goes through
// ShowMessage, so that its buttons carry captions in the host's language and,
// on touch-screen and large-format hosts, are large enough for a finger.
//
// Options and results have the values of the classic Windows message box: the
// caller passes the sum of a button group, an icon and a default-button
// choice, for example mb::YesNo + mb::Question, and gets back the code of the
// button pressed.
namespace corvimo::text {

class FrmMessageBox;

namespace mb {
// Button groups (options & 15).
inline constexpr std::int16_t OkOnly = 0;
inline constexpr std::int16_t OkCancel = 1;
inline constexpr std::int16_t AbortRetryIgnore = 2;
inline constexpr std::int16_t YesNoCancel = 3;
inline constexpr std::int16_t YesNo = 4;
inline constexpr std::int16_t RetryCancel = 5;
// Icons (options & 240).
inline constexpr std::int16_t Critical = 16;
inline constexpr std::int16_t Question = 32;
inline constexpr std::int16_t Exclamation = 48;
inline constexpr std::int16_t Information = 64;
// Default button (options & 768); the first button without either.
inline constexpr std::int16_t DefaultButton2 = 256;
inline constexpr std::int16_t DefaultButton3 = 512;
}  // namespace mb

// Codes of the buttons, as ShowMessage returns them.
namespace mbresult {
inline constexpr std::int16_t Ok = 1;
inline constexpr std::int16_t Cancel = 2;
inline constexpr std::int16_t Abort = 3;
inline constexpr std::int16_t Retry = 4;
inline constexpr std::int16_t Ignore = 5;
inline constexpr std::int16_t Yes = 6;
inline constexpr std::int16_t No = 7;
}  // namespace mbresult

// Shows sText in a new message box, modally, and returns the code of the
// button the operator pressed. Options default to 0 (OK alone, no icon); the
// title defaults to the running program's name without its extension.
std::int16_t ShowMessage(const QString& sText, std::optional<std::int16_t> iOptions = std::nullopt,
                         const std::optional<QString>& sTitle = std::nullopt);

// Touch mode of every message box shown from now on: touch-sized buttons and a
// larger text. The agent switches it on for touch-screen and large-format
// hosts.
void SetMessageBoxTouch(bool bTouch);
bool MessageBoxTouch();

// The message box now open, the innermost one if a message was shown from
// within another; nullptr when none is open.
FrmMessageBox* CurrentMessageBox();

}  // namespace corvimo::text
