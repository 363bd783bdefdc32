#include "wizard/entry_rules.h"

#include "automation/variant.h"
#include "sys/locale.h"

#include <algorithm>
#include <cmath>

namespace corvimo::wizard {

double LeadingNumber(const QString& text) {
  qsizetype end = 0;
  if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
  bool digits = false;
  bool period = false;
  for (; end < text.size(); ++end) {
    const QChar ch = text[end];
    if (ch.isDigit() && ch.unicode() < 128) {
      digits = true;
    } else if (ch == u'.' && !period) {
      period = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  bool ok = false;
  const double value = text.left(end).toDouble(&ok);
  return ok ? value : 0;
}

QString FormatDecimals(double value, std::int16_t decimals) {
  const int places = decimals < 0 ? 0 : decimals;
  QString shown = QString::number(value, 'f', places);
  // A small negative value rounds to zero; "-0.0000" would only confuse.
  if (shown.startsWith(u'-') &&
      std::all_of(shown.cbegin() + 1, shown.cend(), [](QChar c) { return c == u'0' || c == u'.'; })) {
    shown.remove(0, 1);
  }
  return shown.replace(u'.', sys::DecimalSeparator());
}

QString FormatText(const QString& text, std::int16_t decimals) {
  double value = 0;
  if (!automation::ParseNumber(text, value) || !std::isfinite(value)) return text;
  return FormatDecimals(value, decimals);
}

}  // namespace corvimo::wizard
