/*
 * Unit tests of the RptResults layout model: its 20 rows and 7 columns, row order kept as a
 * permutation, lookups by mnemonic and name, selection, out-of-range errors, and column names in
 * tolerance mode 1. SetUp loads the string resources in language 1033 so that column names can be
 * compared with resource strings. TearDown resets them so that no test sees another's resource
 * state. Order and ExpectPermutation read the row order back in each direction so a test can check
 * a move leaves the table whole.
 */
#include "report/rpt_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "automation/error.h"
#include "text/string_res.h"

namespace corvimo::report {
namespace {

class RptResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::InitStringRes();
    text::SetResLanguage(1033);
  }
  void TearDown() override { text::ResetStringResForTesting(); }

  // The row indices in report order.
  static std::vector<int> Order(const RptResults& layout) {
    std::vector<int> rows;
    for (int o = 0; o < RptResults::kRowCount; ++o) rows.push_back(layout.RowOrderToIndex(o));
    return rows;
  }
  // Twenty distinct orders running from 0 to 19 mean each position is held by exactly one row.
  static void ExpectPermutation(const RptResults& layout) {
    std::set<int> orders;
    for (int i = 0; i < RptResults::kRowCount; ++i) orders.insert(layout.GetRowOrder(i));
    EXPECT_EQ(orders.size(), 20u);
    EXPECT_EQ(*orders.begin(), 0);
    EXPECT_EQ(*orders.rbegin(), 19);
  }
};

TEST_F(RptResultsTest, NewModelHasIdentityOrderAndNothingSelected) {
  RptResults layout;
  EXPECT_EQ(layout.RowCount(), 20);
  EXPECT_EQ(layout.ColCount(), 7);
  EXPECT_EQ(layout.RowsSelected(), 0);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(layout.RowOrderToIndex(k), k);
  // One past the last position gives -1 instead of raising.
  EXPECT_EQ(layout.RowOrderToIndex(20), -1);
  for (int c = 0; c < 7; ++c) EXPECT_FALSE(layout.GetColSelected(c));
}

TEST_F(RptResultsTest, RowsReadTheirDataRowsAndAreFoundByMnemonic) {
  RptResults layout;
  struct Case {
    const char* mnemonic;
    int index;
    int dataRow;
  };
  // Index and data row drift apart: DI is index 6 but data row 5. A primed row shares its unprimed
  // row's data row, so A and A' both read data row 1.
  const Case cases[] = {{"R", 0, 0},  {"A", 1, 1},   {"A'", 2, 1},  {"X", 3, 2},    {"DI", 6, 5},
                        {"AN", 8, 7}, {"AN'", 9, 7}, {"PS", 11, 9}, {"FM", 15, 13}, {"MR", 19, 17}};
  for (const Case& c : cases) {
    EXPECT_EQ(layout.RowMnemonicToIndex(c.mnemonic), c.index) << c.mnemonic;
    EXPECT_EQ(layout.GetRowMnemonic(c.index), c.mnemonic);
    EXPECT_EQ(layout.GetDAIndex(c.index), c.dataRow) << c.mnemonic;
  }
  // The report writes "TP" for "PS", but the model only knows "PS"; case
  // matters.
  EXPECT_EQ(layout.RowMnemonicToIndex("TP"), -1);
  EXPECT_EQ(layout.RowMnemonicToIndex("x"), -1);
  EXPECT_EQ(layout.RowMnemonicToIndex(""), -1);
  // GetDAIndex answers -1 outside the table, unlike the getters that raise.
  EXPECT_EQ(layout.GetDAIndex(20), -1);
  EXPECT_EQ(layout.GetDAIndex(-1), -1);
  const char* columns[] = {"A", "N", "P", "M", "D", "O", "B"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(layout.ColMnemonicToIndex(columns[c]), c);
  EXPECT_EQ(layout.ColMnemonicToIndex("n"), -1);
}

TEST_F(RptResultsTest, MovingARowClosesUpOrMakesRoom) {
  RptResults layout;
  // Moving row 5 to position 0 pushes rows 0..4 back by one each (row 0 goes to 1, row 4 to 5).
  // Rows 6..19 keep their positions.
  layout.SetRowOrder(5, 0);
  EXPECT_EQ(layout.GetRowOrder(5), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layout.GetRowOrder(i), i + 1) << i;
  for (int i = 6; i < 20; ++i) EXPECT_EQ(layout.GetRowOrder(i), i) << i;
  ExpectPermutation(layout);

  // Putting row 5 back at position 5 restores the identity order, so a move can be undone.
  layout.SetRowOrder(5, 5);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(layout.RowOrderToIndex(k), k);

  // Forward: the rows between close up behind it.
  layout.SetRowOrder(2, 17);
  EXPECT_EQ(layout.GetRowOrder(2), 17);
  EXPECT_EQ(layout.GetRowOrder(3), 2);
  EXPECT_EQ(layout.GetRowOrder(17), 16);
  EXPECT_EQ(layout.GetRowOrder(18), 18);
  ExpectPermutation(layout);
}

TEST_F(RptResultsTest, AnOrderOutsideTheTableRaisesAndMovesNothing) {
  RptResults layout;
  layout.SetRowOrder(3, 0);
  const std::vector<int> before = Order(layout);
  // Positions past the end, negative, and far out of range must all raise without moving anything.
  for (int order : {20, -1, 100}) {
    try {
      layout.SetRowOrder(4, order);
      ADD_FAILURE() << "no error for order " << order;
    } catch (const automation::AutomationError& e) {
      EXPECT_EQ(e.Number(), automation::errc::SubscriptOutOfRange);
    }
    EXPECT_EQ(Order(layout), before) << "order " << order;
  }
}

TEST_F(RptResultsTest, SelectionIgnoresBadRowsAndNeverMarksTheBlankColumn) {
  RptResults layout;
  // Bad row indices are silently ignored when selecting, although the getters tested below raise.
  layout.SetRowSelected(25, true);
  layout.SetRowSelected(-1, true);
  EXPECT_FALSE(layout.GetRowSelected(25));
  EXPECT_EQ(layout.RowsSelected(), 0);
  layout.SetRowSelected(3, true);
  layout.SetRowSelected(6, true);
  // Selecting the same row twice still counts once.
  layout.SetRowSelected(6, true);
  EXPECT_EQ(layout.RowsSelected(), 2);

  // Column 6 is the column with mnemonic B, and selecting it has no effect.
  layout.SetColSelected(6, true);
  EXPECT_FALSE(layout.GetColSelected(6));
  layout.SetColSelected(1, true);
  EXPECT_TRUE(layout.GetColSelected(1));
}

TEST_F(RptResultsTest, IndexGettersRaiseOutsideTheirTable) {
  RptResults layout;
  const std::vector<std::function<void()>> calls = {
      [&] { layout.GetRowOrder(25); },         [&] { layout.GetRowMnemonic(20); },
      [&] { layout.GetColName(7); },           [&] { layout.GetColMnemonic(-1); },
      [&] { layout.SetColSelected(7, true); }, [&] { layout.GetColSelected(-1); },
      [&] { layout.SetRowOrder(20, 0); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << " raised nothing";
    } catch (const automation::AutomationError& e) {
      EXPECT_EQ(e.Number(), automation::errc::SubscriptOutOfRange) << "call " << i;
    }
  }
}

TEST_F(RptResultsTest, LimitToleranceNamesReplaceThePlusAndMinusNames) {
  RptResults layout;
  const QString plus = text::GetResString(121052);
  const QString upper = text::GetResString(121063);
  const QString lower = text::GetResString(121064);
  EXPECT_EQ(layout.GetColName(2), plus);
  EXPECT_EQ(layout.ColNameToIndex(plus), 2);
  EXPECT_EQ(layout.ColNameToIndex(upper), -1);

  // Tolerance mode 1 renames columns 2 and 3, from plus and minus to the upper and lower limit
  // names. Column 1 keeps its name, and the old name for column 2 is then no longer found.
  layout.SetTolMode(1);
  EXPECT_EQ(layout.GetColName(2), upper);
  EXPECT_EQ(layout.GetColName(3), lower);
  EXPECT_EQ(layout.GetColName(1), text::GetResString(121051));
  EXPECT_EQ(layout.ColNameToIndex(plus), -1);
  EXPECT_EQ(layout.ColNameToIndex(upper), 2);
  EXPECT_EQ(layout.ColNameToIndex(lower), 3);

  // The shipped names must tell every column apart, and from the text of an
  // empty title position, or a title could not be found again.
  std::set<QString> names = {text::GetResString(121012)};
  // A fresh model is used so that these are the mode 0 names.
  for (int c = 0; c < 7; ++c) names.insert(RptResults().GetColName(c));
  names.insert(upper);
  names.insert(lower);
  EXPECT_EQ(names.size(), 10u);
}

}  // namespace
}  // namespace corvimo::report
