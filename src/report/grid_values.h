#pragma once

#include <QString>
#include <cstdint>

// How the result grid shows and reads the feature's values.
namespace corvimo::report {

// The host's value table: 18 data rows by 6 value columns.
inline constexpr int kDataRows = 18;
inline constexpr int kValueColumns = 6;

// Value columns of the table.
enum ValueColumn : int {
  kActualColumn = 0,
  kNominalColumn = 1,
  kPlusColumn = 2,   // upper limit under limit tolerancing
  kMinusColumn = 3,  // lower limit under limit tolerancing
  kDeviationColumn = 4,
  kOutOfTolColumn = 5,
};

// The data rows the position depends on (X, Y, Z and the diameter), and the
// position row itself, which the host recomputes after any of them.
inline constexpr int kPositionDataRow = 9;
bool AffectsPosition(int dataRow);

// Data rows 1 and 7 hold angles and show the angular number of decimals.
bool IsAngularDataRow(int dataRow);

// Rows that carry only a plus tolerance: no measured value, nominal or minus
// tolerance is shown for them.
bool IsOneSidedRow(const QString& mnemonic);

// A value with exactly `decimals` decimals, at least one integer digit, the
// user's decimal separator and no thousands separator ("##0.0000"); with no
// decimals the text ends in the separator. A value that rounds to zero shows
// without a sign.
QString FormatGridValue(double value, std::int16_t decimals);

// A value box's text as a number in the user's locale; 0 for empty text or
// text that is not a number.
double ParseGridNumber(const QString& text);

}  // namespace corvimo::report
