/*
 * Tests the registry functions over a hive file whose path comes from CORVIMO_REGISTRY or from a
 * default under the user's config folder. A key is named by its full path in a QString, which
 * OpenKey and CreateKey fill in and which the value functions take. ScopedRegistry gives each test
 * its own folder and hive, and the failing-files helpers make writes fail through a full disk or
 * through a folder that is a file. Each test checks the Status a call returns and, when a call
 * fails, that the hive's bytes did not change.
 */
#include "sys/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "support/failing_files.h"
#include "support/scoped_environment.h"
#include "support/scoped_registry.h"
#include "sys/reg_file.h"

namespace reg = corvimo::sys::registry;
using corvimo::test::OnAFullDisk;
using corvimo::test::PathThroughFile;
using corvimo::test::ReplaceFolderWithFile;
using corvimo::test::ScopedEnvironmentVariable;
using corvimo::test::ScopedRegistry;
using reg::Status;

namespace {

const QString kLm = QString::fromLatin1(reg::kLocalMachine);
const QString kRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick");

// Clears every write bit and leaves the file readable by owner, group and others.
void MakeReadOnly(const QString& path) {
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

TEST(Registry, AMissingHiveIsEmptyAndTheFirstWriteCreatesItWithItsFolder) {
  ScopedRegistry registry;
  // The hive lies under two folders that do not exist yet, so the first write must create both of
  // them.
  const QString nested = registry.Folder() + QStringLiteral("/deeper/still/registry.reg");
  qputenv("CORVIMO_REGISTRY", QFile::encodeName(nested));
  QString key;
  EXPECT_EQ(reg::OpenKey(kLm, QStringLiteral("SOFTWARE\\Tarnwick"), key), Status::NotFound);
  EXPECT_EQ(reg::OpenKey(kLm, QStringLiteral("SOFTWARE"), key), Status::Ok);  // always there
  ASSERT_EQ(reg::CreateKey(kLm, QStringLiteral("SOFTWARE\\Tarnwick"), key), Status::Ok);
  ASSERT_EQ(reg::SetStringValue(key, QStringLiteral("Name"), QStringLiteral("v")), Status::Ok);
  QFile file(nested);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The new file holds the header, a blank line, the key, its value and a closing blank line, all
  // with CRLF line ends.
  EXPECT_EQ(file.readAll(), QByteArray(corvimo::sys::RegFile::kHeader) +
                                "\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick]\r\n\"Name\"=\"v\"\r\n\r\n");
}

TEST(Registry, AHiveWeCannotWriteHidesItsKeys) {
  ScopedRegistry registry;
  registry.Write(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\n\"A\"=\"1\""));
  QString key;
  ASSERT_EQ(reg::OpenKey(kRoot, QStringLiteral("Common"), key), Status::Ok);
  MakeReadOnly(registry.Path());
  const QByteArray before = registry.Bytes();
  QString other;
  // Once the hive is not writable, opening a key again is refused as AccessDenied, and creating
  // one fails as a write.
  EXPECT_EQ(reg::OpenKey(kRoot, QStringLiteral("Common"), other), Status::AccessDenied);
  EXPECT_EQ(reg::CreateKey(kRoot, QStringLiteral("Other"), other), Status::WriteFailed);
  // A key opened before the change can still be read, but not written.
  QByteArray data;
  EXPECT_EQ(reg::QueryValue(key, QStringLiteral("A"), data), Status::Ok);
  EXPECT_NE(reg::SetStringValue(key, QStringLiteral("A"), QStringLiteral("2")), Status::Ok);
  EXPECT_NE(reg::DeleteValue(key, QStringLiteral("A")), Status::Ok);
  // None of the refused calls changed a byte of the hive.
  EXPECT_EQ(registry.Bytes(), before);
}

// Writes that fail for real, for root too: the caller hears WriteFailed, the
// hive keeps every byte and no temporary file is left beside it; once there
// is room again, writing works.
TEST(Registry, AWriteOnAFullDiskFailsAndKeepsTheHive) {
  ScopedRegistry registry;
  registry.Write(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\n\"A\"=\"1\""));
  const QByteArray before = registry.Bytes();
  QString key;
  ASSERT_EQ(reg::OpenKey(kRoot, QStringLiteral("Common"), key), Status::Ok);
  struct Case {
    const char* what;
    std::function<Status()> write;
  };
  QString created;
  const Case cases[] = {
      {"set", [&] { return reg::SetStringValue(key, QStringLiteral("A"), QStringLiteral("2")); }},
      {"delete", [&] { return reg::DeleteValue(key, QStringLiteral("A")); }},
      {"create", [&] { return reg::CreateKey(kRoot, QStringLiteral("Other"), created); }},
  };
  for (const Case& c : cases) {
    // OnAFullDisk runs the write while the disk is full and returns its Status; every case must
    // report WriteFailed and leave the hive as it was read before.
    EXPECT_EQ(OnAFullDisk(c.write), Status::WriteFailed) << c.what;
    EXPECT_EQ(registry.Bytes(), before) << c.what;
  }
  // A failed CreateKey leaves its output key empty.
  EXPECT_TRUE(created.isEmpty());
  const QStringList left = QDir(registry.Folder()).entryList(QDir::Files);
  // No temporary file, recognized by ".tmp-" in its name, is left in the folder.
  EXPECT_TRUE(left.filter(QStringLiteral(".tmp-")).isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
  // Once there is room again, the same set succeeds.
  EXPECT_EQ(reg::SetStringValue(key, QStringLiteral("A"), QStringLiteral("2")), Status::Ok);
}

TEST(Registry, AHiveWhoseFolderIsAFileCannotBeWritten) {
  ScopedRegistry registry;
  // The folder part of this path is a regular file, so no hive can ever be created there.
  const QString underAFile = PathThroughFile(registry.Folder(), QStringLiteral("registry.reg"));
  ScopedEnvironmentVariable path("CORVIMO_REGISTRY", QFile::encodeName(underAFile));
  QString key;
  EXPECT_EQ(reg::CreateKey(kLm, QStringLiteral("SOFTWARE\\Tarnwick"), key), Status::WriteFailed);
  EXPECT_EQ(reg::SetStringValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), QStringLiteral("x"),
                                QStringLiteral("y")),
            Status::WriteFailed);

  // The folder of a hive that is in use goes away, and a file takes its name.
  const QString folder = registry.Folder() + QStringLiteral("/hives");
  // The variable now points at a hive in a folder that can be created, so CreateKey succeeds
  // before the folder is replaced.
  path.Set(QFile::encodeName(folder + QStringLiteral("/registry.reg")));
  ASSERT_EQ(reg::CreateKey(kLm, QStringLiteral("SOFTWARE\\Tarnwick"), key), Status::Ok);
  ReplaceFolderWithFile(folder);
  EXPECT_EQ(reg::SetStringValue(key, QStringLiteral("x"), QStringLiteral("y")), Status::WriteFailed);
  // The write fails rather than removing the file to make the folder again.
  EXPECT_TRUE(QFileInfo(folder).isFile());
}

TEST(Registry, AFileThatIsNoHiveIsNeverOverwritten) {
  ScopedRegistry registry;
  registry.WriteBytes("[Settings]\nInstallDirectory=/opt/host\n");
  QString key;
  // The file exists but is not a registry export, so reads and writes alike report BadHive instead
  // of treating it as empty.
  EXPECT_EQ(reg::OpenKey(kLm, QStringLiteral("SOFTWARE"), key), Status::BadHive);
  EXPECT_EQ(reg::CreateKey(kLm, QStringLiteral("SOFTWARE\\Tarnwick"), key), Status::BadHive);
  EXPECT_EQ(reg::SetStringValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), QStringLiteral("x"),
                                QStringLiteral("y")),
            Status::BadHive);
  // The foreign file is left exactly as it was.
  EXPECT_EQ(registry.Bytes(), "[Settings]\nInstallDirectory=/opt/host\n");
}

TEST(Registry, AWriteThroughALinkReplacesTheFileItNames) {
  ScopedRegistry registry;
  const QString real = registry.Folder() + QStringLiteral("/exported.reg");
  QFile file(real);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(corvimo::sys::RegFile::kHeader) + "\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick]\r\n");
  file.close();
  // The hive path is made into a symbolic link to an existing export.
  ASSERT_TRUE(QFile::link(real, registry.Path()));
  QString key;
  ASSERT_EQ(reg::OpenKey(kRoot, QString(), key), Status::Ok);
  ASSERT_EQ(reg::SetStringValue(key, QStringLiteral("A"), QStringLiteral("1")), Status::Ok);
  // After the write, the hive path is still a link, and the value is in the file that the link
  // names.
  EXPECT_TRUE(QFileInfo(registry.Path()).isSymLink());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("\"A\"=\"1\""));
}

TEST(Registry, ValuesListInFileOrderWithTheirData) {
  ScopedRegistry registry;
  registry.Write(
      QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common\\ISData]\n\"MRU01\"=\"b\"\n\"MRU00\"="
                     "\"a\"\n\"Flag\"=dword:00000002"));
  std::vector<reg::NamedValue> values;
  // The key path is given in lower case and is still found.
  ASSERT_EQ(reg::EnumValues(kRoot + QStringLiteral("\\common\\isdata"), values), Status::Ok);
  ASSERT_EQ(values.size(), 3u);
  // Values come in file order, with MRU01 before MRU00 rather than sorted.
  EXPECT_EQ(values[0].name, QStringLiteral("MRU01"));
  // String data comes back without quotes, and a dword comes back as its four bytes, lowest first.
  EXPECT_EQ(values[1].data, "a");
  EXPECT_EQ(values[2].data, QByteArray("\x02\0\0\0", 4));
  // A key that is not in the hive gives NotFound.
  EXPECT_EQ(reg::EnumValues(kRoot + QStringLiteral("\\Nope"), values), Status::NotFound);
}

TEST(Registry, TheHivePathComesFromTheEnvironmentOrTheUsersConfigFolder) {
  // With CORVIMO_REGISTRY unset, the hive path is the default, built from XDG_CONFIG_HOME plus
  // corvimo/registry.reg.
  ScopedEnvironmentVariable registry("CORVIMO_REGISTRY", std::nullopt);
  ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(reg::DefaultHivePath(), QStringLiteral("/cfg/corvimo/registry.reg"));
  EXPECT_EQ(reg::HivePath(), reg::DefaultHivePath());
  config.Set(std::nullopt);
  // Without XDG_CONFIG_HOME, the default falls back to .config in the home folder.
  EXPECT_EQ(reg::DefaultHivePath(), QDir::homePath() + QStringLiteral("/.config/corvimo/registry.reg"));
  // Empty or blank names no file: the default is used, never a hive named
  // by blanks in the current folder.
  for (const char* blank : {"", "   ", "\t"}) {
    registry.Set(blank);
    EXPECT_EQ(reg::HivePath(), reg::DefaultHivePath()) << '"' << blank << '"';
  }
  registry.Set("/elsewhere/hive.reg");
  // A value that is not blank is used exactly as the hive path.
  EXPECT_EQ(reg::HivePath(), QStringLiteral("/elsewhere/hive.reg"));
}

// Every test program starts with settings of its own (the test main's
// TestEnvironment), so a test that forgets its own hive still never reads or
// writes the developer's.
TEST(TestEnvironment, TheHiveAndTheConfigFolderAreThrowAwayAndNoViewerIsSet) {
  // Both the chosen hive and the default lie in the system temporary folder, under a name that
  // starts with corvimo-test-.
  const QString temporary = QDir::tempPath() + QStringLiteral("/corvimo-test-");
  EXPECT_TRUE(reg::HivePath().startsWith(temporary)) << reg::HivePath().toStdString();
  EXPECT_TRUE(reg::DefaultHivePath().startsWith(temporary)) << reg::DefaultHivePath().toStdString();
  // None of the three help viewer variables may be set in the test environment.
  for (const char* viewer : {"CORVIMO_CHM_VIEWER", "CORVIMO_HLP_VIEWER", "CORVIMO_HELP_VIEWER"}) {
    EXPECT_FALSE(qEnvironmentVariableIsSet(viewer)) << viewer;
  }
}
