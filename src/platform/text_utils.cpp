/*
 * Implements the text and number helpers: reading a variant as a flag, parsing a leading number,
 * fixed-point formatting with the user's decimal separator, and a replace that guards against an
 * empty pattern.
 */
#include "platform/text_utils.h"

#include "automation/error.h"
#include "sys/locale.h"

#include <algorithm>

namespace corvimo::platform {

bool ToBoolean(const automation::Variant& value) {
  if (value.IsNull()) return false;
  try {
    return value.ToBool();
  } catch (const automation::AutomationError&) {
    return false;
  }
}

double LeadingNumber(const QString& text) {
  qsizetype end = 0;
  if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
  bool digits = false;
  bool period = false;
  for (; end < text.size(); ++end) {
    const QChar ch = text[end];
    // Only ASCII digits are accepted; isDigit alone would also take other scripts' digits, which
    // here end the number.
    if (ch.isDigit() && ch.unicode() < 128) {
      digits = true;
    } else if (ch == u'.' && !period) {
      period = true;
    } else {
      break;
    }
  }
  // A sign or period without any digit gives 0. Example: "-3.5.2" stops at the second period and
  // parses -3.5.
  if (!digits) return 0;
  bool ok = false;
  const double value = text.left(end).toDouble(&ok);
  return ok ? value : 0;
}

QString FormatDecimals(double value, std::int16_t decimals) {
  const int places = decimals < 0 ? 0 : decimals;
  // QString::number always writes a period, which is replaced below by the user's separator.
  QString shown = QString::number(value, 'f', places);
  // A small negative value rounds to zero; "-0.0000" would only confuse.
  if (shown.startsWith(u'-') &&
      std::all_of(shown.cbegin() + 1, shown.cend(), [](QChar c) { return c == u'0' || c == u'.'; })) {
    // Example: -0.00004 with 4 places shows as -0.0000 and becomes 0.0000.
    shown.remove(0, 1);
  }
  return shown.replace(u'.', sys::DecimalSeparator());
}

QString DecimalsFormat(std::int16_t decimals) {
  if (decimals <= 0) return QStringLiteral("0");
  return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
  // QString::replace with an empty pattern would insert the replacement
  // between every two characters.
  if (find.isEmpty()) return text;
  QString result = text;
  result.replace(find, replacement, Qt::CaseSensitive);
  return result;
}

}  // namespace corvimo::platform
