// The report window's Help: the report's topic opens as a page of its own in
// the host's language, and help that nothing can open is said so.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/help.h"
#include "report_fixture.h"
#include "support/message_answers.h"
#include "support/help_opener.h"
#include "support/modal_answers.h"
#include "sys/paths.h"
#include "text/string_res.h"

namespace corvimo::report::testing {
namespace {

using automation::Variant;

class ReportHelpTest : public ReportWindowTest {
 protected:
  // Opens the report of a host in the language, presses Help and returns
  // the page the address handed to the desktop's opener shows.
  void PressHelp(std::int32_t language, const char* page, const char* heading) {
    host::SimulatedHostOptions options;
    options.context.language = language;
    MeasureOn({}, options);
    ASSERT_FALSE(HasFatalFailure());
    // The wizard finds the host's help file when it is set up.
    ASSERT_TRUE(platform::FindHelpFile(language, QStringLiteral("QV")));
    corvimo::test::RecordingHelpOpener opener;
    RunReport([](FormInspectionRpt& report) {
      test::Click(Button(report, "cmdHelp"));
      test::Click(Button(report, "cmdCancel"));
    });
    ASSERT_EQ(opener.Addresses().size(), 1u);
    const QUrl address = opener.Addresses()[0];
    EXPECT_TRUE(address.path().endsWith(QLatin1String(page))) << address.toString().toStdString();
    QFile shown(address.toLocalFile());
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly)) << address.toString().toStdString();
    EXPECT_TRUE(QString::fromUtf8(shown.readAll()).contains(QString::fromUtf8(heading)));
  }
};

TEST_F(ReportHelpTest, HelpOpensTheReportsTopicInEnglish) {
  PressHelp(1033, "/ENUQV/12000.html", "Inspection report");
}

TEST_F(ReportHelpTest, HelpOpensTheReportsTopicInGerman) {
  PressHelp(1031, "/DEUQV/12000.html", "Prüfbericht");
}

TEST_F(ReportHelpTest, HelpThatNothingOpensSaysSo) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    const char* what;
    bool helpFile;
    std::int32_t message;
  } cases[] = {
      {"no help file", false, 119042},
      {"no program opens it", true, 119053},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetCurrentHelpFile(QString());
    if (c.helpFile) {
      ASSERT_TRUE(platform::FindHelpFile(1033, QStringLiteral("QV")));
    }
    corvimo::test::RecordingHelpOpener opener(false);
    QString message;
    const ReportRun run = RunReport(
        [](FormInspectionRpt& report) {
          test::Click(Button(report, "cmdHelp"));
          test::Click(Button(report, "cmdCancel"));
        },
        {test::AnswerMessageWith(1, &message)});
    EXPECT_EQ(run.result, 2);
    // The file as the file system names it, with no separator of the host's.
    const QString file = sys::ToNativePath(platform::CurrentHelpFile());
    const QString expected =
        c.helpFile ? text::FormatResString(c.message, Variant(file)) : text::GetResString(c.message);
    EXPECT_EQ(message, expected);
    EXPECT_FALSE(message.contains(QLatin1Char('\\'))) << message.toStdString();
  }
  platform::SetCurrentHelpFile(QString());
}

}  // namespace
}  // namespace corvimo::report::testing
