#pragma once

namespace corvimo::forms {
class Control;
class Form;
class TextBox;
}  // namespace corvimo::forms

// Helpers that every window of the system shares: the desktop's font with
// sizes that stay readable in East-Asian locales, enabling an entry field
// together with its background, selecting a field's text, and centring a
// window on the screen.
namespace corvimo::platform {

// Gives the form and each of its controls the face of the desktop's GUI
// font, keeping each control's bold, italic and size. Sizes are raised to at
// least 9 points in a Chinese, Japanese or Korean user locale (1028, 1041,
// 1042, 2052) and to at least 8 points elsewhere. A control that refuses a
// font is left as it is.
void ApplyGuiFont(forms::Form& form);

// Enables or disables a control and gives it the background of an entry
// field (enabled) or of a button face (disabled); colours of the user's
// scheme. Nothing for an absent control.
void EnableControl(forms::Control* control, bool enabled);

// Selects all of the box's text, or puts the caret at its start with nothing
// selected.
void SelectText(forms::TextBox& box, bool selectAll);

// Moves the form to the middle of the screen, keeping its size (a form larger
// than the screen gets negative coordinates).
void CenterForm(forms::Form& form);

}  // namespace corvimo::platform
