// The report window as a whole, after a real measurement on the simulated
// host: what it shows when it opens, the feature name, and how OK, Cancel,
// Repeat and Remeasure end it.
#include "report/report_window.h"

#include "forms/beep.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "report_fixture.h"
#include "support/case_names.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "text/string_res.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvimo::report::testing {
namespace {

using automation::Variant;

// The installation's defaults: rows 1,2,DI,PS of a circle in plane XY,
// columns A,N,P,M,D,O, every heading but the identification.
const QString kDefaultFormat = QStringLiteral("%?#!ANPMDO:X,Y,DI,TP");

QString IniText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every value the window shows is copied into locals inside the callback, while the window is
// still open, and then compared after RunReport returns. The last action in the callback is the OK
// click, which ends the run.
TEST_F(ReportWindowTest, OpensOnTheHostsFeatureAndOkWritesTheReport) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  // Counting the host's commands first lets HostCommands(before) return only what the window sent
  // while it opened, and none of the measurement's own commands.
  const std::size_t before = HostCommandCount();
  QStringList rows, columns, values;
  QString name, featureType, sequence;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    rows = RowTitles(report);
    columns = ColumnTitles(report);
    // Grid row 0 is the first report row (X:). Its six boxes are the columns A,N,P,M,D,O of the
    // default format, in that order.
    for (int p = 0; p < 6; ++p) values << DataBox(report, 0, p)->Text();
    name = Box(report, "txtFeatureName")->Text();
    featureType = Caption(report, "lblFeatureType")->Caption();
    sequence = Caption(report, "lblSeqNum")->Caption();
    EXPECT_TRUE(Box(report, "txtFeatureName")->HasFocus());
    EXPECT_TRUE(Picture(report, "picAgent", 0)->Visible());
    EXPECT_FALSE(Picture(report, "picAgent", 1)->Visible());
    test::Click(Button(report, "cmdOK"));
  });

  // The format names rows X,Y,DI,TP, yet the window titles them X:, Y:, DI:, PS:. The layout model
  // knows only PS and maps it from the format's TP.
  EXPECT_EQ(rows, (QStringList{"X:", "Y:", "DI:", "PS:"}));
  EXPECT_EQ(columns,
            (QStringList{Str(121050), Str(121051), Str(121052), Str(121053), Str(121054), Str(121055)}));
  // X of the pattern centre, with the host's four decimals.
  const auto shown = [](double v) { return QString::number(v, 'f', 4); };
  // HostValue(2, c) is host data row 2, which is the data row of the X row in the layout model, at
  // column c. Each value is shown with four decimals, so 12.5 would read "12.5000".
  EXPECT_EQ(values, (QStringList{shown(HostValue(2, 0)), shown(HostValue(2, 1)), shown(HostValue(2, 2)),
                                 shown(HostValue(2, 3)), shown(HostValue(2, 4)), shown(HostValue(2, 5))}));
  EXPECT_EQ(name, "_CIRC1");
  EXPECT_EQ(featureType, Str(110047));
  EXPECT_EQ(sequence, "1");

  // Opening asks the host to evaluate every row and takes the format.
  const QStringList commands = HostCommands(before);
  // One DT command is expected for each data row 0 through 17. The row number is streamed so that
  // a failure names the row that is missing.
  for (int row = 0; row < 18; ++row) EXPECT_TRUE(commands.contains(QStringLiteral("DT %1").arg(row))) << row;
  EXPECT_TRUE(commands.contains("FM 0," + kDefaultFormat));

  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.featureName, "_CIRC1");
  // OK yields exactly two records: SF with the name and 2, then RP with the format. Nothing
  // reaches the host until PostRecords below hands these records on.
  EXPECT_EQ(run.records, (QStringList{"SF _CIRC1,2", "RP " + kDefaultFormat}));
  // The automatic label's number is used up, and the name is known.
  EXPECT_TRUE(IniText(InfoFile()).contains("MeasureCircle=1"));
  EXPECT_TRUE(IniText(InfoFile()).contains("Measure_CIRC1=1"));

  // The agent posts the records; the host writes the report under the name.
  PostRecords(run.records);
  // ASSERT rather than EXPECT, because back() on an empty list below must not run.
  ASSERT_EQ(Host().WrittenReports().size(), 1u);
  ASSERT_FALSE(Host().Cmm()->Reports().empty());
  EXPECT_EQ(Host().Cmm()->Reports().back().name, "_CIRC1");
}

TEST_F(ReportWindowTest, NameBoxTakesLettersDigitsAndUnderscoreOnly) {
  host::SimulatedHostOptions options;
  // This host limits names to 10 characters, so the 14-letter name typed below is cut short.
  options.context.hostVersion = QStringLiteral("0");  // an old host: names of 10 characters
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  QString typed, longName, pasted;
  int beepsTyping = 0, beepsPasting = 0;
  RunReport([&](FormInspectionRpt& report) {
    forms::TextBox* box = Box(report, "txtFeatureName");
    box->SetText(QString());
    // Resetting the counter here isolates the beeps of this typing from any caused by the SetText
    // before it.
    forms::ResetBeepCount();
    test::Type(box, "bc_1!");
    typed = box->Text();
    beepsTyping = forms::BeepCount();

    box->SetText(QString());
    test::Type(box, "ABCDEFGHIJKLMN");
    longName = box->Text();

    // Text that arrives whole keeps to the same rule.
    forms::ResetBeepCount();
    box->SetText("a/../b=1\n[X]");
    pasted = box->Text();
    beepsPasting = forms::BeepCount();
    test::Click(Button(report, "cmdCancel"));
  });
  // Typed letters are raised to capitals and "!" is refused with a beep: "bc_1!" becomes "BC_1"
  // with one beep.
  EXPECT_EQ(typed, "BC_1");
  EXPECT_EQ(beepsTyping, 1);
  // Keys past the tenth are dropped: "ABCDEFGHIJKLMN" keeps "ABCDEFGHIJ". Beeps are not counted
  // for this step.
  EXPECT_EQ(longName, "ABCDEFGHIJ");
  // "a/../b=1\n[X]" loses its slash, dots, equals sign, newline and brackets, and its letters are
  // raised, giving "AB1X". The whole paste beeps once, not once per dropped character.
  EXPECT_EQ(pasted, "AB1X");
  EXPECT_EQ(beepsPasting, 1);
}

TEST_F(ReportWindowTest, RejectedNamesKeepTheWindowOpen) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* name;
    bool rejected;
  };
  const Case cases[] = {{"F3", true}, {"FR", true}, {"_X", true}, {"F10", false}};
  std::vector<std::function<void(forms::Form&)>> messages;
  QStringList texts;
  // Each rejected name shows one message box, so one answer handler is queued per rejected case,
  // in the same order the names are tried.
  for (const Case& c : cases) {
    if (!c.rejected) continue;
    // Each handler records the message's text from lblMsg and then answers 1, which closes the
    // message and returns to the window.
    messages.push_back([&texts](forms::Form& box) {
      texts << dynamic_cast<forms::Label*>(box.FindControl("lblMsg"))->Caption();
      test::AnswerMessageWith(1)(box);
    });
  }
  QStringList stillOpen;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        for (const Case& c : cases) {
          forms::TextBox* box = Box(report, "txtFeatureName");
          box->SetText(c.name);
          test::Click(Button(report, "cmdOK"));
          // Only a rejected name leaves the window visible. F10 comes last in the list, so the
          // loop never touches the window after it has closed.
          if (report.Visible()) {
            stillOpen << c.name;
            // The desktop activates the window again once the message has
            // gone (the offscreen platform leaves that to the test).
            report.Widget()->activateWindow();
            // After a rejection, focus must return to the name box within 2000 ms.
            EXPECT_TRUE(forms::WaitUntil([box] { return box->HasFocus(); }, 2000)) << c.name;
          }
        }
      },
      messages);
  EXPECT_EQ(stillOpen, (QStringList{"F3", "FR", "_X"}));
  // All three rejections show the same message, resource 121048.
  EXPECT_EQ(texts, (QStringList{Str(121048), Str(121048), Str(121048)}));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.featureName, "F10");
  // A name other than the automatic label leaves its number free.
  EXPECT_FALSE(IniText(InfoFile()).contains("MeasureCircle="));
}

// The name is set while tab 1 is selected. Rejecting it must select tab 0, where the name box is;
// a second OK with BC2 then closes the window.
TEST_F(ReportWindowTest, ARejectedNameOnTheNomTolTabBringsTheNameBack) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  bool open = false;
  int tab = -1;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        Box(report, "txtFeatureName")->SetText("F3");
        dynamic_cast<forms::TabStrip*>(report.FindControl("tabReport"))->SetSelectedIndex(1);
        test::Click(Button(report, "cmdOK"));
        open = report.Visible();
        tab = dynamic_cast<forms::TabStrip*>(report.FindControl("tabReport"))->SelectedIndex();
        Box(report, "txtFeatureName")->SetText("BC2");
        test::Click(Button(report, "cmdOK"));
      },
      {test::AnswerMessageWith(1)});
  EXPECT_TRUE(open);
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.featureName, "BC2");
}

TEST_F(ReportWindowTest, ANameUsedBeforeIsAskedAbout) {
  host::InstallationOptions installation;
  // Seeding SupportFunctions/MeasureBC1=1 makes BC1 a name used before. This is the same kind of
  // entry OK writes for a new name.
  installation.programEntries[QStringLiteral("SupportFunctions")][QStringLiteral("MeasureBC1")] =
      QStringLiteral("1");
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  // Snapshot of the info file, used to show that answering No writes nothing.
  const QString fileBefore = IniText(InfoFile());
  QString question;
  bool openAfterNo = false;
  QString fileAfterNo;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        Box(report, "txtFeatureName")->SetText("BC1");
        test::Click(Button(report, "cmdOK"));  // No
        openAfterNo = report.Visible();
        fileAfterNo = IniText(InfoFile());
        test::Click(Button(report, "cmdOK"));  // Yes
      },
      {test::AnswerMessageWith(7, &question), test::AnswerMessageWith(6)});
  // The question is resource 121058 formatted with the name.
  EXPECT_EQ(question, text::FormatResString(121058, Variant("BC1")));
  EXPECT_TRUE(openAfterNo);
  EXPECT_EQ(fileAfterNo, fileBefore);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.records.first(), "SF BC1,2");
}

// The expected outcome for one button. It gives the run's result code (1 OK, 4 Repeat, 5
// Remeasure, 2 Cancel), whether records come out, and whether the saved column and row layout is
// kept.
struct ButtonCase {
  const char* button;
  std::int16_t result;
  bool records;
  bool layoutKept;
};
// gtest uses this to print only the button's name for a failing parameter.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.button; }

const ButtonCase kButtonCases[] = {{"cmdOK", 1, true, false},
                                   {"cmdRepeat", 4, true, true},
                                   {"cmdRemeasure", 5, false, true},
                                   {"cmdCancel", 2, false, false}};

class ReportButtonTest : public ReportWindowTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ReportButtonTest, EachButtonLeavesItsRecordsAndLayout) {
  const ButtonCase& c = GetParam();
  // A name used before: Remeasure doesn't check the name, so no question.
  host::InstallationOptions installation;
  // Seeding the automatic name _CIRC1 as used makes OK and Repeat ask a question, which is
  // answered 6. Cancel and Remeasure ask nothing.
  installation.programEntries[QStringLiteral("SupportFunctions")][QStringLiteral("Measure_CIRC1")] =
      QStringLiteral("1");
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  // Captured before the correction, so the Cancel case can show the host got its old value back.
  const double nominal = HostValue(2, 1);
  std::vector<std::function<void(forms::Form&)>> more;
  // Only buttons that produce records check the name, so only they need an answer queued.
  if (c.records) more.push_back(test::AnswerMessageWith(6));
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        // A correction on the way: Cancel must take it back.
        test::Type(DataBox(report, 0, 1), "12.5");
        test::Click(Button(report, c.button));
      },
      more);
  EXPECT_EQ(run.result, c.result);
  EXPECT_EQ(!run.records.isEmpty(), c.records);
  if (c.records) {
    // The correction comes out first, as DV with host row 2, column 1 and the typed value.
    EXPECT_EQ(run.records.first(), "DV 2,1,12.5");
    EXPECT_EQ(run.featureName, "_CIRC1");
  }
  EXPECT_EQ(Measure().SavedColumns()->Count() > 0, c.layoutKept);
  EXPECT_EQ(Measure().SavedRows()->Count() > 0, c.layoutKept);
  // Only Cancel restores the host's value. Remeasure posts no records, yet the host still holds
  // 12.5 afterwards.
  if (c.result == 2) {
    EXPECT_EQ(HostValue(2, 1), nominal);
  } else {
    EXPECT_EQ(HostValue(2, 1), 12.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ReportButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                           // Each instance is named from its button through CaseName, so failures
                           // read by button.
                           return test::CaseName(info.param.button);
                         });

TEST_F(ReportWindowTest, NoProgramInformationFileIsToldAndNothingIsCounted) {
  host::InstallationOptions installation;
  // An empty program name gives no program information file.
  installation.programName.clear();
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  QString told;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) { test::Click(Button(report, "cmdOK")); },
                                  {}, {test::AnswerMessageWith(1, &told)});
  // The notice is resource 121059.
  EXPECT_EQ(told, Str(121059));
  // The label starts from 1, and OK with it is not an error.
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.featureName, "_CIRC1");
  EXPECT_EQ(run.records.first(), "SF _CIRC1,2");
}

}  // namespace
}  // namespace corvimo::report::testing
