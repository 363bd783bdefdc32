/*
 * Formats an entry box's text for display, returning the text untouched when it isn't a finite
 * number.
 */
#include "wizard/entry_rules.h"

#include "automation/variant.h"
#include "platform/text_utils.h"

#include <cmath>

namespace corvimo::wizard {

QString FormatText(const QString& text, std::int16_t decimals) {
  double value = 0;
  if (!automation::ParseNumber(text, value) || !std::isfinite(value)) return text;
  return platform::FormatDecimals(value, decimals);
}

}  // namespace corvimo::wizard
