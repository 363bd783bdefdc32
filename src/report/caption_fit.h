#pragma once

#include <QString>

namespace corvimo::forms {
class CheckBox;
class TextBox;
}  // namespace corvimo::forms

// Keeping the report window's captions whole where the toolkit's general
// rule (platform/text_fit.h) measures the whole control: a check box's
// caption has the room beside its box, and a title box wraps its words but
// can't break one. Each gives the control the largest font size, from
// `largest` down to the platform's minimum, at which the caption fits; at the
// minimum it stays there. Returns whether the caption fits.
namespace corvimo::report {

bool FitCheckBoxCaption(forms::CheckBox& box, double largest);
bool FitTitleText(forms::TextBox& box, const QString& text, double largest);

}  // namespace corvimo::report
