/*
 * Holds the report layout as two fixed tables: rows with a mnemonic, a selection flag, the data
 * row they read and a place in the order, and columns with a mnemonic, a selection flag and a name
 * fetched from string resources. The index getters and the order calls check their index through
 * CheckRow and CheckCol, which raise SubscriptOutOfRange, while the row selection calls quietly
 * ignore a bad index. SetRowOrder shifts the rows lying between the old and the new place, so the
 * orders stay a permutation. Column names depend on the tolerancing mode, which the caller sets.
 */
#include "report/rpt_results.h"

#include "automation/error.h"
#include "text/string_res.h"

namespace corvimo::report {
namespace {

// Source name given with every SubscriptOutOfRange raised here.
constexpr char kSource[] = "RptResults";

// Names of the columns; under limit tolerancing columns 2 and 3 take the
// limit names instead.
constexpr std::int32_t kColNameStrings[RptResults::kColCount] = {121050, 121051, 121052, 121053,
                                                                 121054, 121055, 121056};
constexpr std::int32_t kUpperLimitName = 121063;
constexpr std::int32_t kLowerLimitName = 121064;

}  // namespace

// Every row starts unselected with its data row index; the order 0 written here is replaced just
// below.
RptResults::RptResults()
    : rows_{{{"R", false, 0, 0},   {"A", false, 1, 0},   {"A'", false, 1, 0},  {"X", false, 2, 0},
             {"Y", false, 3, 0},   {"Z", false, 4, 0},   {"DI", false, 5, 0},  {"RD", false, 6, 0},
             {"AN", false, 7, 0},  {"AN'", false, 7, 0}, {"DS", false, 8, 0},  {"PS", false, 9, 0},
             {"PE", false, 10, 0}, {"PA", false, 11, 0}, {"RO", false, 12, 0}, {"FM", false, 13, 0},
             {"I", false, 14, 0},  {"J", false, 15, 0},  {"K", false, 16, 0},  {"MR", false, 17, 0}}},
      cols_{{{"A", false, {}},
             {"N", false, {}},
             {"P", false, {}},
             {"M", false, {}},
             {"D", false, {}},
             {"O", false, {}},
             {"B", false, {}}}} {
  // The first order is the table order, row i at order i.
  for (std::int16_t i = 0; i < kRowCount; ++i) rows_[i].order = i;
  // Names are fetched once, at construction.
  for (int i = 0; i < kColCount; ++i) cols_[i].name = text::GetResString(kColNameStrings[i]);
}

void RptResults::CheckRow(int iIndex) {
  if (iIndex < 0 || iIndex >= kRowCount) automation::Raise(automation::errc::SubscriptOutOfRange, kSource);
}

void RptResults::CheckCol(int iIndex) {
  if (iIndex < 0 || iIndex >= kColCount) automation::Raise(automation::errc::SubscriptOutOfRange, kSource);
}

QString RptResults::GetColName(int iIndex) const {
  CheckCol(iIndex);
  // Under limit tolerancing, columns 2 and 3 fetch their limit names on each call instead of
  // returning the stored name.
  if (tolMode_ != 0 && iIndex == 2) return text::GetResString(kUpperLimitName);
  if (tolMode_ != 0 && iIndex == 3) return text::GetResString(kLowerLimitName);
  return cols_[iIndex].name;
}

QString RptResults::GetRowMnemonic(int iIndex) const {
  CheckRow(iIndex);
  return QString::fromLatin1(rows_[iIndex].mnemonic);
}

QString RptResults::GetColMnemonic(int iIndex) const {
  CheckCol(iIndex);
  return QString::fromLatin1(cols_[iIndex].mnemonic);
}

std::int16_t RptResults::GetDAIndex(int iIndex) const {
  // Answers -1 rather than raising, so a caller can probe any index.
  if (iIndex < 0 || iIndex >= kRowCount) return -1;
  return rows_[iIndex].daIndex;
}

void RptResults::SetRowSelected(int iIndex, bool bVal) {
  if (iIndex < 0 || iIndex >= kRowCount) return;
  rows_[iIndex].selected = bVal;
}

bool RptResults::GetRowSelected(int iIndex) const {
  if (iIndex < 0 || iIndex >= kRowCount) return false;
  return rows_[iIndex].selected;
}

void RptResults::SetColSelected(int iIndex, bool bVal) {
  CheckCol(iIndex);
  // The index is checked first; for the blank column the call then does nothing, so its flag stays
  // false.
  if (iIndex == kBlankColumn) return;
  cols_[iIndex].selected = bVal;
}

bool RptResults::GetColSelected(int iIndex) const {
  CheckCol(iIndex);
  return cols_[iIndex].selected;
}

void RptResults::SetRowOrder(int iIndex, int iNewOrder) {
  CheckRow(iIndex);
  // Checked before anything moves: an order outside the table would leave
  // the rows between half shifted, and two rows sharing an order.
  CheckRow(iNewOrder);
  const int current = rows_[iIndex].order;
  // Example: moving a row from order 2 to 5 makes the rows at 3, 4 and 5 take 2, 3 and 4. The
  // moving row keeps its old order until the end, and the loop never looks that order up, so each
  // lookup finds the one row still holding o.
  if (current < iNewOrder) {
    for (int o = current + 1; o <= iNewOrder; ++o)
      rows_[RowOrderToIndex(o)].order = static_cast<std::int16_t>(o - 1);
  } else if (iNewOrder < current) {
    // Example: moving from 5 to 2 makes the rows at 4, 3 and 2 take 5, 4 and 3.
    for (int o = current - 1; o >= iNewOrder; --o)
      rows_[RowOrderToIndex(o)].order = static_cast<std::int16_t>(o + 1);
  }
  rows_[iIndex].order = static_cast<std::int16_t>(iNewOrder);
}

std::int16_t RptResults::GetRowOrder(int iIndex) const {
  CheckRow(iIndex);
  return rows_[iIndex].order;
}

std::int16_t RptResults::RowsSelected() const {
  std::int16_t count = 0;
  // Counts the selected rows in any order; the result is between 0 and 20.
  for (const RptRow& row : rows_) count += row.selected ? 1 : 0;
  return count;
}

std::int16_t RptResults::RowOrderToIndex(int iOrder) const {
  for (std::int16_t i = 0; i < kRowCount; ++i) {
    // A linear search; it gives -1 only for an order outside 0 to 19, because the orders are a
    // permutation.
    if (rows_[i].order == iOrder) return i;
  }
  return -1;
}

std::int16_t RptResults::ColNameToIndex(const QString& sName) const {
  for (std::int16_t i = 0; i < kColCount; ++i) {
    // Compares against GetColName, so under limit tolerancing the stored names of columns 2 and 3
    // no longer match.
    if (GetColName(i) == sName) return i;
  }
  return -1;
}

std::int16_t RptResults::RowMnemonicToIndex(const QString& sMnemonic) const {
  for (std::int16_t i = 0; i < kRowCount; ++i) {
    // A whole-string, case-sensitive compare: "A" finds row 1 and never row 2, "A'".
    if (sMnemonic == QLatin1String(rows_[i].mnemonic)) return i;
  }
  return -1;
}

std::int16_t RptResults::ColMnemonicToIndex(const QString& sMnemonic) const {
  for (std::int16_t i = 0; i < kColCount; ++i) {
    if (sMnemonic == QLatin1String(cols_[i].mnemonic)) return i;
  }
  return -1;
}

}  // namespace corvimo::report
