#pragma once

#include <QString>

#include <cstdint>

// The number rules of the wizard's entry boxes, apart from the window so that
// they can be read (and tested) on their own.
namespace corvimo::wizard {

// The number at the start of a text: an optional sign, digits and a period as
// the decimal point, up to the first other character; 0 when there is none.
// The Next rules read the count boxes this way, so "3.7" counts as 3.7 and
// "3x" as 3, whatever the locale.
double LeadingNumber(const QString& text);

// A number as the wizard shows it: fixed point with `decimals` places, the
// user's decimal separator, no thousands separator, "-" for negative values
// (a value that shows as zero shows no sign).
QString FormatDecimals(double value, std::int16_t decimals);

// A box's text formatted for showing: a text that reads as a number in the
// user's locale is shown with `decimals` places; any other text (a lone "-"
// or separator, an empty box) is returned as it is.
QString FormatText(const QString& text, std::int16_t decimals);

}  // namespace corvimo::wizard
