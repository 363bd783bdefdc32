#pragma once

#include <QString>

#include "automation/variant.h"

// Automation values as one line of text, for the host's call log and its
// messages. The form does not depend on the user's locale, so a log compares
// the same on every machine: strings in double quotes, Booleans True/False,
// numbers with "." as the decimal point, arrays as (a, b, c).
namespace corvimo::host {

QString VariantText(const automation::Variant& value);

}  // namespace corvimo::host
