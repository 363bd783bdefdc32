// What the agent keeps between jobs: the mode in the program information
// file, the report-every-circle flag in the registry, the sequence numbers of
// new features.
#include "agent/measure.h"

#include "agent_fixture.h"
#include "automation/error.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "support/message_answers.h"
#include "support/modal_answers.h"
#include "support/printers.h"
#include "text/string_res.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace corvimo::agent {
namespace {

using automation::Get;
using automation::Variant;
using platform::ReadIniString;
using testing::AgentOnHost;

// Each call starts from default installation options and adds exactly one program-information
// entry, stored as section, then key, then value, so every other option keeps its default.
host::InstallationOptions WithEntry(const char* section, const char* key, const char* value) {
  host::InstallationOptions options;
  options.programEntries[QString::fromLatin1(section)][QString::fromLatin1(key)] = QString::fromLatin1(value);
  return options;
}

// Writes the DisplayValues string under the user's headings key; a null value deletes the value
// instead, so the agent finds the flag missing rather than empty.
void SetDisplayValues(const QString& userKey, const char* value) {
  platform::RegEntry headings;
  headings.OpenKey(platform::settings::HeadingsKey(userKey));
  if (value == nullptr) {
    headings.DeleteValue(QStringLiteral("DisplayValues"));
  } else {
    headings.SetString(QStringLiteral("DisplayValues"), QString::fromLatin1(value));
  }
}

TEST(InspectionDefaults, ModeFromTheProgramInformationFile) {
  // Only the exact text "1" gives mode 1: "2", "yes", the empty text and even "01" all give 0, so
  // the entry is not read as a number.
  const std::pair<const char*, std::int16_t> cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"yes", 0}, {"", 0}, {"01", 0}};
  for (const auto& [text, mode] : cases) {
    SCOPED_TRACE(text);
    AgentOnHost job(WithEntry("MeasureWizard", "Mode", text));
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    EXPECT_EQ(Get(job.agent, QStringLiteral("Mode")), Variant(mode));
    // AutoMode follows Mode: it is True only when the mode read is 1.
    EXPECT_EQ(Get(job.agent, QStringLiteral("AutoMode")), Variant(mode == 1));
  }
}

TEST(InspectionDefaults, ReportCirclesFromTheRegistryFlag) {
  // "true", "1" and "Yes" give True; "false", "0", "NO" and a missing value (nullptr, which
  // deletes the value) all give False.
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"1", true},   {"Yes", true}, {"false", false},
                                                {"0", false},   {"NO", false}, {nullptr, false}};
  for (const auto& [text, flag] : cases) {
    SCOPED_TRACE(text == nullptr ? "missing" : text);
    AgentOnHost job;
    // The registry value is written after the host exists, because the user key comes from its
    // installation, and before Initialize, which reads it.
    SetDisplayValues(job.installation->userKey, text);
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    EXPECT_EQ(Get(job.agent, QStringLiteral("ReportCircles")), Variant(flag));
  }
}

TEST(InspectionDefaults, NoProgramInformationFileSwitchesTheStoreOff) {
  host::InstallationOptions options = WithEntry("MeasureWizard", "Mode", "1");
  // Clearing the program name leaves the job with no information file, so the stored "1" is never
  // read and Mode stays 0.
  options.programName.clear();
  AgentOnHost job(options);
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  EXPECT_EQ(Get(job.agent, QStringLiteral("Mode")), Variant(std::int16_t{0}));
  EXPECT_EQ(Get(job.agent, QStringLiteral("ReportCircles")), Variant(false));
  // Both calls give "1": with no file, no number is kept between calls, so the sequence never
  // advances.
  EXPECT_EQ(job.measure->MakeFeatureNamePrefix(), text::GetResString(110087) + QStringLiteral("1"));
  EXPECT_EQ(job.measure->MakeFeatureNamePrefix(), text::GetResString(110087) + QStringLiteral("1"));
}

TEST(InspectionDefaults, FeatureNamePrefixNumbersRectangularPatterns) {
  // Starting from a stored 4, each prefix takes the next number and writes it back: the first call
  // gives 5, the second 6.
  AgentOnHost job(WithEntry("LastSeqUsed", "MeasureRectangle", "4"));
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  const QString file = job.installation->programInformationFile;
  EXPECT_EQ(job.measure->MakeFeatureNamePrefix(), text::GetResString(110087) + QStringLiteral("5"));
  // The new number reaches the file at once, before the next prefix is made.
  EXPECT_EQ(ReadIniString(file, QStringLiteral("LastSeqUsed"), QStringLiteral("MeasureRectangle")),
            QStringLiteral("5"));
  EXPECT_EQ(job.measure->MakeFeatureNamePrefix(), text::GetResString(110087) + QStringLiteral("6"));
}

TEST(InspectionDefaults, FeatureNamePrefixOfABoltCircleLeavesTheFileAlone) {
  for (const char* entry : {"", "6"}) {
    SCOPED_TRACE(entry);
    // An empty entry selects default options, in which the MeasureCircle entry does not exist at
    // all.
    AgentOnHost job(*entry == '\0' ? host::InstallationOptions{} : WithEntry("LastSeqUsed", "MeasureCircle", entry));
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    QFile file(job.installation->programInformationFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes are taken before the prefix is made so they can be compared afterwards.
    const QByteArray before = file.readAll();
    file.close();
    // For the circle pattern a missing entry gives 1 and a stored 6 gives 7: the next number is
    // shown but not written back.
    const QString expected = *entry == '\0' ? QStringLiteral("1") : QStringLiteral("7");
    EXPECT_EQ(job.measure->MakeFeatureNamePrefix(), text::GetResString(110072) + expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A byte-for-byte match shows the circle prefix never writes the counter.
    EXPECT_EQ(file.readAll(), before);
  }
}

TEST(InspectionDefaults, ASequenceNumberThatIsNoNumberFailsTheRun) {
  struct Case {
    const char* entry;
    const char* error;  // the error's line of the message
  };
  // A non-numeric entry gives error 13; 32767, the top of the 16-bit signed range, gives error 6.
  for (const Case c : {Case{"abc", "Error 13: \"Value of the wrong type\""},
                       Case{"32767", "Error 6: \"Number out of range for its type\""}}) {
    SCOPED_TRACE(c.entry);
    AgentOnHost job(WithEntry("LastSeqUsed", "MeasureRectangle", c.entry), testing::HostFor(QStringLiteral("RECTANGLE")));
    auto& script = job.windows.Script();
    // The first page enters a default rectangle, and four more Next clicks carry the run to the
    // step where the prefix is made.
    script.pageActions = {testing::SetThenNext(testing::EnterDefaultRectangle), testing::Next(), testing::Next(),
                          testing::Next(), testing::Next()};
    test::ModalAnswers answers;
    test::MessageSeen seen;
    // The first modal window, the error message, is answered with button 1, and its text is
    // recorded in seen.
    answers.Then(test::ClickMessageButton(1, &seen));
    ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
    // RunToEnd still succeeds: the error is shown to the user in a message, not raised to the
    // caller.
    ASSERT_TRUE(job.RunToEnd());
    // The error, and the step of the run (6).
    EXPECT_EQ(seen.text, QStringLiteral("The measuring job was stopped by an error.\n\n") + QString::fromLatin1(c.error) +
                             QStringLiteral("\nStep 6"));
    // A run stopped by an error reports the same completion value as a cancelled job in the test
    // below.
    EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(true));
    // Only the command PR is posted to the host.
    EXPECT_EQ(job.PostedCommands(), QStringList{QStringLiteral("PR")});
  }
}

TEST(InspectionDefaults, AMissingHeadingsKeyFailsInitialize) {
  host::InstallationOptions options;
  // Without the inspection defaults the headings key is not created, so opening it fails during
  // Initialize.
  options.withInspectionDefaults = false;
  AgentOnHost job(options);
  EXPECT_FALSE(job.Initialize(QStringLiteral("CIRCLE")));
  const auto& events = job.host->Context()->MonitorEvents();
  ASSERT_EQ(events.size(), 1u);
  // Element 0 of the event data holds the registry error number, and element 1 holds the source,
  // naming the class and the method that failed.
  EXPECT_EQ(events[0].data.At(0).ToLong(), platform::regerr::OpenFailed);
  EXPECT_EQ(events[0].data.At(1).ToString(), QStringLiteral("Corvimo.Measure (RegEntry.OpenInternal)"));
}

// A finished job saves the mode and the flag; a cancelled one saves nothing.
TEST(InspectionDefaults, SavedAfterAFinishedJobOnly) {
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "cancelled");
    AgentOnHost job({}, testing::HostFor(QStringLiteral("RECTANGLE")));
    // The flag starts as "false", so a "true" after the run can only have come from the agent.
    SetDisplayValues(job.installation->userKey, "false");
    auto& script = job.windows.Script();
    script.pageActions = {testing::SetThenNext([](const automation::ObjectRef& agent) {
                            testing::EnterDefaultRectangle(agent);
                            // Mode and ReportCircles are set on the first page together with the
                            // default rectangle.
                            automation::Let(agent, QStringLiteral("Mode"), Variant(std::int16_t{1}));
                            automation::Let(agent, QStringLiteral("ReportCircles"), Variant(true));
                          }),
                          testing::Next(), testing::Next(), finish ? testing::Next() : testing::CancelJob(),
                          testing::Next()};
    ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
    ASSERT_TRUE(job.RunToEnd());
    // Completion is false for the finished job and true for the cancelled one.
    EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(!finish));
    EXPECT_EQ(ReadIniString(job.installation->programInformationFile, QStringLiteral("MeasureWizard"),
                            QStringLiteral("Mode")),
              finish ? QStringLiteral("1") : QString());
    platform::RegEntry headings;
    headings.OpenKey(platform::settings::HeadingsKey(job.installation->userKey));
    EXPECT_EQ(headings.GetString(QStringLiteral("DisplayValues")), finish ? QStringLiteral("true") : QStringLiteral("false"));
  }
}

TEST(InspectionDefaults, AnUnwritableProgramInformationFileStillFinishesTheJob) {
  // A stored sequence number of 2 is given, which the job can no longer read or update once the
  // file is replaced.
  AgentOnHost job(WithEntry("LastSeqUsed", "MeasureRectangle", "2"), testing::HostFor(QStringLiteral("RECTANGLE")));
  const QString file = job.installation->programInformationFile;
  // The information file is replaced by a folder: it reads as empty and no
  // write reaches it.
  ASSERT_TRUE(QFile::remove(file));
  // mkpath creates a directory at the file's own path.
  ASSERT_TRUE(QDir().mkpath(file));
  auto& script = job.windows.Script();
  script.pageActions = {testing::SetThenNext(testing::EnterDefaultRectangle), testing::Next(), testing::Next(),
                        testing::Next(), testing::Next()};
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  ASSERT_TRUE(job.RunToEnd());
  // The job reports a normal finish even though every read and write of the file failed.
  EXPECT_EQ(job.host->Context()->AgentCompletion(), std::optional<bool>(false));
  // The path is still a directory, so no write replaced it with a file.
  EXPECT_TRUE(QFileInfo(file).isDir());
}

}  // namespace
}  // namespace corvimo::agent
