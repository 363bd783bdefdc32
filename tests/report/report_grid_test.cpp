// The result grid: the host's values as the window shows them, corrections
// sent to the host and its re-evaluation shown back, the keys, and numeric
// entry on a touch screen.
#include "report/report_window.h"

#include "forms/beep.h"
#include "report_fixture.h"
#include "support/case_names.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "sys/locale.h"
#include "text/string_res.h"
#include "touch/form_keypad.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace corvimo::report::testing {
namespace {

// Grid lines of the default layout: X, Y, DI, PS; positions A N P M D O.
constexpr int kLineX = 0;
constexpr int kLineDI = 2;
constexpr int kLinePS = 3;
constexpr int kActual = 0;
constexpr int kNominal = 1;
constexpr int kPlus = 2;
constexpr int kMinus = 3;
constexpr int kDeviation = 4;

QString Shown(double value) { return QString::number(value, 'f', 4); }

// Types a value into a box and leaves it with Tab, as the operator does.
void Enter(forms::TextBox* box, const QString& text) {
  test::Type(box, text);
  test::PressKey(Qt::Key_Tab);
}

bool LineIsRed(forms::Form& report, int line) {
  for (int p = 0; p < 6; ++p) {
    if (ReportWindowTest::DataBox(report, line, p)->ForeColor() != forms::kColorRed) return false;
  }
  return true;
}

TEST_F(ReportWindowTest, ACorrectedNominalIsEvaluatedByTheHostAndMarked) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const double nominal = HostValue(2, 1);
  std::size_t before = 0;
  QStringList commands;
  bool redAfterWrong = false, redAfterRight = true;
  QString deviationShown;
  double deviationHost = 0;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    ASSERT_FALSE(LineIsRed(report, kLineX));
    before = HostCommandCount();
    Enter(DataBox(report, kLineX, kNominal), QString::number(nominal + 1, 'f', 4));
    commands = HostCommands(before);
    redAfterWrong = LineIsRed(report, kLineX);
    deviationShown = DataBox(report, kLineX, kDeviation)->Text();
    deviationHost = HostValue(2, 4);
    Enter(DataBox(report, kLineX, kNominal), QString::number(nominal, 'f', 4));
    redAfterRight = LineIsRed(report, kLineX);
    test::Click(Button(report, "cmdCancel"));
  });
  // The correction reaches the host's table, the row and then the position
  // are evaluated again, and the window shows the host's deviation.
  ASSERT_GE(commands.size(), 2);
  EXPECT_EQ(commands[0], "DT 2");
  EXPECT_TRUE(commands.contains("DT 9"));
  EXPECT_EQ(deviationShown, Shown(deviationHost));
  EXPECT_TRUE(redAfterWrong);
  EXPECT_FALSE(redAfterRight);
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(HostValue(2, 1), nominal);  // Cancel gave the host its values back
}

class ReportToleranceTest : public ReportWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportToleranceTest, APlusToleranceIsSymmetricOnlyUnderBilateralTolerancing) {
  const bool limits = GetParam();
  StartHost();
  ASSERT_FALSE(HasFatalFailure());
  SetTolerancing(limits, false);
  MeasureBoltCircle();
  ASSERT_FALSE(HasFatalFailure());
  const double minus = HostValue(2, 3);
  // The upper limit (0.1 on the host) a little wider, as the operator types it.
  if (limits) {
    ASSERT_DOUBLE_EQ(HostValue(2, 2), 0.1);
  }
  const double plus = limits ? 0.15 : 0.2;
  QStringList commands, titles;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    titles = ColumnTitles(report);
    const std::size_t before = HostCommandCount();
    Enter(DataBox(report, kLineX, kPlus), QString::number(plus, 'f', 4));
    commands = HostCommands(before);
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(HostValue(2, 2), plus);
  EXPECT_EQ(HostValue(2, 3), limits ? minus : 0.2);
  EXPECT_EQ(commands.mid(0, 1), QStringList{"DT 2"});
  EXPECT_TRUE(commands.contains("DT 9"));
  EXPECT_EQ(titles[kPlus], limits ? Str(121063) : Str(121052));
  EXPECT_EQ(titles[kMinus], limits ? Str(121064) : Str(121053));
  ASSERT_FALSE(run.records.isEmpty());
  if (limits) {
    EXPECT_EQ(run.records.first(), QStringLiteral("DV 2,2,.15"));
  } else {
    EXPECT_EQ(run.records.mid(0, 2), (QStringList{"DV 2,2,.2", "DV 2,3,.2"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Tolerancing, ReportToleranceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Limits" : "Bilateral");
                         });

TEST_F(ReportWindowTest, CorrectionsBecomeValueRecordsInRowAndColumnOrder) {
  host::SimulatedHostOptions options;
  options.part.tolerances[QStringLiteral("D")] = {0.02, 0.02};
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    Enter(DataBox(report, kLineDI, kPlus), "0.05");
    Enter(DataBox(report, kLineX, kNominal), "10.5");
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(run.records.mid(0, 3), (QStringList{"DV 2,1,10.5", "DV 5,2,.05", "DV 5,3,.05"}));
  EXPECT_EQ(run.records.size(), 5);  // then SF and RP
}

TEST_F(ReportWindowTest, AHostThatCannotEvaluateKeepsTheOldValuesAndSaysSo) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const double nominal = HostValue(2, 1);
  QString told, shownAfter;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        RefuseCommands({"DT 2"});
        Enter(DataBox(report, kLineX, kNominal), "10.5");
        shownAfter = DataBox(report, kLineX, kNominal)->Text();
        test::Click(Button(report, "cmdOK"));
      },
      {test::AnswerMessageWith(1, &told)});
  EXPECT_EQ(told, text::FormatResString(121062, automation::Variant("X")));
  EXPECT_EQ(shownAfter, Shown(nominal));
  EXPECT_EQ(HostValue(2, 1), nominal);
  // Nothing was corrected, so nothing is recorded as a correction.
  EXPECT_EQ(run.records.first(), "SF _CIRC1,2");
}

TEST_F(ReportWindowTest, RowsTheHostCannotEvaluateWhenTheWindowOpensAreShownSilently) {
  // The window asks the host about all 18 rows, also those that don't apply
  // to the feature; a host may refuse those, and nothing was corrected that
  // could be kept or lost.
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  RefuseCommands({"DT 5", "DT 9"});
  QStringList others;
  const int observer = forms::AddModalObserver([&others](forms::Form& form) {
    if (dynamic_cast<FormInspectionRpt*>(&form) == nullptr) others << form.Caption();
  });
  QString diameter;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    diameter = DataBox(report, kLineDI, kNominal)->Text();
    test::Click(Button(report, "cmdOK"));
  });
  forms::RemoveModalObserver(observer);
  EXPECT_EQ(others, QStringList{});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(diameter.toStdString(), Shown(HostValue(5, 1)).toStdString());
}

TEST_F(ReportWindowTest, BoxesFollowTheKindOfRowAndColumn) {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("A,X,PS");
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  RunReport([&](FormInspectionRpt& report) {
    // An angle shows the angular decimals (2), a length the linear ones (4).
    EXPECT_EQ(DataBox(report, 0, kNominal)->Text(), QString::number(HostValue(1, 1), 'f', 2));
    EXPECT_EQ(DataBox(report, 1, kNominal)->Text(), Shown(HostValue(2, 1)));
    // Measured, deviation and out of tolerance are read only.
    for (int p : {kActual, kDeviation, 5}) EXPECT_TRUE(DataBox(report, 1, p)->Locked()) << p;
    for (int p : {kNominal, kPlus, kMinus}) EXPECT_FALSE(DataBox(report, 1, p)->Locked()) << p;
    // The position has only a plus tolerance.
    for (int p : {kActual, kNominal, kMinus}) {
      EXPECT_TRUE(DataBox(report, 2, p)->Text().isEmpty()) << p;
      EXPECT_TRUE(DataBox(report, 2, p)->Locked()) << p;
    }
    EXPECT_FALSE(DataBox(report, 2, kPlus)->Locked());
    // The fourth line holds no row.
    EXPECT_EQ(RowTitles(report)[3], Str(121012) + ":");
    for (int p = 0; p < 6; ++p) {
      EXPECT_TRUE(DataBox(report, 3, p)->Text().isEmpty()) << p;
      EXPECT_TRUE(DataBox(report, 3, p)->Locked()) << p;
    }
    test::Click(Button(report, "cmdCancel"));
  });
}

TEST_F(ReportWindowTest, ValueBoxesTakeNumbersOnly) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  QString typed;
  int beeps = 0;
  forms::ResetBeepCount();
  RunReport([&](FormInspectionRpt& report) {
    forms::TextBox* box = DataBox(report, kLineX, kNominal);
    const QString before = box->Text();
    test::Type(box, "abc");
    typed = box->Text();
    EXPECT_EQ(typed, before);
    beeps = forms::BeepCount();
    // The same letters pasted are taken as 0.
    box->SetText("abc");
    test::PressKey(Qt::Key_Tab);
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(HostValue(2, 1), 0.0);
}

TEST_F(ReportWindowTest, ArrowAndPageKeysMoveThroughTheRows) {
  host::InstallationOptions installation;
  installation.rows[QStringLiteral("Circle")] = QStringLiteral("X,Y,Z,DI,PS,FM");
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  struct Step {
    Qt::Key key;
    QString firstTitle;
  };
  // Six rows: the grid can start at orders 0 to 3.
  const Step steps[] = {{Qt::Key_Down, "Y:"},      {Qt::Key_Down, "Z:"},      {Qt::Key_Down, "DI:"},
                        {Qt::Key_Down, "DI:"},     {Qt::Key_PageUp, "X:"},    {Qt::Key_PageUp, "X:"},
                        {Qt::Key_PageDown, "DI:"}, {Qt::Key_PageDown, "DI:"}, {Qt::Key_PageUp, "X:"}};
  QStringList firstTitles;
  RunReport([&](FormInspectionRpt& report) {
    forms::TextBox* bottom = DataBox(report, 3, kNominal);
    bottom->SetFocus();
    ASSERT_TRUE(forms::WaitUntil([bottom] { return bottom->HasFocus(); }, 2000));
    for (const Step& step : steps) {
      test::PressKey(step.key);
      forms::DoEvents();
      firstTitles << RowTitles(report)[0];
    }
    // The operator stays in the box; Up from the bottom line goes up a line.
    EXPECT_TRUE(bottom->HasFocus());
    test::PressKey(Qt::Key_Up);
    EXPECT_TRUE(forms::WaitUntil([&] { return DataBox(report, 2, kNominal)->HasFocus(); }, 2000));
    test::Click(Button(report, "cmdCancel"));
  });
  QStringList expected;
  for (const Step& step : steps) expected << step.firstTitle;
  EXPECT_EQ(firstTitles, expected);
}

// The default layout X, Y, DI, PS: the grid starts at order 0 or 1, so a
// page key moves it by one row and the top line changes from X to Y or back
// while the typed value is still in the box.
struct PageKeyCase {
  const char* name;
  std::vector<Qt::Key> keysBefore;
  Qt::Key key;
  int typedRow;  // the data row on the top line when the value is typed
  int otherRow;  // the one the page key brings there
};
void PrintTo(const PageKeyCase& c, std::ostream* os) { *os << c.name; }

const PageKeyCase kPageKeyCases[] = {
    {"Page Down over X", {}, Qt::Key_PageDown, 2, 3},
    {"Page Up over Y", {Qt::Key_PageDown}, Qt::Key_PageUp, 3, 2},
};

class ReportPageKeyTest : public ReportWindowTest, public ::testing::WithParamInterface<PageKeyCase> {};

TEST_P(ReportPageKeyTest, AValueTypedBeforeAPageKeyStaysWithItsRow) {
  const PageKeyCase& c = GetParam();
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const double otherNominal = HostValue(c.otherRow, 1);
  QString typedOver, movedTo;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    forms::TextBox* box = DataBox(report, 0, kNominal);
    box->SetFocus();
    ASSERT_TRUE(forms::WaitUntil([box] { return box->HasFocus(); }, 2000));
    for (Qt::Key key : c.keysBefore) {
      test::PressKey(key);
      forms::DoEvents();
    }
    typedOver = RowTitles(report)[0];
    test::Type(box, "0.75");
    test::PressKey(c.key);
    forms::DoEvents();
    movedTo = RowTitles(report)[0];
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_NE(typedOver, movedTo);  // the grid did move
  EXPECT_EQ(HostValue(c.typedRow, 1), 0.75);
  EXPECT_EQ(HostValue(c.otherRow, 1), otherNominal);
  EXPECT_TRUE(run.records.contains(QStringLiteral("DV %1,1,.75").arg(c.typedRow)))
      << run.records.join(" | ").toStdString();
  for (const QString& record : run.records) {
    EXPECT_FALSE(record.startsWith(QStringLiteral("DV %1,").arg(c.otherRow))) << record.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(PageKeys, ReportPageKeyTest, ::testing::ValuesIn(kPageKeyCases),
                         test::NamedByName());

class ReportKeypadTest : public ReportWindowTest, public ::testing::WithParamInterface<char> {};

TEST_P(ReportKeypadTest, OnATouchScreenTheKeypadEntersValues) {
  // The keypad hands its number back in the user's locale, and the box reads
  // it so: 12.5 is 12.5 with a decimal comma too.
  const QChar separator = QLatin1Char(GetParam());
  host::SimulatedHostOptions options;
  options.context.touchScreen = true;
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  sys::SetUserLocaleForTesting(separator == QLatin1Char(',') ? 1031 : 1033, separator);
  QString prompt;
  QString shown;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        test::Click(DataBox(report, kLineX, kActual));  // read only: no keypad
        test::Click(DataBox(report, kLineX, kNominal));
        shown = DataBox(report, kLineX, kNominal)->Text();
        test::Click(Button(report, "cmdOK"));
      },
      {[&](forms::Form& keypad) {
        prompt = dynamic_cast<forms::Label*>(keypad.FindControl("lblPrompt"))->Caption();
        for (const char* key : {"cmdClear", "cmdOne", "cmdTwo", "cmdPeriod", "cmdFive", "cmdEnter"}) {
          test::Click(keypad.FindControl(key));
        }
      }});
  EXPECT_EQ(prompt, "X: - " + Str(121051));
  EXPECT_EQ(HostValue(2, 1), 12.5);
  EXPECT_EQ(shown, QStringLiteral("12") + separator + QStringLiteral("5000"));
  EXPECT_EQ(run.records.first(), "DV 2,1,12.5");
}

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, ReportKeypadTest, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char>& info) {
                           return std::string(info.param == ',' ? "Comma" : "Point");
                         });

// A tap on a value box opens the keypad with the box's text; what the keypad
// hands back counts as a correction only when it is another value than the
// one the grid showed. The host's diameter has plus 0.05 and minus 0.02, its
// X nominal more digits than the grid shows.
struct KeypadAnswerCase {
  const char* name;
  int line;
  int position;
  std::vector<const char*> keys;
  // The host's cells after OK: {row, column, value}.
  std::vector<std::tuple<int, int, double>> hostAfter;
  QStringList valueRecords;  // the DV records appended, in order
};
void PrintTo(const KeypadAnswerCase& c, std::ostream* os) { *os << c.name; }

constexpr double kLongNominal = 10.00004;

const KeypadAnswerCase kKeypadAnswerCases[] = {
    {"cancel on the plus tolerance", kLineDI, kPlus, {"cmdCancel"}, {{5, 2, 0.05}, {5, 3, 0.02}}, {}},
    {"enter with nothing typed", kLineDI, kPlus, {"cmdEnter"}, {{5, 2, 0.05}, {5, 3, 0.02}}, {}},
    {"cancel on a nominal with more digits than shown", kLineX, kNominal, {"cmdCancel"},
     {{2, 1, kLongNominal}}, {}},
    {"enter on a nominal with more digits than shown", kLineX, kNominal, {"cmdEnter"},
     {{2, 1, kLongNominal}}, {}},
    {"a new plus tolerance", kLineDI, kPlus, {"cmdClear", "cmdPeriod", "cmdZero", "cmdEight", "cmdEnter"},
     {{5, 2, 0.08}, {5, 3, 0.08}}, {"DV 5,2,.08", "DV 5,3,.08"}},
};

class ReportKeypadAnswerTest : public ReportWindowTest, public ::testing::WithParamInterface<KeypadAnswerCase> {};

TEST_P(ReportKeypadAnswerTest, OnlyAnotherValueFromTheKeypadIsACorrection) {
  const KeypadAnswerCase& c = GetParam();
  host::SimulatedHostOptions options;
  options.context.touchScreen = true;
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  SetHostValue(5, 2, 0.05);
  SetHostValue(5, 3, 0.02);
  // The host's nominal and the library's first position agree, so filling
  // in the nominals corrects nothing.
  SetHostValue(2, 1, kLongNominal);
  automation::Variant x(kLongNominal), y(HostValue(3, 1)), z(HostValue(4, 1));
  automation::Call(library_, QStringLiteral("SetFirstPosition"),
                   {automation::ByRef(x), automation::ByRef(y), automation::ByRef(z)});
  QString shownBefore, shownAfter;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        shownBefore = DataBox(report, c.line, c.position)->Text();
        test::Click(DataBox(report, c.line, c.position));
        shownAfter = DataBox(report, c.line, c.position)->Text();
        test::Click(Button(report, "cmdOK"));
      },
      {[&](forms::Form& keypad) {
        for (const char* key : c.keys) test::Click(keypad.FindControl(key));
      }});
  EXPECT_EQ(run.result, 1);
  if (c.valueRecords.isEmpty()) {
    EXPECT_EQ(shownAfter, shownBefore);
  }
  for (const auto& [row, column, value] : c.hostAfter) {
    EXPECT_DOUBLE_EQ(HostValue(row, column), value) << "s(" << row << ", " << column << ")";
  }
  QStringList valueRecords;
  for (const QString& record : run.records) {
    if (record.startsWith(QLatin1String("DV "))) valueRecords << record;
  }
  EXPECT_EQ(valueRecords, c.valueRecords);
}

INSTANTIATE_TEST_SUITE_P(KeypadAnswers, ReportKeypadAnswerTest, ::testing::ValuesIn(kKeypadAnswerCases),
                         test::NamedByName());

TEST_F(ReportWindowTest, APressOnCancelTakenBackLetsTheOperatorGoOn) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    // The operator presses Cancel, thinks better of it and lets go beside it.
    QWidget* cancel = Button(report, "cmdCancel")->Widget();
    QTest::mousePress(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
    QTest::mouseRelease(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center() + QPoint(0, 200));
    ASSERT_TRUE(report.Visible());
    Enter(DataBox(report, kLineX, kNominal), "10.5");
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(HostValue(2, 1), 10.5);
  EXPECT_EQ(run.records.first(), "DV 2,1,10.5");
}

TEST_F(ReportWindowTest, AMachineLostDuringTheReportEndsItAsCancelled) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const double nominal = HostValue(2, 1);
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    Host().Context()->SetExecutor(nullptr);  // the host can take no command now
    Enter(DataBox(report, kLineX, kNominal), "10.5");
  });
  EXPECT_EQ(run.result, 2);
  EXPECT_TRUE(run.records.isEmpty());
  EXPECT_EQ(HostValue(2, 1), nominal);
}

}  // namespace
}  // namespace corvimo::report::testing
