#pragma once

namespace corvimo::forms {
class Control;
}

// Keeping the wizard's captions whole. The pages have fixed places and sizes,
// and a translation or a large-format font can need more room than a control
// has: the caption is then shown in a smaller font, never below the smallest
// size the windows use, and a word-wrapping label may take more lines.
namespace corvimo::wizard {

// Gives a label, option button, check box, frame or command button the
// largest font size from `largest` down to platform::MinimumFontSize() at
// which its caption fits; returns whether it fits then. Other controls are
// left alone (and fit).
bool FitCaption(forms::Control& control, double largest);

}  // namespace corvimo::wizard
