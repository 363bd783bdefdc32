/*
 * Small grid rules: which data rows feed the position or hold angles, which row mnemonics are
 * one-sided, and the text conversion of values in both directions.
 */
#include "report/grid_values.h"

#include "automation/variant.h"
#include "platform/text_utils.h"
#include "sys/locale.h"

#include <cmath>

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
  QString text = platform::FormatDecimals(value, decimals);
  // With 0 or fewer decimals the separator is appended, so the text always ends in it, as the
  // "##0." pattern does.
  if (decimals <= 0) text += sys::DecimalSeparator();
  return text;
}

double ParseGridNumber(const QString& text) {
  if (text.isEmpty()) return 0;
  double value = 0;
  // A parse that yields infinity or NaN is treated like bad text and gives 0, so such a value
  // never reaches the grid.
  if (!automation::ParseNumber(text, value) || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace corvimo::report
