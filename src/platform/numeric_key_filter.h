#pragma once

#include <cstdint>

namespace corvimo::forms {
class TextBox;
}

namespace corvimo::platform {

// Filters a character typed into a numeric entry box (call it from the box's
// KeyPress). Digits and backspace pass. "-" passes only when negatives are
// allowed, the caret or selection starts the text, and the text has no "-"
// outside the selection. The user's decimal separator passes only when
// decimals are allowed and the text has no separator outside the selection.
// Any other key is refused: the code becomes 0 and the beep sounds.
void NumericKeyFilter(std::int16_t& keyAscii, const forms::TextBox& box, bool negatives, bool decimals);

}  // namespace corvimo::platform
