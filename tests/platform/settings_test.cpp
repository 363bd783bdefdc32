/*
 * Tests the settings helpers. The install folder and its Bin folder are read from the host key's
 * InstallDirectory, and a missing host key raises the open error. ReadIniString and WriteIniString
 * store single values in INI files, and catalogue functions build value and key names. Each
 * registry test writes its own ScopedRegistry, and the INI tests work in temporary folders.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "automation/error.h"
#include "support/failing_files.h"
#include "support/scoped_registry.h"

using corvimo::automation::AutomationError;
using corvimo::platform::GetBinDirectory;
using corvimo::platform::GetInstallDirectory;
using corvimo::platform::ReadIniString;
using corvimo::platform::WriteIniString;
using corvimo::test::ScopedRegistry;
namespace settings = corvimo::platform::settings;

TEST(Settings, InstallFoldersComeFromTheHostsKey) {
  ScopedRegistry registry;
  struct Case {
    const char* body;
    const char* install;
  };
  // The value is trimmed of blanks. A missing value gives an empty folder, and then Bin is just
  // "\Bin", because "\Bin" is always appended.
  for (const Case& c : {Case{"\"InstallDirectory\"=\"  /opt/host  \"", "/opt/host"},
                        Case{"\"InstallDirectory\"=\"C:\\\\Host\"", "C:\\Host"}, Case{"", ""}}) {
    registry.Write(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Quorivant\\Settings]\n") +
                   QString::fromUtf8(c.body));
    EXPECT_EQ(GetInstallDirectory(), QString::fromUtf8(c.install)) << c.body;
    EXPECT_EQ(GetBinDirectory(), QString::fromUtf8(c.install) + QStringLiteral("\\Bin")) << c.body;
  }
}

// With only Common in the hive, RegEntry's 5001 open error passes straight out of GetBinDirectory.
TEST(Settings, AMissingHostKeyRaisesTheOpenError) {
  ScopedRegistry registry;
  registry.Write(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]"));
  try {
    GetBinDirectory();
    FAIL() << "no error raised";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), 5001);
    EXPECT_EQ(e.Source(), QStringLiteral("RegEntry.OpenInternal"));
  }
}

TEST(Settings, IniReadsAndWrites) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Part.ini"));
  // Reading from a file that does not exist yet gives empty text.
  EXPECT_EQ(ReadIniString(file, settings::kMeasureWizardSection, settings::kModeKey), QString());
  // A successful write returns 1 and creates the file.
  EXPECT_EQ(WriteIniString(file, settings::kLastSeqUsedSection, QStringLiteral("MeasureCircle"),
                           QStringLiteral("5")),
            1);
  // Section and key names match regardless of case.
  EXPECT_EQ(ReadIniString(file, QStringLiteral("lastsequsED"), QStringLiteral("MEASURECIRCLE")),
            QStringLiteral("5"));
  EXPECT_EQ(ReadIniString(file, settings::kLastSeqUsedSection, QStringLiteral("MeasureRectangle")),
            QString());

  // The system's own paths use "\".
  QString systemPath = file;
  systemPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(ReadIniString(systemPath, settings::kLastSeqUsedSection, QStringLiteral("MeasureCircle")),
            QStringLiteral("5"));

  // A value longer than the read buffer comes back cut.
  const QString longValue(5000, u'7');
  EXPECT_EQ(WriteIniString(file, QStringLiteral("Long"), QStringLiteral("V"), longValue), 1);
  // Of the 5000 characters, only the first 4095 come back.
  EXPECT_EQ(ReadIniString(file, QStringLiteral("Long"), QStringLiteral("V")), longValue.left(4095));

  // A write into a missing folder returns 0.
  EXPECT_EQ(WriteIniString(dir.filePath(QStringLiteral("missing/Part.ini")), QStringLiteral("A"),
                           QStringLiteral("k"), QStringLiteral("v")),
            0);

  // A full disk: the write says so and the file keeps what it had.
  EXPECT_EQ(corvimo::test::OnAFullDisk([&] {
              // The failed write returns 0, and the read below still finds the earlier "5".
              return WriteIniString(file, settings::kLastSeqUsedSection, QStringLiteral("MeasureCircle"),
                                    QStringLiteral("6"));
            }),
            0);
  EXPECT_EQ(ReadIniString(file, settings::kLastSeqUsedSection, QStringLiteral("MeasureCircle")),
            QStringLiteral("5"));
}

// A path of blanks is no file: reading finds nothing and writing writes
// nothing, even where a file of that name happens to exist in the current
// folder.
TEST(Settings, ABlankIniPathIsNoFile) {
  QTemporaryDir dir;
  const QString previousFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // A file named " " in the current folder would be found if blank paths were opened as relative
  // names, so its presence tests that they are not.
  QFile planted(dir.filePath(QStringLiteral(" ")));
  ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
  planted.write("[A]\nk=1\n");
  planted.close();
  for (const char* blank : {"", " ", "   ", "\t "}) {
    const QString path = QString::fromLatin1(blank);
    EXPECT_EQ(ReadIniString(path, QStringLiteral("A"), QStringLiteral("k")), QString()) << '"' << blank << '"';
    EXPECT_EQ(WriteIniString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")), 0)
        << '"' << blank << '"';
  }
  QDir::setCurrent(previousFolder);
  // Afterwards the folder holds only the planted file, with its text unchanged, so no blank path
  // was read or written.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral(" ")});
  ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
  EXPECT_EQ(planted.readAll(), "[A]\nk=1\n");
}

TEST(Settings, CatalogueNames) {
  // Indexes are padded to two digits after "MRU".
  EXPECT_EQ(settings::MruValueName(0), QStringLiteral("MRU00"));
  EXPECT_EQ(settings::MruValueName(12), QStringLiteral("MRU12"));
  // Each catalogue key is the user's key, then InspectionDefaults, then the table's name.
  EXPECT_EQ(settings::HeadingsKey(QStringLiteral("Users\\Jo")),
            QStringLiteral("Users\\Jo\\InspectionDefaults\\Headings"));
  EXPECT_EQ(settings::ColumnsKey(QStringLiteral("U")), QStringLiteral("U\\InspectionDefaults\\Columns"));
  // With kCircleTypeWord, the rows key ends in "Circle".
  EXPECT_EQ(settings::RowsKey(QStringLiteral("U"), settings::kCircleTypeWord),
            QStringLiteral("U\\InspectionDefaults\\Circle"));
}
