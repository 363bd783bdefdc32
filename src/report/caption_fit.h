#pragma once

#include <QString>

namespace corvimo::forms {
class TextBox;
}  // namespace corvimo::forms

// Keeping a column title of the report window whole: a title box wraps its
// words but can't break one, which the toolkit's caption rule
// (platform/text_fit.h) does not know. Gives the box the largest font size,
// from `largest` down to the platform's minimum, at which the text fits; at
// the minimum it stays there. Returns whether the text fits.
namespace corvimo::report {

bool FitTitleText(forms::TextBox& box, const QString& text, double largest);

}  // namespace corvimo::report
