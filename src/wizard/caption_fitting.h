#pragma once

namespace corvimo::forms {
class Control;
class TextBox;
}  // namespace corvimo::forms

// Keeping the wizard's captions whole. The pages have fixed places and sizes,
// and a translation or a large-format font can need more room than a control
// has: the caption is then shown in a smaller font, never below the smallest
// size the windows use; a word-wrapping label may take more lines, and an
// option button or check box as many lines as its height holds.
namespace corvimo::wizard {

// Gives a label, option button, check box, frame or command button the
// largest font size from `largest` down to platform::MinimumFontSize() at
// which its caption fits; returns whether it fits then. Other controls are
// left alone (and fit).
bool FitCaption(forms::Control& control, double largest);

// Gives an entry box the largest font size from `largest` down to
// platform::MinimumFontSize() whose lines fit its height: the boxes of a
// page are as high as designed, and a large-format font would cut their
// digits.
void FitTextBox(forms::TextBox& box, double largest);

}  // namespace corvimo::wizard
