// What the report keeps and what it can't do without: the operator's heading
// choices and recent identifications in the registry, the records when the
// library refuses them, and the faults that end the report as cancelled.
#include "report/report_window.h"

#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "report_fixture.h"
#include "support/case_names.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "touch/form_keyboard.h"

#include <gtest/gtest.h>

namespace corvimo::report::testing {
namespace {

using automation::Variant;
namespace keys = platform::settings;

QString RegistryValue(const QString& key, const QString& name) {
  platform::RegEntry registry;
  if (!registry.TestKey(key)) return QStringLiteral("<no key>");
  registry.OpenKey(key);
  return registry.GetString(name);
}

// Opens a report that never shows: Invoke fails before the window does.
std::int16_t InvokeUnshown(ReportWindowTest& test, agent::Measure& measure,
                           const automation::ObjectRef& agent) {
  (void)test;
  FormInspectionRpt window;
  std::int16_t mode = 0;
  QString name = QStringLiteral("unchanged");
  bool touch = false, large = false;
  const std::int16_t result =
      window.Invoke(mode, agent, name, touch, large, *measure.SavedRows(), *measure.SavedColumns());
  EXPECT_EQ(name, "unchanged");
  EXPECT_FALSE(window.IsLoaded());
  return result;
}

TEST_F(ReportWindowTest, HeadingChoicesAreKeptForTheOperator) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  bool colHeadEnabled = true, graphEnabled = true;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    test::Click(Check(report, "chkColHead"));  // no column titles: "&"
    test::Click(Check(report, "chkCharClass"));
    test::Click(Check(report, "chkShowValues"));  // no values: no "RP" at all
    colHeadEnabled = Check(report, "chkColHead")->Enabled();
    graphEnabled = Check(report, "chkShowGraph")->Enabled();
    test::Click(Check(report, "chkShowValues"));  // values again; titles and graph stay off
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_FALSE(colHeadEnabled);
  EXPECT_FALSE(graphEnabled);
  EXPECT_EQ(run.records.last(), "RP %?#&^ANPMDO:X,Y,DI,TP");
  const QString headings = keys::HeadingsKey(Installation().userKey);
  EXPECT_EQ(RegistryValue(headings, "DisplayValues"), "true");
  EXPECT_EQ(RegistryValue(headings, "ColumnTitles"), "false");
  EXPECT_EQ(RegistryValue(headings, "FeatureGraph"), "false");
  EXPECT_EQ(RegistryValue(headings, "IDData"), "false");
  // Only read: the name, type and number headings.
  EXPECT_EQ(RegistryValue(headings, "FeatureName"), "true");

  // The next report starts from what this one kept.
  QStringList checks;
  RunReport([&](FormInspectionRpt& report) {
    for (const char* name : {"chkShowValues", "chkColHead", "chkShowGraph"}) {
      checks << QString::number(Check(report, name)->Value());
    }
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_EQ(checks, (QStringList{"1", "0", "0"}));
}

TEST_F(ReportWindowTest, IdentificationsAreRecordedAndRemembered) {
  host::InstallationOptions installation;
  installation.recentIdentifications = {"Lot 7", "Lot 6"};
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  QStringList offered;
  bool checkedBefore = true, checkedAfterTyping = false, checkedAfterClearing = true, boxEnabled = true;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    forms::ComboBox* recent = Combo(report, "cboIDData");
    for (int i = 0; i < recent->ListCount(); ++i) offered << recent->List(i);
    checkedBefore = Check(report, "chkIDData")->Value() == forms::kChecked;
    EXPECT_FALSE(Box(report, "txtID")->Enabled());
    test::Click(Check(report, "chkIDData"));
    test::Type(Box(report, "txtID"), "Lot 8");
    checkedAfterTyping = Check(report, "chkIDData")->Value() == forms::kChecked;
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_EQ(offered, (QStringList{"Lot 7", "Lot 6"}));
  EXPECT_FALSE(checkedBefore);
  EXPECT_TRUE(checkedAfterTyping);
  EXPECT_EQ(run.records, (QStringList{"SF _CIRC1,2", "ID Lot 8", "RP %?#!ANPMDO:X,Y,DI,TP"}));
  const QString isData = QString::fromLatin1(keys::kIsDataKey);
  EXPECT_EQ(RegistryValue(isData, "MRU00"), "Lot 8");
  EXPECT_EQ(RegistryValue(isData, "MRU01"), "Lot 7");
  EXPECT_EQ(RegistryValue(isData, "MRU02"), "Lot 6");

  // A text from the list is not added again; clearing the text unchecks the
  // box, and an empty text gives no record even when checked again.
  const ReportRun again = RunReport([&](FormInspectionRpt& report) {
    forms::ComboBox* recent = Combo(report, "cboIDData");
    recent->SetListIndex(1);  // "Lot 7", chosen as a click would
    EXPECT_EQ(Box(report, "txtID")->Text(), "Lot 7");
    Box(report, "txtID")->SetText(QString());
    checkedAfterClearing = Check(report, "chkIDData")->Value() == forms::kChecked;
    test::Click(Check(report, "chkIDData"));
    boxEnabled = Box(report, "txtID")->Enabled();
    test::Click(Button(report, "cmdOK"));
  });
  EXPECT_FALSE(checkedAfterClearing);
  EXPECT_TRUE(boxEnabled);
  EXPECT_FALSE(again.records.join('|').contains("ID "));
}

TEST_F(ReportWindowTest, ANewIdentificationWithTwentyOneKeptDropsTheOldest) {
  host::InstallationOptions installation;
  for (int i = 20; i >= 0; --i) installation.recentIdentifications << QStringLiteral("Lot %1").arg(i);
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  RunReport([&](FormInspectionRpt& report) {
    test::Click(Check(report, "chkIDData"));
    test::Type(Box(report, "txtID"), "Lot 21");
    test::Click(Button(report, "cmdOK"));
  });
  const QString isData = QString::fromLatin1(keys::kIsDataKey);
  EXPECT_EQ(RegistryValue(isData, "MRU00"), "Lot 21");
  EXPECT_EQ(RegistryValue(isData, "MRU20"), "Lot 1");
  EXPECT_TRUE(RegistryValue(isData, "MRU21").isEmpty());
}

TEST_F(ReportWindowTest, OnATouchScreenTheKeyboardFillsTheTextBoxes) {
  host::SimulatedHostOptions options;
  options.context.touchScreen = true;
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  auto press = [](const QStringList& tags) {
    return [tags](forms::Form& form) {
      auto& keyboard = dynamic_cast<touch::FormKeyboard&>(form);
      for (const QString& tag : tags) test::Click(keyboard.Key(tag));
    };
  };
  QStringList clear;
  for (int i = 0; i < 6; ++i) clear << "DELETE";  // "_CIRC1"
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        ClickText(Box(report, "txtFeatureName"));
        test::Click(Check(report, "chkIDData"));
        ClickText(Box(report, "txtID"));
        test::Click(Button(report, "cmdOK"));
      },
      {press(clear + QStringList{"B", "C", "7&", "ENTER"}), press({"L", "O", "T", "SPACE", "9(", "ENTER"})});
  EXPECT_EQ(run.featureName, "BC7");
  EXPECT_EQ(run.records.mid(0, 2), (QStringList{"SF BC7,2", "ID lot 9"}));
}

TEST_F(ReportWindowTest, RecordsTheLibraryRefusesAreReported) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  automation::Call(library_, QStringLiteral("FinishCommandList"));  // the list takes no more records
  QString first, second;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) { test::Click(Button(report, "cmdOK")); },
                                  {test::AnswerMessageWith(1, &first), test::AnswerMessageWith(1, &second)});
  EXPECT_EQ(first, Str(121060));
  EXPECT_EQ(second, Str(121060));
  EXPECT_EQ(run.result, 1);
}

class ReportEndedByHostTest : public ReportWindowTest, public ::testing::WithParamInterface<const char*> {};

// OK and Repeat write the report; Repeat also keeps the layout afterwards.
TEST_P(ReportEndedByHostTest, AHostThatEndsTheJobWhileARefusedRecordIsReportedEndsTheReport) {
  const char* button = GetParam();
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  automation::Call(library_, QStringLiteral("FinishCommandList"));  // "SF" is refused
  FormInspectionRpt* window = nullptr;
  bool unloaded = false;
  const ReportRun run = RunReport(
      [&](FormInspectionRpt& report) {
        window = &report;
        test::Click(Button(report, button));
      },
      {[&](forms::Form& message) {
        // While the operator reads the message, the host calls Terminate,
        // and the agent unloads its report window.
        window->Unload();
        automation::Call(Agent(), QStringLiteral("Terminate"));
        unloaded = !window->IsLoaded();
        test::AnswerMessageWith(1)(message);
      }});
  // One message, and the report stops there: the list keeps only the end
  // record it was closed with.
  EXPECT_TRUE(unloaded);
  EXPECT_EQ(run.records, QStringList{"EJ"});
}

INSTANTIATE_TEST_SUITE_P(Buttons, ReportEndedByHostTest, ::testing::Values("cmdOK", "cmdRepeat"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return test::CaseName(info.param);
                         });

struct DefaultsCase {
  const char* name;
  std::function<void(host::InstallationOptions&)> installation;
  QString userKey;  // the operator the host names when the report opens
};
void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.name; }

const DefaultsCase kDefaultsCases[] = {
    {"an operator without defaults", [](host::InstallationOptions&) {}, "Quorivant\\Users\\Nobody"},
    {"a row that names nothing", [](host::InstallationOptions& o) { o.rows["Circle"] = "X,,Y"; }, {}},
    {"a column that names nothing", [](host::InstallationOptions& o) { o.bilateralColumns = "A,N,Q"; }, {}},
};

class ReportDefaultsTest : public ReportWindowTest, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(ReportDefaultsTest, MissingOrBrokenDefaultsEndTheReportAsCancelled) {
  const DefaultsCase& c = GetParam();
  host::InstallationOptions installation;
  c.installation(installation);
  MeasureOn(installation);
  ASSERT_FALSE(HasFatalFailure());
  if (!c.userKey.isEmpty()) Host().Context()->Settings().userKey = c.userKey;
  const double nominal = HostValue(2, 1);
  EXPECT_EQ(InvokeUnshown(*this, Measure(), Agent()), 2);
  EXPECT_EQ(HostValue(2, 1), nominal);
}

INSTANTIATE_TEST_SUITE_P(Defaults, ReportDefaultsTest, ::testing::ValuesIn(kDefaultsCases),
                         test::NamedByName());

}  // namespace
}  // namespace corvimo::report::testing
