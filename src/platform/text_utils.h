#pragma once

#include "automation/variant.h"

#include <QString>

#include <cstdint>

// Small text and number helpers shared by the agent, its windows and the
// settings code. None of them raises.
namespace corvimo::platform {

// A value from the host read as a flag: numbers are true when not zero, the
// texts "True" and "False" count in any letter case, a number text by its
// number. Null, Empty and anything that cannot be read as a flag (another
// text, an object, an array) are false.
bool ToBoolean(const automation::Variant& value);

// The number at the start of a text: an optional sign, digits and a period
// as the decimal point, up to the first other character; 0 when there is
// none. "2.5" gives 2.5, "3x" 3, "v2" and "" 0, whatever the locale; a blank
// before the number is another character (trim the text to skip it).
double LeadingNumber(const QString& text);

// A number as the windows show it: fixed point with `decimals` places (a
// negative count is taken as 0), the user's decimal separator, no thousands
// separator, "-" for negative values (a value that shows as zero shows no
// sign).
QString FormatDecimals(double value, std::int16_t decimals);

// The display format of a number with `decimals` places: "0" for none, else
// "0." and that many "0" (4 gives "0.0000"). A negative count is taken as 0.
QString DecimalsFormat(std::int16_t decimals);

// `text` with every occurrence of `find` replaced, scanned from left to right
// without overlap; an inserted replacement is not scanned again. Letters
// compare exactly. An empty `find` finds nothing and returns `text` as it is.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

}  // namespace corvimo::platform
