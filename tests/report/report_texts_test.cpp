/*
 * Checks the report's text helpers without a window: record lines and their number format, the
 * report format string built from heading flags, column tags and row order, row and column lists
 * applied to an RptResults layout and its line and position tags, a layout saved to collections
 * and read back, the recent identification list, feature name rules and grid value text. The
 * fixture loads the string resources in language 1033 before each test. After each test it resets
 * the user locale and the resources, so a decimal comma set by one test cannot reach the next.
 */
#include "report/report_records.h"

#include "automation/collection.h"
#include "automation/error.h"
#include "support/automation_errors.h"
#include "report/feature_name.h"
#include "report/grid_values.h"
#include "report/report_layout_lists.h"
#include "sys/locale.h"
#include "text/string_res.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvimo::report {
namespace {

using automation::Variant;
using corvimo::test::ErrorOf;

class ReportTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::InitStringRes();
    text::SetResLanguage(1033);
  }
  // Several tests switch to locale 1031 with a comma separator; this puts the locale back to its
  // default.
  void TearDown() override {
    sys::SetUserLocaleForTesting(0, QChar());
    text::ResetStringResForTesting();
  }

  // Selects rows by mnemonic in this order, from order 0.
  static void SelectRows(RptResults& layout, const QStringList& mnemonics) {
    for (int j = 0; j < mnemonics.size(); ++j) {
      const int row = layout.RowMnemonicToIndex(mnemonics[j]);
      layout.SetRowSelected(row, true);
      layout.SetRowOrder(row, j);
    }
  }
  static QStringList SelectedInOrder(const RptResults& layout) {
    QStringList rows;
    // Walks orders 0 to RowsSelected()-1 and maps each order back to its row index, so the list
    // follows the layout's order, not the index order.
    for (int o = 0; o < layout.RowsSelected(); ++o) rows << layout.GetRowMnemonic(layout.RowOrderToIndex(o));
    return rows;
  }
};

TEST_F(ReportTextsTest, RecordValuesAreLocaleFreeWithoutLeadingZero) {
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));  // a decimal comma must not leak in
  struct Case {
    double value;
    const char* text;
  };
  // No leading zero (.05, -.5), no point on whole numbers, 15 significant digits (1/3, and 0.1+0.2
  // giving .3), and exponent form for 1E-05 and 1E+15 but not for -.0001.
  const Case cases[] = {{0.05, ".05"},
                        {-0.5, "-.5"},
                        {10.5, "10.5"},
                        {2, "2"},
                        {0, "0"},
                        {0.00001, "1E-05"},
                        {-0.0001, "-.0001"},
                        {123456789012345.0, "123456789012345"},
                        {1e15, "1E+15"},
                        {1.0 / 3, ".333333333333333"},
                        {0.1 + 0.2, ".3"}};
  for (const Case& c : cases) EXPECT_EQ(RecordValueText(c.value), c.text) << c.value;

  // Each builder puts a two-letter code and a space before its fields; DV writes its value with
  // the same text as RecordValueText, and ID keeps commas in the text.
  EXPECT_EQ(ValueChangeRecord(2, 1, 10.5), "DV 2,1,10.5");
  EXPECT_EQ(ValueChangeRecord(5, 2, 0.05), "DV 5,2,.05");
  EXPECT_EQ(FeatureNameRecord("BC1", 2), "SF BC1,2");
  EXPECT_EQ(IdentificationRecord("Lot 7, first"), "ID Lot 7, first");
  EXPECT_EQ(ReportRecord("ANPMDO:X,Y,DI,TP"), "RP ANPMDO:X,Y,DI,TP");
}

TEST_F(ReportTextsTest, ReportFormatHasFlagsColumnsAndRowsInOrder) {
  RptResults layout;
  SelectRows(layout, {"X", "Y", "DI", "PS"});
  layout.SetRowOrder(layout.RowMnemonicToIndex("Z"), 0);  // unselected rows in between are skipped
  const ColumnTags columns = {0, 1, 2, 3, 4, 5};

  ReportHeadings plain;
  // The PS row is written as TP in the format.
  EXPECT_EQ(BuildReportFormat(plain, columns, layout), "ANPMDO:X,Y,DI,TP");

  // Switched-on heading flags add marker characters before the column letters.
  ReportHeadings all{true, true, true, true, true, false};
  EXPECT_EQ(BuildReportFormat(all, columns, layout), "%?#!ANPMDO:X,Y,DI,TP");

  ReportHeadings noTitles;
  noTitles.columnTitles = false;
  noTitles.charClass = true;
  // Column tags become letters: 0 to 5 give A, N, P, M, D, O and 6 gives B, while -1 is left out,
  // so {1,-1,6,6,-1,2} gives NBBP.
  EXPECT_EQ(BuildReportFormat(noTitles, {1, -1, 6, 6, -1, 2}, layout), "&^NBBP:X,Y,DI,TP");

  // With no columns and no selected rows only the separating colon is left.
  EXPECT_EQ(BuildReportFormat(plain, {-1, -1, -1, -1, -1, -1}, RptResults()), ":");
}

TEST_F(ReportTextsTest, RowListsResolveTheAxesOfTheWorkingPlane) {
  struct Case {
    const char* list;
    std::int16_t plane;
    QStringList rows;
  };
  // Digits name axes of the working plane: under plane 2, 1 and 2 are X and Y; under plane 3 they
  // are Y and Z; under plane 4, 3 is Y and 1 is Z. Spaces around pieces are trimmed, names pass
  // unchanged, and an empty list selects nothing.
  const std::vector<Case> cases = {
      {"1,2,DI", 3, {"Y", "Z", "DI"}},
      {"1,2,DI", 2, {"X", "Y", "DI"}},
      {"3, 1 ,PS", 4, {"Y", "Z", "PS"}},
      {"X,Y,Z", 7, {"X", "Y", "Z"}},
      {"", 2, {}},
  };
  for (const Case& c : cases) {
    RptResults layout;
    RowTags lines = {-1, -1, -1, -1};
    ApplyRowList(c.list, c.plane, layout, lines);
    EXPECT_EQ(SelectedInOrder(layout), c.rows) << c.list << " plane " << c.plane;
    // Each line holds the row index of the piece in its position; lines past the last piece stay
    // -1.
    for (int j = 0; j < 4; ++j) {
      const int expected = j < c.rows.size() ? layout.RowMnemonicToIndex(c.rows[j]) : -1;
      EXPECT_EQ(lines[static_cast<std::size_t>(j)], expected) << c.list << " line " << j;
    }
  }
}

TEST_F(ReportTextsTest, ListPiecesThatNameNothingRaise) {
  const std::vector<std::function<void()>> bad = {
      [] {
        RptResults layout;
        RowTags lines{};
        ApplyRowList("X,,Y", 2, layout, lines);
      },
      [] {
        RptResults layout;
        RowTags lines{};
        ApplyRowList("1,Q", 2, layout, lines);
      },
      [] {
        RptResults layout;
        RowTags lines{};
        ApplyRowList("1", 5, layout, lines);  // an axis without a working plane
      },
      [] {
        RptResults layout;
        ColumnTags columns{};
        ApplyColumnList("A,N,X", layout, columns);
      },
      [] {
        RptResults layout;
        ColumnTags columns{};
        ApplyColumnList("A,N,P,M,D,O,B", layout, columns);  // seven pieces, six positions
      },
  };
  // Each case raises SubscriptOutOfRange: an empty piece, an unknown name, an axis under plane 5,
  // a row name in a column list, and seven pieces for six positions.
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(ErrorOf(bad[i]), automation::errc::SubscriptOutOfRange) << "case " << i;
  }
}

TEST_F(ReportTextsTest, ColumnListFillsPositionsAndMarksColumns) {
  RptResults layout;
  ColumnTags columns = {-1, -1, -1, -1, -1, -1};
  ApplyColumnList(" N, P ,M,B,B", layout, columns);
  // Trimmed pieces fill positions from the first and the sixth keeps -1; N and M are marked
  // selected, but tag 0 and B's tag 6 are not.
  EXPECT_EQ(columns, (ColumnTags{1, 2, 3, 6, 6, -1}));
  EXPECT_TRUE(layout.GetColSelected(1));
  EXPECT_TRUE(layout.GetColSelected(3));
  EXPECT_FALSE(layout.GetColSelected(0));
  EXPECT_FALSE(layout.GetColSelected(6));
}

TEST_F(ReportTextsTest, SavedLayoutComesBackAsItWasKept) {
  RptResults layout;
  const QStringList rows = {"DI", "X", "Y", "PS", "FM"};
  SelectRows(layout, rows);
  const ColumnTags columns = {1, 2, 3, 6, 6, -1};
  automation::Collection savedRows, savedColumns;
  // SaveLayout empties the collection first, so this stale entry is gone and only the five rows
  // remain.
  savedRows.Add(Variant("stale"));
  SaveLayout(columns, layout, savedRows, savedColumns);
  ASSERT_EQ(savedRows.Count(), 5);
  ASSERT_EQ(savedColumns.Count(), 6);
  // The collections are indexed from 1; an unused position is kept as the text -1, and rows are
  // kept as integers.
  EXPECT_EQ(savedColumns.Item(Variant(6)).ToString(), "-1");
  EXPECT_EQ(savedRows.Item(Variant(1)).Type(), automation::VarType::Integer);

  RptResults again;
  RowTags lines = {-1, -1, -1, -1};
  ColumnTags shown = {-1, -1, -1, -1, -1, -1};
  ApplySavedRows(savedRows, again, lines);
  ApplySavedColumns(savedColumns, shown);
  EXPECT_EQ(SelectedInOrder(again), rows);
  EXPECT_EQ(shown, columns);
  // Only four lines exist, so DI, X, Y and PS take them as indices 6, 3, 4 and 11, and FM stays
  // selected without a line.
  EXPECT_EQ(lines, (RowTags{6, 3, 4, 11}));
  EXPECT_FALSE(again.GetColSelected(1));  // kept columns are not marked in the model
}

TEST_F(ReportTextsTest, RecentIdentificationsKeepTwentyOneAtMost) {
  // The new identification goes first; one already in the list keeps its place and is not added
  // again.
  EXPECT_EQ(RecentIdentifications({"b", "a"}, "c"), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(RecentIdentifications({"b", "a"}, "a"), (QStringList{"b", "a"}));
  EXPECT_EQ(RecentIdentifications({}, "a"), (QStringList{"a"}));
  QStringList full;
  for (int i = 0; i < 21; ++i) full << QString::number(i);
  const QStringList after = RecentIdentifications(full, "new");
  // A full list of 21 plus a new entry drops the oldest, 20, so 19 ends it.
  EXPECT_EQ(after.size(), 21);
  EXPECT_EQ(after.first(), "new");
  EXPECT_EQ(after.last(), "19");
  QStringList twenty = full.mid(0, 20);
  EXPECT_EQ(RecentIdentifications(twenty, "new").size(), 21);
}

TEST_F(ReportTextsTest, FeatureNameRules) {
  struct Check {
    const char* name;
    bool allowed;
  };
  // With the proposed name _CIRC4.
  const Check checks[] = {{"_CIRC4", true}, {" _CIRC4 ", true}, {"_X", false}, {"F3", false}, {"FR", false},
                          {"F10", true},    {"FR1", true},      {"", true},    {"BC1", true}, {" F9", false}};
  // The proposed name is allowed even with spaces around it; F3, FR and _X are refused, while F10,
  // FR1, BC1 and an empty name are allowed.
  for (const Check& c : checks) EXPECT_EQ(IsAllowedFeatureName(c.name, "_CIRC4"), c.allowed) << c.name;

  QString typed;
  int refused = 0;
  for (QChar c : QStringLiteral("bc_1!")) {
    // Letters come back upper case, digits and the underscore unchanged, and a refused key as 0,
    // as for ! and space; backspace 8 passes.
    const std::int16_t key = FeatureNameKey(static_cast<std::int16_t>(c.unicode()));
    if (key == 0)
      ++refused;
    else
      typed += QChar(key);
  }
  EXPECT_EQ(typed, "BC_1");
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(FeatureNameKey(8), 8);
  EXPECT_EQ(FeatureNameKey(' '), 0);

  bool dropped = false;
  // Characters that are not allowed are dropped and the rest is cut to the limit, either of which
  // sets dropped; Ä is removed, not changed.
  EXPECT_EQ(FilterFeatureName("ab/../c=1", 64, &dropped), "ABC1");
  EXPECT_TRUE(dropped);
  EXPECT_EQ(FilterFeatureName("ABCDEFGHIJKL", 10, &dropped), "ABCDEFGHIJ");
  EXPECT_TRUE(dropped);
  EXPECT_EQ(FilterFeatureName("BC_1", 10, &dropped), "BC_1");
  EXPECT_FALSE(dropped);
  EXPECT_EQ(FilterFeatureName(QString::fromUtf8("Ärger"), 10), "RGER");

  struct Version {
    const char* text;
    int limit;
  };
  const Version versions[] = {{"0", 10},       {"2.5", 64}, {"", 10},  {"v3", 10},
                              {" 1 beta", 64}, {"0.1", 64}, {"-2", 10}};
  // Texts 2.5, 0.1 and 1 beta give 64; 0, empty, v3 and -2 give 10.
  for (const Version& v : versions) EXPECT_EQ(FeatureNameLimit(v.text), v.limit) << v.text;
}

TEST_F(ReportTextsTest, GridValuesFollowTheDecimalsAndTheLocale) {
  struct Case {
    double value;
    std::int16_t decimals;
    QChar separator;
    const char* text;
  };
  // Decimals are padded with zeros, the leading zero stays, -0.00001 rounds to 0.0000 without a
  // sign, and zero decimals still end with the separator.
  const Case cases[] = {{45.5, 2, '.', "45.50"},   {12.34567, 4, '.', "12.3457"},
                        {-0.5, 4, '.', "-0.5000"}, {-0.00001, 4, '.', "0.0000"},
                        {7, 0, '.', "7."},         {1234567.5, 1, '.', "1234567.5"},
                        {12.5, 3, ',', "12,500"},  {3, 0, ',', "3,"}};
  for (const Case& c : cases) {
    sys::SetUserLocaleForTesting(c.separator == QLatin1Char(',') ? 1031 : 1033, c.separator);
    EXPECT_EQ(FormatGridValue(c.value, c.decimals), c.text) << c.value;
  }
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  // Parsing reads the locale's comma; text that is not a number, or empty text, gives 0.
  EXPECT_DOUBLE_EQ(ParseGridNumber("12,5"), 12.5);
  EXPECT_DOUBLE_EQ(ParseGridNumber("abc"), 0);
  EXPECT_DOUBLE_EQ(ParseGridNumber(""), 0);
  EXPECT_TRUE(IsAngularDataRow(1) && IsAngularDataRow(7) && !IsAngularDataRow(2));
  EXPECT_TRUE(IsOneSidedRow("PS") && IsOneSidedRow("RO") && !IsOneSidedRow("DI"));
}

}  // namespace
}  // namespace corvimo::report
