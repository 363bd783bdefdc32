/*
 * Tests IniText's reading and in-place editing of profile text, and the file-level
 * ReadProfileString and WriteProfileString. It also checks that failed writes report false and
 * leave behind the old file, its permissions, and no temporary files. IniText is built from bytes,
 * answers Value and Set, and hands back the edited bytes through Bytes.
 */
#include "sys/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "support/failing_files.h"

using corvimo::sys::IniText;
using corvimo::sys::ReadProfileString;
using corvimo::sys::WriteProfileString;
using corvimo::test::OnAFullDisk;
using corvimo::test::PathThroughFile;
using corvimo::test::ReplaceFolderWithFile;

namespace {

// Content in the host's style: CRLF line ends, blanks around names and values, quoted values, a
// commented-out key, a repeated key, and two sections whose names match only when case and blanks
// are ignored.
const QByteArray kHostFile =
    "; program information, written by the host\r\n"
    "[General]\r\n"
    "Name = Flange 12  \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"x\r\n"
    "\r\n"
    "[ measurewizard ]\r\n"
    ";Mode=9\r\n"
    "Mode=1\r\n"
    "Mode=0\r\n"
    "Empty=\r\n"
    "\r\n"
    "[MeasureWizard]\r\n"
    "Later=1\r\n";

// "<missing>" stands in for an unreadable file, so comparing it against expected content fails
// visibly instead of matching an empty file.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(IniText, ReadsAsTheProfileFunctionsRead) {
  const IniText text(kHostFile);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;  // nullptr: missing
  };
  for (const Case& c : {
           Case{"General", "Name", "Flange 12"},  // blanks around key and value go
           Case{"GENERAL", "name", "Flange 12"},  // names compare without case
           Case{" General ", " Name", "Flange 12"},
           Case{"General", "Quoted", "  padded  "},  // one pair of quotes goes, nothing inside
           Case{"General", "Single", "x"},
           Case{"General", "Half", "\"x"},
           Case{"MeasureWizard", "Mode", "1"},  // the first key counts; comments are no keys
           Case{"MeasureWizard", "Empty", ""},
           Case{"MeasureWizard", "Later", nullptr},  // only the first matching section counts
           Case{"General", "Mode", nullptr},
           Case{"Missing", "Name", nullptr},
       }) {
    // Value returns an optional. It is empty for a missing section or key, while the line Empty=
    // gives a present but empty string, and the cases above tell these apart.
    const auto value = text.Value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
    if (c.expected == nullptr) {
      EXPECT_FALSE(value) << c.section << "/" << c.key;
    } else {
      // value_or makes a missing result show as "<missing>" in the failure message instead of
      // comparing an empty optional.
      EXPECT_EQ(value.value_or(QStringLiteral("<missing>")), QString::fromUtf8(c.expected))
          << c.section << "/" << c.key;
    }
  }
}

TEST(IniText, AWriteChangesOneLineAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
  };
  // The cases cover replacing a value in place, inserting a key after the section's last entry but
  // before comments and blank lines, adding a section with the file's own line ends, ending an
  // unended last line first, treating a lone CR as half a line end, empty and blank keys, and
  // non-UTF-8 bytes. For example, "[A]\nx=1" plus y=2 becomes "[A]\nx=1\ny=2\n". In the last case
  // the key arrives as UTF-8 yet matches the file's single byte E4; the value is written as UTF-8,
  // while the byte-order mark and the key's own bytes stay.
  const Case cases[] = {
      {"replaces the value, keeping the key's spelling and spacing", "[A]\r\n  Key =  old \r\nB=2\r\n", "a",
       "KEY", "new", "[A]\r\n  Key =  new\r\nB=2\r\n"},
      {"adds a key after the section's last entry", "[A]\nx=1\n; about B\n\n[B]\ny=2\n", "A", "z", "3",
       "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
      {"adds a key to an empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
      {"adds a section at the end with the file's line ends", "[A]\r\nx=1\r\n", "LastSeqUsed",
       "MeasureCircle", "4", "[A]\r\nx=1\r\n\r\n[LastSeqUsed]\r\nMeasureCircle=4\r\n"},
      {"ends an unended last line first", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
      {"a lone CR at the end is half a line end", "[A]\r\nx=1\r", "B", "y", "2",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
      {"creates the content of a new file", "", "MeasureWizard", "Mode", "1", "[MeasureWizard]\nMode=1\n"},
      {"an empty key is the line \"=value\"", "[A]\nk=1\n", "A", "", "7", "[A]\nk=1\n=7\n"},
      {"and is found again to be replaced", "[A]\n = 6\nk=1\n", "A", " ", "7", "[A]\n = 7\nk=1\n"},
      {"keeps a byte-order mark and ANSI bytes", "\xEF\xBB\xBF[A]\nK\xE4se=1\n", "A", "K\xC3\xA4se",
       "\xC3\xBC", "\xEF\xBB\xBF[A]\nK\xE4se=\xC3\xBC\n"},
  };
  for (const Case& c : cases) {
    IniText text(c.before);
    // Set must succeed. Comparing Bytes with the whole expected text proves no other byte moved,
    // and reading the value back proves the written line parses again.
    ASSERT_TRUE(text.Set(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)))
        << c.name;
    EXPECT_EQ(text.Bytes(), c.after) << c.name;
    EXPECT_EQ(text.Value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.value))
        << c.name;
  }
}

TEST(IniText, RefusesWhatWouldNotReadBack) {
  // Each case names an empty section, or puts a bracket, an equals sign, a leading semicolon or a
  // line break where a later read would split the line differently. Set must refuse each one.
  for (const auto& [section, key, value] :
       std::initializer_list<std::tuple<QString, QString, QString>>{{"", "k", "v"},
                                                                    {"A]", "k", "v"},
                                                                    {"A", "k=x", "v"},
                                                                    {"A", "[k", "v"},
                                                                    {"A", ";k", "v"},
                                                                    {"A", "k", "two\nlines"},
                                                                    {"A", "k\r", "v"},
                                                                    {"A\n", "k", "v"}}) {
    // A fresh text each round, so every case starts from the same bytes and must leave them
    // unchanged.
    IniText text(QByteArray("[A]\nk=1\n"));
    EXPECT_FALSE(text.Set(section, key, value)) << section.toStdString() << "/" << key.toStdString();
    EXPECT_EQ(text.Bytes(), "[A]\nk=1\n");
  }
}

TEST(IniFile, MissingFilesReadEmptyAndWritesCreateThem) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Part.ini"));
  // A missing file and an empty path both read as absent, not as an error.
  EXPECT_FALSE(ReadProfileString(path, QStringLiteral("A"), QStringLiteral("k")));
  EXPECT_FALSE(ReadProfileString(QString(), QStringLiteral("A"), QStringLiteral("k")));
  ASSERT_TRUE(WriteProfileString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("5")));
  // The file-level read matches section and key without case too: "a"/"K" finds what "A"/"k"
  // wrote.
  EXPECT_EQ(ReadProfileString(path, QStringLiteral("a"), QStringLiteral("K")), QStringLiteral("5"));
  // Writing what is already there leaves the file alone.
  ASSERT_TRUE(WriteProfileString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("5")));
  // The new file was written with bare "\n" line ends and a single line for k.
  EXPECT_EQ(ReadAll(path), "[A]\nk=5\n");
}

TEST(IniFile, WritesThatCannotHappenReportFailureAndChangeNothing) {
  QTemporaryDir dir;
  EXPECT_FALSE(WriteProfileString(dir.filePath(QStringLiteral("no/such/folder/Part.ini")),
                                  QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
  // A write into a missing folder creates none of the folders on the way.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no"))));
  EXPECT_FALSE(WriteProfileString(QString(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));

  const QString readOnly = dir.filePath(QStringLiteral("ReadOnly.ini"));
  QFile file(readOnly);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[A]\nk=1\n");
  file.close();
  // The file is made read-only for its owner and group, so the write below must be refused and the
  // bytes must stay "[A]\nk=1\n".
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
  EXPECT_FALSE(WriteProfileString(readOnly, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
  EXPECT_EQ(ReadAll(readOnly), "[A]\nk=1\n");
}

// Writes that fail for real, as they fail for root too: the caller hears of
// it, the old file stays as it was and no temporary file is left behind.
TEST(IniFile, AFailedWriteReportsFailureAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<bool(const QString& folder)> write;
    bool fileStays;
  };
  // The value is longer than the existing "1", so the rewritten file needs more room than the old
  // one.
  const auto write = [](const QString& path) {
    return WriteProfileString(path, QStringLiteral("A"), QStringLiteral("k"),
                              QStringLiteral("a longer value"));
  };
  // fileStays is false only where the folder itself is replaced by a file, so no old file remains
  // to compare.
  const Case cases[] = {
      {"on a full disk",
       [&](const QString& folder) {
         return OnAFullDisk([&] { return write(folder + QStringLiteral("/Part.ini")); });
       },
       true},
      {"under a file",
       [&](const QString& folder) { return write(PathThroughFile(folder, QStringLiteral("Part.ini"))); },
       true},
      {"into a folder that has gone",
       [&](const QString& folder) {
         ReplaceFolderWithFile(folder);
         return write(folder + QStringLiteral("/Part.ini"));
       },
       false},
      {"over a folder",
       [&](const QString& folder) {
         // A folder already occupies the target name, so the write must not put a file in its
         // place.
         QDir().mkpath(folder + QStringLiteral("/Folder.ini"));
         return write(folder + QStringLiteral("/Folder.ini"));
       },
       true},
  };
  for (const Case& c : cases) {
    // Tags every failure in this round with the case's description.
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("settings"));
    const QString path = folder + QStringLiteral("/Part.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each round starts from its own folder holding a file with k=1, the content checked after the
    // failed write.
    ASSERT_TRUE(WriteProfileString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")));
    EXPECT_FALSE(c.write(folder));
    if (!c.fileStays) continue;
    EXPECT_EQ(ReadAll(path), "[A]\nk=1\n");
    // Only regular files are listed. Any name containing ".tmp-" would be a temporary file left
    // over from the failed write.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.filter(QStringLiteral(".tmp-")).isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
  }
}

TEST(IniFile, AReplacedFileKeepsItsPermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Shared.ini"));
  ASSERT_TRUE(WriteProfileString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")));
  const auto mode =
      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(path, mode));
  // The new value makes the file be rewritten, and the group-write mode set above must carry over
  // to the replacement.
  ASSERT_TRUE(WriteProfileString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
  // The mask 0x7077 keeps Qt's owner, group and other permission bits. It drops the user bits at
  // 0x0700, which describe the running user's access rather than the file's mode.
  EXPECT_EQ(QFile::permissions(path) & 0x7077, mode & 0x7077);
}
