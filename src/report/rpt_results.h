#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The layout model of an inspection report: which result rows of the
// measured feature are reported and in which order, which value columns are
// offered, what each row and column is called in the report format, and which
// row of the host's value table s(row, column) each report row reads.
//
// Twenty report rows and seven report columns, named by mnemonics ("X", "DI",
// "PS"; "A", "N", "P", ...), the vocabulary of the report format. Rows "A"
// and "A'" both read data row 1, "AN" and "AN'" data row 7. The order of the
// rows is a permutation of 0 to 19; a selected row may stand behind
// unselected ones, so readers walk the orders and skip the unselected rows.
//
// Column 6 ("B") is a blank column: it may stand in several title positions
// at once, so it is never marked selected.
namespace corvimo::report {

class RptResults {
 public:
  static constexpr std::int16_t kRowCount = 20;
  static constexpr std::int16_t kColCount = 7;
  static constexpr std::int16_t kBlankColumn = 6;

  // Fetches the column names in the current language.
  RptResults();

  // Nonzero: the feature uses limit tolerancing, and columns 2 and 3 are
  // called by their limit names.
  void SetTolMode(std::int16_t iNewMode) { tolMode_ = iNewMode; }
  std::int16_t RowCount() const { return kRowCount; }
  std::int16_t ColCount() const { return kColCount; }

  // The getters by index raise 9 for an index outside their table, except
  // GetDAIndex, which answers -1.
  QString GetColName(int iIndex) const;
  QString GetRowMnemonic(int iIndex) const;
  QString GetColMnemonic(int iIndex) const;
  std::int16_t GetDAIndex(int iIndex) const;

  // An index that is not a row is ignored (reads False).
  void SetRowSelected(int iIndex, bool bVal);
  bool GetRowSelected(int iIndex) const;
  // Raise 9 outside 0 to 6; the blank column 6 is never marked.
  void SetColSelected(int iIndex, bool bVal);
  bool GetColSelected(int iIndex) const;

  // Moves a row to another place of the order; the rows in between close up
  // or make room, so the orders stay a permutation. An index or an order
  // outside 0 to 19 raises 9 and changes nothing.
  void SetRowOrder(int iIndex, int iNewOrder);
  std::int16_t GetRowOrder(int iIndex) const;

  std::int16_t RowsSelected() const;

  // Lookups; -1 when nothing matches. Texts compare exactly.
  std::int16_t RowOrderToIndex(int iOrder) const;
  // Finds a column by the name GetColName gives it now (under limit
  // tolerancing, columns 2 and 3 by their limit names only).
  std::int16_t ColNameToIndex(const QString& sName) const;
  std::int16_t RowMnemonicToIndex(const QString& sMnemonic) const;
  std::int16_t ColMnemonicToIndex(const QString& sMnemonic) const;

 private:
  struct RptRow {
    const char* mnemonic;
    bool selected;
    std::int16_t daIndex;
    std::int16_t order;
  };
  struct RptCol {
    const char* mnemonic;
    bool selected;
    QString name;
  };

  static void CheckRow(int iIndex);
  static void CheckCol(int iIndex);

  std::array<RptRow, kRowCount> rows_;
  std::array<RptCol, kColCount> cols_;
  std::int16_t tolMode_ = 0;
};

}  // namespace corvimo::report
