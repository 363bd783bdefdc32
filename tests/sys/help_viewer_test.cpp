/*
 * Tests how the help viewer program is chosen per format from the environment, that a launch hands
 * the file and topic to the viewer as separate arguments without a shell, and how the program
 * folder is overridden.
 */
#include "sys/help_viewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "support/scoped_environment.h"
#include "sys/program_folder.h"

using corvimo::sys::HelpFormat;
using corvimo::sys::HelpViewerProgram;
using corvimo::sys::LaunchHelpViewer;
using corvimo::test::ScopedEnvironmentVariable;

namespace {

// No viewer set while a test runs, and afterwards the variables as they were.
struct EnvGuard {
  // Each member unsets its variable on construction and restores the earlier state when the guard
  // ends, even if the test fails.
  ScopedEnvironmentVariable chm{"CORVIMO_CHM_VIEWER", std::nullopt};
  ScopedEnvironmentVariable hlp{"CORVIMO_HLP_VIEWER", std::nullopt};
  ScopedEnvironmentVariable common{"CORVIMO_HELP_VIEWER", std::nullopt};
};

}  // namespace

TEST(HelpViewer, EachFormatHasItsViewerAndBothShareTheCommonOne) {
  EnvGuard guard;
  // With all three variables unset there is no viewer, so the launch below reports false.
  EXPECT_EQ(HelpViewerProgram(HelpFormat::Html), QString());
  EXPECT_FALSE(LaunchHelpViewer(HelpFormat::Html, QStringLiteral("/x.chm"), 1));
  qputenv("CORVIMO_HELP_VIEWER", "any-viewer");
  qputenv("CORVIMO_HLP_VIEWER", "hlp-viewer");
  // Html has no own variable set here and falls back to the common one. Classic's own variable
  // takes precedence over the common one.
  EXPECT_EQ(HelpViewerProgram(HelpFormat::Html), QStringLiteral("any-viewer"));
  EXPECT_EQ(HelpViewerProgram(HelpFormat::Classic), QStringLiteral("hlp-viewer"));
}

TEST(HelpViewer, TheViewerGetsFileAndTopicAsTheyAreWithoutAShell) {
  EnvGuard guard;
  QTemporaryDir dir;
  const QString record = dir.filePath(QStringLiteral("args"));
  const QString viewer = dir.filePath(QStringLiteral("viewer.sh"));
  QFile script(viewer);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script prints each argument on its own line into a .tmp file and then renames it, so the
  // record appears only when complete and the wait below never reads half of it.
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                   .arg(record)
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("CORVIMO_CHM_VIEWER", QFile::encodeName(viewer));

  // A file name full of shell syntax reaches the viewer as one argument.
  const QString file = dir.filePath(QStringLiteral("a b;$(touch pwned)`id`.chm"));
  ASSERT_TRUE(LaunchHelpViewer(HelpFormat::Html, file, 12000));
  QDeadlineTimer deadline(10000);
  while (!QFileInfo::exists(record) && !deadline.hasExpired()) QThread::msleep(20);
  QFile out(record);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // Exactly two lines are expected: the whole file name, spaces and all, and the topic 12000 in
  // decimal.
  EXPECT_EQ(QString::fromUtf8(out.readAll()), file + QStringLiteral("\n12000\n"));
  // Had a shell parsed the name, $(touch pwned) would have created this file in the working
  // folder.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST(ProgramFolder, TestsAndTheEnvironmentOverrideTheExecutablesFolder) {
  ScopedEnvironmentVariable programDir("CORVIMO_PROGRAM_DIR", std::nullopt);
  EXPECT_EQ(corvimo::sys::ProgramFolder(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
  // The trailing slash of the environment's folder is dropped.
  programDir.Set("/opt/agent/");
  EXPECT_EQ(corvimo::sys::ProgramFolder(), QStringLiteral("/opt/agent"));
  corvimo::sys::SetProgramFolderForTesting(QStringLiteral("/tmp/p"));
  EXPECT_EQ(corvimo::sys::ProgramFolder(), QStringLiteral("/tmp/p"));
  // An empty folder clears the testing override, so the environment variable answers again.
  corvimo::sys::SetProgramFolderForTesting(QString());
  EXPECT_EQ(corvimo::sys::ProgramFolder(), QStringLiteral("/opt/agent"));
}
