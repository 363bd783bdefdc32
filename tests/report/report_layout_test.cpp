// Editing the report's layout in the grid: the row and column title lists on
// the Format tab, the NomTol tab's entry layout and the way back, and the
// layout kept for the next report of the job.
#include "report/report_window.h"

#include "report_fixture.h"
#include "support/case_names.h"
#include "support/modal_answers.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvimo::report::testing {
namespace {

QStringList ListEntries(forms::ComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->ListCount(); ++i) entries << list->List(i);
  return entries;
}

// The operator clicks a title and picks an entry of the list that opens over
// it by typing its first letters.
void Choose(forms::Control* title, forms::ComboBox* list, const QString& entry) {
  ClickText(title);
  ASSERT_TRUE(list->Visible()) << "no list opened";
  ASSERT_TRUE(list->HasFocus());
  // A list searches for what is typed within a short interval; a new choice
  // starts a new search.
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  test::Type(list, entry);
}

void ClickTab(forms::Form& report, int tab) {
  auto* strip = dynamic_cast<forms::TabStrip*>(report.FindControl("tabReport"));
  ASSERT_NE(strip, nullptr);
  strip->SetSelectedIndex(tab);
}

TEST_F(ReportWindowTest, TheRowListOffersTheLinesRowAndTheRowsNotShown) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  QStringList offered;
  RunReport([&](FormInspectionRpt& report) {
    // Lines X, Y, DI, PS: line 1's list has Y and every row not shown.
    ClickText(Box(report, "txtRowTitle", 1));
    offered = ListEntries(Combo(report, "cboRowTitle"));
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_EQ(offered, (QStringList{"R", "A", "A'", "Y", "Z", "RD", "AN", "AN'", "DS", "PE", "PA", "RO", "FM",
                                  "I", "J", "K", "MR", Str(121012)}));
}

TEST_F(ReportWindowTest, ChoosingRowsChangesTheGridAndTheFormat) {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("X,Y,DI");
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  QStringList afterAdding, afterReplacing;
  int maxAfterAdding = -1;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    forms::ComboBox* list = Combo(report, "cboRowTitle");
    Choose(Box(report, "txtRowTitle", 3), list, "Z");  // the empty fourth line
    afterAdding = RowTitles(report);
    maxAfterAdding = dynamic_cast<forms::VScrollBar*>(report.FindControl("vsResults"))->Max();
    Choose(Box(report, "txtRowTitle", 1), list, "PS");  // Y gives way to PS
    afterReplacing = RowTitles(report);
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(afterAdding, (QStringList{"X:", "Y:", "DI:", "Z:"}));
  EXPECT_EQ(maxAfterAdding, 1);
  EXPECT_EQ(afterReplacing, (QStringList{"X:", "PS:", "DI:", "Z:"}));
  EXPECT_EQ(run.records.last(), "RP %?#!ANPMDO:X,TP,DI,Z");
}

TEST_F(ReportWindowTest, ChoosingNoRowForTheOnlyRowEmptiesTheGrid) {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("DI");
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  QStringList titles;
  int max = -1;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    Choose(Box(report, "txtRowTitle", 0), Combo(report, "cboRowTitle"), Str(121012).left(1));
    titles = RowTitles(report);
    max = dynamic_cast<forms::VScrollBar*>(report.FindControl("vsResults"))->Max();
    test::Click(Button(report, "cmdOK"));
  });
  const QString none = Str(121012) + ":";
  EXPECT_EQ(titles, (QStringList{none, none, none, none}));
  EXPECT_EQ(max, 0);
  EXPECT_TRUE(run.records.last().endsWith(":")) << run.records.last().toStdString();
}

class ReportColumnListTest : public ReportWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportColumnListTest, ColumnListsFollowTheTolerancing) {
  const bool limits = GetParam();
  host::InstallationOptions installation;
  installation.bilateralColumns = QStringLiteral("A,N,P,M,D");
  installation.limitColumns = QStringLiteral("A,P,M");
  StartHost(installation);
  ASSERT_FALSE(HasFatalFailure());
  SetTolerancing(limits, false);
  MeasureBoltCircle();
  ASSERT_FALSE(HasFatalFailure());
  QStringList offered, titles;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    forms::ComboBox* list = Combo(report, "cboColTitle");
    ClickText(Box(report, "txtColTitle", 5));
    offered = ListEntries(list);
    test::Type(list, Str(121056));  // a blank column in the last position
    titles = ColumnTitles(report);
    test::Click(Button(report, "cmdOK"));
  });
  const QString none = Str(121012);
  if (limits) {
    // Neither nominal nor deviation under limits; limit names.
    EXPECT_EQ(offered, (QStringList{Str(121055), Str(121056), none}));
    EXPECT_EQ(titles, (QStringList{Str(121050), Str(121063), Str(121064), none, none, Str(121056)}));
    EXPECT_EQ(run.records.last(), "RP %?#!APMB:X,Y,DI,TP");
  } else {
    EXPECT_EQ(offered, (QStringList{Str(121055), Str(121056), none}));
    EXPECT_EQ(run.records.last(), "RP %?#!ANPMDB:X,Y,DI,TP");
  }
}

INSTANTIATE_TEST_SUITE_P(Tolerancing, ReportColumnListTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Limits" : "Bilateral");
                         });

TEST_F(ReportWindowTest, TheNomTolTabShowsAFixedEntryLayoutAndGivesTheFormatBack) {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("X,PS");
  StartHost(installation);
  ASSERT_FALSE(HasFatalFailure());
  SetTolerancing(false, true);  // MMC: the position needs the diameter too
  MeasureBoltCircle();
  ASSERT_FALSE(HasFatalFailure());
  QStringList nomTolRows, nomTolColumns, formatRows, formatColumns;
  bool listOpened = true, lockedBlank = false;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    ClickTab(report, 1);
    nomTolRows = RowTitles(report);
    nomTolColumns = ColumnTitles(report);
    EXPECT_TRUE(Picture(report, "picAgent", 1)->Visible());
    EXPECT_FALSE(Picture(report, "picAgent", 0)->Visible());
    EXPECT_TRUE(DataBox(report, 0, 0)->HasFocus());
    ClickText(Box(report, "txtRowTitle", 0));
    listOpened = Combo(report, "cboRowTitle")->Visible();
    lockedBlank = DataBox(report, 1, 3)->Locked() && DataBox(report, 1, 3)->Text().isEmpty() &&
                  DataBox(report, 1, 5)->Locked();
    ClickTab(report, 0);
    formatRows = RowTitles(report);
    formatColumns = ColumnTitles(report);
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(nomTolRows, (QStringList{"DI:", "Y:", "X:", "PS:"}));
  EXPECT_EQ(nomTolColumns,
            (QStringList{Str(121051), Str(121052), Str(121053), Str(121056), Str(121056), Str(121056)}));
  EXPECT_FALSE(listOpened);
  EXPECT_TRUE(lockedBlank);
  const QString none = Str(121012) + ":";
  EXPECT_EQ(formatRows, (QStringList{"X:", "PS:", none, none}));
  EXPECT_EQ(formatColumns.first(), Str(121050));
  EXPECT_EQ(run.records.last(), "RP %?#!ANPMDO:X,TP");
}

TEST_F(ReportWindowTest, LeavingNomTolScrolledDownKeepsTheWindowOpen) {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("X,PS");
  StartHost(installation);
  ASSERT_FALSE(HasFatalFailure());
  SetTolerancing(false, true);
  MeasureBoltCircle();
  ASSERT_FALSE(HasFatalFailure());
  QStringList scrolled, format;
  bool open = false;
  RunReport([&](FormInspectionRpt& report) {
    ClickTab(report, 1);  // DI, Y, X, PS: the grid can scroll by one
    DataBox(report, 3, 1)->SetFocus();
    test::PressKey(Qt::Key_PageDown);
    scrolled = RowTitles(report);
    ClickTab(report, 0);  // two rows again: the scroll bar's range shrinks
    open = report.Visible();
    format = RowTitles(report);
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_EQ(scrolled.first(), "Y:");
  EXPECT_TRUE(open);
  const QString none = Str(121012) + ":";
  EXPECT_EQ(format, (QStringList{"X:", "PS:", none, none}));
}

TEST_F(ReportWindowTest, ASecondTabChangeWhileTheFirstWaitsForTheHostIsRefused) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  // From now on each command takes the machine a while.
  Host().Context()->Settings().machineTimeMs = 150;
  int selected = -1;
  bool nomTolShown = false, formatShown = true;
  RunReport([&](FormInspectionRpt& report) {
    auto* strip = dynamic_cast<forms::TabStrip*>(report.FindControl("tabReport"));
    // The operator clicks Format again while NomTol still waits for the host:
    // as soon as the machine has the command NomTol posted.
    QTimer::singleShot(0, [this, strip] {
      ASSERT_TRUE(forms::WaitUntil([this] { return Host().Context()->QueuedCount() > 0; }, 5000));
      strip->SetSelectedIndex(0);
    });
    strip->SetSelectedIndex(1);
    EXPECT_TRUE(Host().Context()->WaitUntilIdle(10000));
    selected = strip->SelectedIndex();
    nomTolShown = Picture(report, "picAgent", 1)->Visible();
    formatShown = Picture(report, "picAgent", 0)->Visible();
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(nomTolShown);
  EXPECT_FALSE(formatShown);
}

// The operator puts a row on a line below an empty one: X, Y, nothing, DI.
// The unselected row that stands in the gap of the order must not take the
// place of the chosen one when the layout is set aside and brought back.
host::InstallationOptions RowsXAndY() {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("X,Y");
  return installation;
}

// The titles kept: the empty line's title is in the host's language.
QStringList KeptRowTitles() { return QStringList{"X:", "Y:", "DI:", ReportWindowTest::Str(121012) + ":"}; }

TEST_F(ReportWindowTest, ARowChosenBelowAnEmptyLineSurvivesNomTol) {
  MeasureOn(RowsXAndY());
  ASSERT_FALSE(HasFatalFailure());
  const QString none = Str(121012) + ":";
  QStringList chosen, back;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    Choose(Box(report, "txtRowTitle", 3), Combo(report, "cboRowTitle"), "DI");
    chosen = RowTitles(report);
    ClickTab(report, 1);
    ClickTab(report, 0);
    back = RowTitles(report);
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(chosen, (QStringList{"X:", "Y:", none, "DI:"}));
  EXPECT_EQ(back, KeptRowTitles());
  EXPECT_EQ(run.records.last().toStdString(), "RP %?#!ANPMDO:X,Y,DI");
}

class ReportRowKeptTest : public ReportWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReportRowKeptTest, ARowChosenBelowAnEmptyLineSurvivesTheNextReport) {
  const char* button = GetParam();
  MeasureOn(RowsXAndY());
  ASSERT_FALSE(HasFatalFailure());
  RunReport([&](FormInspectionRpt& report) {
    Choose(Box(report, "txtRowTitle", 3), Combo(report, "cboRowTitle"), "DI");
    test::Click(Button(report, button));
  });
  QStringList next;
  const ReportRun again = RunReport([&](FormInspectionRpt& report) {
    next = RowTitles(report);
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(next, KeptRowTitles());
  EXPECT_EQ(again.records.last().toStdString(), "RP %?#!ANPMDO:X,Y,DI");
}

INSTANTIATE_TEST_SUITE_P(Buttons, ReportRowKeptTest, ::testing::Values("cmdRepeat", "cmdRemeasure"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return test::CaseName(info.param);
                         });

struct KeptLayoutCase {
  const char* name;
  bool showValues;
  QStringList keptColumns;
};
void PrintTo(const KeptLayoutCase& c, std::ostream* os) { *os << c.name; }

const KeptLayoutCase kKeptLayoutCases[] = {
    // Without report values the NomTol layout is what the window showed.
    {"NomTol kept", false, {"1", "2", "3", "6", "6", "6"}},
    // With them the Format layout comes back before it is kept.
    {"Format kept", true, {"0", "1", "2", "3", "4", "5"}},
};

class ReportKeptLayoutTest : public ReportWindowTest, public ::testing::WithParamInterface<KeptLayoutCase> {};

TEST_P(ReportKeptLayoutTest, RepeatAndRemeasureKeepTheLayoutForTheNextReport) {
  const KeptLayoutCase& c = GetParam();
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    if (!c.showValues) test::Click(Check(report, "chkShowValues"));
    ClickTab(report, 1);
    test::Click(Button(report, "cmdRepeat"));
  });
  EXPECT_EQ(run.result, 4);
  QStringList kept;
  for (long i = 1; i <= Measure().SavedColumns()->Count(); ++i) {
    kept << Measure().SavedColumns()->Item(automation::Variant(static_cast<std::int32_t>(i))).ToString();
  }
  EXPECT_EQ(kept, c.keptColumns);
  EXPECT_EQ(run.records.last().startsWith("RP "), c.showValues);

  // The next report of the job opens with the kept layout.
  QStringList columns;
  RunReport([&](FormInspectionRpt& report) {
    columns = ColumnTitles(report);
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_EQ(columns.first(), c.showValues ? Str(121050) : Str(121051));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReportKeptLayoutTest, ::testing::ValuesIn(kKeptLayoutCases),
                         test::NamedByName());

}  // namespace
}  // namespace corvimo::report::testing
