#include "platform/text_utils.h"

#include "automation/error.h"

namespace corvimo::platform {

bool ToBoolean(const automation::Variant& value) {
  if (value.IsNull()) return false;
  try {
    return value.ToBool();
  } catch (const automation::AutomationError&) {
    return false;
  }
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
