// A laid-out host installation read back the way the agent reads it: through
// RegEntry, the settings locations, the INI functions and the string lookup.
#include "host/installation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "host/report_graphics.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "support/failing_files.h"
#include "support/host_installation.h"
#include "sys/string_table.h"

namespace corvimo::host {
namespace {

using platform::ReadIniString;
using platform::RegEntry;
namespace keys = platform::settings;

// Reads one string value the way the agent does: it opens the key and asks for the named value. A
// missing key or value shows up only as a mismatch against the expected text.
QString Read(const QString& key, const char* value) {
  RegEntry entry;
  entry.OpenKey(key);
  return entry.GetString(QString::fromLatin1(value));
}

TEST(Installation, RegistryHoldsEveryKeyAndDefaultTheAgentReads) {
  corvimo::test::HostInstallation install;
  ASSERT_TRUE(install.Ok());
  // The fixture lays out an installation and points the registry at it; the user key and the
  // folder come from that installation, so the cases can build keys and expected values from them.
  const QString user = install->userKey;
  const QString folder = install->folder;

  struct Case {
    QString key;
    const char* value;
    QString expected;
  };
  // The headings, columns and rows keys are built by the settings helpers from the user key, so a
  // change in how those helpers name keys shows up here as missing values.
  const Case cases[] = {
      {QStringLiteral("Common"), "DefaultLanguage", QStringLiteral("1033")},
      {QStringLiteral("Common"), "InstallDirectory", folder},
      {QStringLiteral("Quorivant\\Settings"), "InstallDirectory", folder},
      {keys::HeadingsKey(user), "FeatureName", QStringLiteral("true")},
      {keys::HeadingsKey(user), "FeatureType", QStringLiteral("true")},
      {keys::HeadingsKey(user), "SeqNum", QStringLiteral("true")},
      {keys::HeadingsKey(user), "IDData", QStringLiteral("false")},
      {keys::HeadingsKey(user), "DisplayValues", QStringLiteral("true")},
      {keys::HeadingsKey(user), "ColumnTitles", QStringLiteral("true")},
      {keys::HeadingsKey(user), "FeatureGraph", QStringLiteral("true")},
      {keys::ColumnsKey(user), "Bilateral", QStringLiteral("A,N,P,M,D,O")},
      {keys::ColumnsKey(user), "Limit", QStringLiteral("A,N,P,M,D,O")},
      {keys::RowsKey(user, QStringLiteral("Circle")), "Rows", QStringLiteral("1,2,DI,PS")},
      {user + QStringLiteral("\\InspectionDefaults"), "Rows", QStringLiteral("1,2,3")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.key, c.value), c.expected) << c.key.toStdString() << " " << c.value;
  }
  // Every feature type word has its row list, and the recent identification
  // texts' key exists for the report to open.
  const QMap<QString, QString> rowLists = DefaultRowLists();
  // Every entry in the default row lists must have been written under its feature type's Rows key;
  // the entry with an empty key is passed over, and only named types are checked.
  for (auto it = rowLists.cbegin(); it != rowLists.cend(); ++it) {
    if (it.key().isEmpty()) continue;
    EXPECT_EQ(Read(keys::RowsKey(user, it.key()), "Rows"), it.value()) << it.key().toStdString();
  }
  // The recent identification key must exist even when no identification texts were given.
  EXPECT_TRUE(RegEntry().TestKey(QStringLiteral("Common\\ISData")));
  EXPECT_EQ(platform::GetInstallDirectory(), folder);
  EXPECT_TRUE(QFileInfo(install->registryFile).isFile());
}

TEST(Installation, ProgramFilesStringTablesHelpAndGraphicsLibraryAreInPlace) {
  InstallationOptions options;
  // programEntries map a section to its keys and values, which are written into the program
  // information file.
  options.programEntries[QStringLiteral("MeasureWizard")][QStringLiteral("Mode")] = QStringLiteral("1");
  options.programEntries[QStringLiteral("LastSeqUsed")][QStringLiteral("MeasureCircle")] =
      QStringLiteral("4");
  corvimo::test::HostInstallation install(options);
  ASSERT_TRUE(install.Ok());

  const QString ini = install->programInformationFile;
  // With the default program name, the information file lies in the installation's Parts folder as
  // Flange.ini.
  EXPECT_TRUE(ini.endsWith(QLatin1String("/Parts/Flange.ini")));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("MeasureWizard"), QStringLiteral("Mode")), QLatin1String("1"));
  // The section is asked for in lower case and still found, so the lookup must not depend on the
  // case of section names.
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("lastseqused"), QStringLiteral("MeasureCircle")),
            QLatin1String("4"));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // The SupportFunctions section is written even though the options name only the other two.
  for (const char* section : {"[MeasureWizard]", "[LastSeqUsed]", "[SupportFunctions]"}) {
    EXPECT_TRUE(text.contains(section)) << section;
  }

  // The Bin folder the settings locations name holds what the agent loads
  // from it.
  const QString bin = QDir(install->binFolder).absolutePath();
  // The settings may give the Bin folder with backslashes, so they are turned into slashes and the
  // path is cleaned before comparing.
  EXPECT_EQ(QDir::cleanPath(platform::GetBinDirectory().replace(QLatin1Char('\\'), QLatin1Char('/'))), bin);
  // Each string table, English and German, must parse, not merely exist.
  for (const char* table : {"ENU110000.DLL", "ENU119000.DLL", "ENU121000.DLL", "DEU119000.DLL"}) {
    const QString path = QDir(bin).filePath(QString::fromLatin1(table));
    EXPECT_TRUE(sys::StringTable::ReadFile(path).has_value()) << table;
  }
  for (const char* help : {"ENUQV.chm", "DEUQV.chm"}) {
    QFile helpFile(QDir(bin).filePath(QString::fromLatin1(help)));
    ASSERT_TRUE(helpFile.open(QIODevice::ReadOnly)) << help;
    const QByteArray html = helpFile.readAll();
    // Both help files must carry the anchors for topics 12000 and 3003.
    EXPECT_TRUE(html.contains("id=\"topic-12000\"")) << help;
    EXPECT_TRUE(html.contains("id=\"topic-3003\"")) << help;
  }
  // Loading the graphics library from Bin must succeed; on failure, Error says why.
  const ReportGraphicsLibrary library(bin);
  EXPECT_TRUE(library.Loaded()) << library.Error().toStdString();
}

TEST(Installation, OptionsLeaveOutAndChangeParts) {
  InstallationOptions options;
  // Each option changes one part of the layout: no program name means no program information file,
  // and no Quorivant settings means no Settings key.
  options.programName.clear();
  options.withQuorivantSettings = false;
  options.userKey = QStringLiteral("Quorivant\\Users\\Anna");
  // identification turns IDData on, against the default of false checked above; the recent texts
  // become MRU00 and MRU01 in the order given.
  options.identification = true;
  options.rows[QStringLiteral("Circle")] = QStringLiteral("X,Y,Z");
  options.recentIdentifications = {QStringLiteral("Lot 7"), QStringLiteral("Lot 6")};
  corvimo::test::HostInstallation install(options);
  ASSERT_TRUE(install.Ok());

  EXPECT_TRUE(install->programInformationFile.isEmpty());
  EXPECT_EQ(install->MakeContextSettings().programInformationFile, QString());
  EXPECT_EQ(install->MakeContextSettings().userKey, QLatin1String("Quorivant\\Users\\Anna"));
  EXPECT_FALSE(RegEntry().TestKey(QStringLiteral("Quorivant\\Settings")));
  EXPECT_EQ(Read(keys::HeadingsKey(options.userKey), "IDData"), QLatin1String("true"));
  EXPECT_EQ(Read(keys::RowsKey(options.userKey, QStringLiteral("Circle")), "Rows"), QLatin1String("X,Y,Z"));
  EXPECT_EQ(Read(QStringLiteral("Common\\ISData"), "MRU00"), QLatin1String("Lot 7"));
  EXPECT_EQ(Read(QStringLiteral("Common\\ISData"), "MRU01"), QLatin1String("Lot 6"));
}

TEST(Installation, ReportsWhatItCannotDo) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  QTemporaryDir target;
  ASSERT_TRUE(target.isValid());
  InstallationOptions options;
  // An empty program folder fails the string table copy first.
  options.programFolder = empty.path();  // no string tables there
  QString error;
  EXPECT_FALSE(LayOutInstallation(target.path(), options, &error).has_value());
  EXPECT_TRUE(error.contains(QLatin1String("string tables"))) << error.toStdString();

  options.copyStringTables = false;
  // With the tables left out, the next thing missing is the graphics library, so its file name
  // shows in the error.
  EXPECT_FALSE(LayOutInstallation(target.path(), options, &error).has_value());
  EXPECT_TRUE(error.contains(QLatin1String("Plenwick.so"))) << error.toStdString();

  // A folder that cannot be made: below a plain file.
  QFile blocker(target.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // No folder can be made below a plain file, so the layout must fail with default options too.
  EXPECT_FALSE(LayOutInstallation(target.filePath(QStringLiteral("file/install")), {}, &error).has_value());
  EXPECT_FALSE(error.isEmpty());
}

// On a disk that fills up during the setup, the setup fails: it never
// leaves the hive, a string table or a help file cut short and calls the
// installation done. (The libraries are left out: their copies are far
// bigger than the room left and fail on their own.)
TEST(Installation, ADiskThatFillsUpFailsTheSetup) {
  QTemporaryDir target;
  ASSERT_TRUE(target.isValid());
  InstallationOptions options;
  // The graphics library and the class registry are left out, so only the small files meet the
  // full disk.
  options.copyGraphicsLibrary = false;
  options.withClassRegistry = false;
  QString error;
  bool laidOut = true;
  {
    // The disk stays limited to 1 KiB only for this block, while the object lives.
    const corvimo::test::ScopedFullDisk roomFor1KiB(1024);
    laidOut = LayOutInstallation(target.path(), options, &error).has_value();
  }
  EXPECT_FALSE(laidOut);
  EXPECT_FALSE(error.isEmpty());
  // A failed run must leave nothing in the target that stops a second run with room from
  // finishing.
  EXPECT_TRUE(LayOutInstallation(target.path(), options, &error).has_value()) << "with room again";
}

TEST(Installation, FixtureRestoresTheRegistryVariable) {
  // The fixture sets CORVIMO_REGISTRY to its own registry file while it lives and puts back the
  // earlier value when it is destroyed. The variable is unset at the end so that later tests do
  // not see it.
  qputenv("CORVIMO_REGISTRY", "/nowhere/registry.reg");
  {
    corvimo::test::HostInstallation install;
    ASSERT_TRUE(install.Ok());
    EXPECT_EQ(qEnvironmentVariable("CORVIMO_REGISTRY"), install->registryFile);
  }
  EXPECT_EQ(qEnvironmentVariable("CORVIMO_REGISTRY"), QLatin1String("/nowhere/registry.reg"));
  qunsetenv("CORVIMO_REGISTRY");
}

TEST(ReportGraphicsLibrary, FileNameAndLoadingRule) {
  // An extension of .DLL in either case is replaced by .so, and a name with no extension gets .so
  // added.
  EXPECT_EQ(SharedLibraryFileName(QStringLiteral("Plenwick.DLL")), QLatin1String("Plenwick.so"));
  EXPECT_EQ(SharedLibraryFileName(QStringLiteral("Plenwick.dll")), QLatin1String("Plenwick.so"));
  EXPECT_EQ(SharedLibraryFileName(QStringLiteral("Plenwick")), QLatin1String("Plenwick.so"));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Without the library, Paint returns 0 and the error mentions that the file is missing.
  const ReportGraphicsLibrary missing(folder.path());
  EXPECT_FALSE(missing.Loaded());
  EXPECT_TRUE(missing.Error().contains(QLatin1String("missing")));
  EXPECT_EQ(missing.Paint(0, 0, 0, 0), 0);

  // A file with the right name that is no shared object must also fail to load and give a reason.
  QFile notALibrary(folder.filePath(QStringLiteral("Plenwick.so")));
  ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
  notALibrary.write("not a shared object");
  notALibrary.close();
  const ReportGraphicsLibrary broken(folder.path());
  EXPECT_FALSE(broken.Loaded());
  EXPECT_FALSE(broken.Error().isEmpty());
}

}  // namespace
}  // namespace corvimo::host
