#include "report/grid_values.h"

#include <algorithm>
#include <cmath>

#include "automation/variant.h"
#include "sys/locale.h"

namespace corvimo::report {

bool AffectsPosition(int dataRow) { return dataRow >= 2 && dataRow <= 5; }

bool IsAngularDataRow(int dataRow) { return dataRow == 1 || dataRow == 7; }

bool IsOneSidedRow(const QString& mnemonic) {
  static const QString kRows[] = {QStringLiteral("PS"), QStringLiteral("FM"), QStringLiteral("PA"),
                                  QStringLiteral("PE"), QStringLiteral("RO")};
  for (const QString& row : kRows) {
    if (mnemonic == row) return true;
  }
  return false;
}

QString FormatGridValue(double value, std::int16_t decimals) {
  const int n = decimals < 0 ? 0 : decimals;
  QString text = QString::number(value, 'f', n);
  // A tiny negative value rounds to "-0.0000"; it is shown as zero.
  if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('.');
      })) {
    text.remove(0, 1);
  }
  text.replace(QLatin1Char('.'), sys::DecimalSeparator());
  if (n == 0) text += sys::DecimalSeparator();
  return text;
}

double ParseGridNumber(const QString& text) {
  if (text.isEmpty()) return 0;
  double value = 0;
  if (!automation::ParseNumber(text, value) || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace corvimo::report
