/*
 * Checks StringTable::Parse against named tables of well-formed and malformed bytes and against
 * its size limit, then checks the handle API that loads such a table from a file, reads one text
 * into a sized buffer and frees it. Each table-driven test walks a vector of cases and passes the
 * case name into every failure message. The library tests write their tables into a temporary
 * folder and compare LoadedStringLibraryCount before and after, so each load they make is matched
 * by a free, and a failed load leaves the count unchanged.
 */
#include "sys/string_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <vector>

namespace corvimo::sys {
namespace {

// One accepted input and the exact number-to-text map Parse must build from it; the name only
// labels failures.
struct GoodCase {
  const char* name;
  QByteArray bytes;
  std::map<std::int32_t, QString> expected;
};

TEST(StringTableParse, ReadsWellFormedTables) {
  const std::vector<GoodCase> cases = {
      {"empty file", "", {}},
      {"comments and blank lines", "# heading\n\n   \t\n  # indented comment\n", {}},
      {"plain line", "119047=An error", {{119047, "An error"}}},
      {"blanks before '=' and before the number", "  110004 \t=OK\n", {{110004, "OK"}}},
      {"blanks after '=' belong to the text", "1= two  \n", {{1, " two  "}}},
      {"CR LF line ends", "1=a\r\n2=b\r\n", {{1, "a"}, {2, "b"}}},
      {"escapes", "1=a\\nb\\tc\\\\d\n", {{1, "a\nb\tc\\d"}}},
      {"escaped backslash before n", "1=\\\\n\n", {{1, "\\n"}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "5=x\n",
       {{5, "x"}}},
      {"UTF-8 text",
       "2=Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC\n",
       {{2, QString::fromUtf8("Größe €")}}},
      {"'=' and '#' inside the text", "3=a=b # c\n", {{3, "a=b # c"}}},
      {"empty text", "4=\n", {{4, ""}}},
      {"largest number", "2147483647=max\n", {{2147483647, "max"}}},
      {"leading zeros", "000119=z\n", {{119, "z"}}},
      {"raw NUL kept", QByteArray("6=a\0b\n", 6), {{6, QString("a") + QChar(0) + "b"}}},
  };
  for (const auto& c : cases) {
    StringTable::ParseError error;
    const auto table = StringTable::Parse(c.bytes, &error);
    // The error is filled only when Parse fails, so a wrongly rejected case reports the line and
    // reason that stopped it.
    ASSERT_TRUE(table.has_value()) << c.name << ": line " << error.line << " " << error.message.toStdString();
    EXPECT_EQ(table->Entries(), c.expected) << c.name;
  }
}

struct BadCase {
  const char* name;
  QByteArray bytes;
  int line;
};

TEST(StringTableParse, RejectsMalformedTablesAndSaysWhere) {
  const std::vector<BadCase> cases = {
      {"no number", "# ok\n=text\n", 2},
      {"word instead of number", "abc=1\n", 1},
      {"negative number", "-5=x\n", 1},
      {"no separator", "1 text\n", 1},
      {"number alone", "1\n", 1},
      {"tab as separator", "1\ttext\n", 1},
      {"number too large", "2147483648=x\n", 1},
      {"duplicate number", "1=a\n2=b\n1=c\n", 3},
      {"unknown escape", "1=C:\\Bin\n", 1},
      {"backslash at end", "1=a\\\n", 1},
      {"invalid UTF-8", "1=ok\n2=\xC3(\n", 2},
      {"overlong UTF-8", "1=\xC0\xAF\n", 1},
  };
  for (const auto& c : cases) {
    StringTable::ParseError error;
    EXPECT_FALSE(StringTable::Parse(c.bytes, &error).has_value()) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    // A rejection must always come with a non-empty message, as well as the line checked above.
    EXPECT_FALSE(error.message.isEmpty()) << c.name;
  }
}

TEST(StringTableParse, RejectsOversizedInput) {
  // One byte over kMaxStringTableBytes is refused before any line is read, so the reported line is
  // 0; after the chop the input is exactly at the limit and, being all '#', parses as a comment.
  QByteArray big(static_cast<qsizetype>(kMaxStringTableBytes) + 1, '#');
  StringTable::ParseError error;
  EXPECT_FALSE(StringTable::Parse(big, &error).has_value());
  EXPECT_EQ(error.line, 0);
  big.chop(1);
  EXPECT_TRUE(StringTable::Parse(big).has_value());
}

class StringLibraryTest : public ::testing::Test {
 protected:
  // EXPECT_TRUE does not stop the test, so the path is returned even when the file could not be
  // written and the later load check fails instead.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // QTemporaryDir deletes the folder and the files written into it when the fixture is destroyed.
  QTemporaryDir dir_;
};

TEST_F(StringLibraryTest, LoadsReadsAndFrees) {
  const QString path = Write("ENU119000.DLL", "119000=base %0%\n119001=Hello\n119002=\n");
  const int before = LoadedStringLibraryCount();
  const StringLibraryHandle h = LoadStringLibrary(path);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(LoadedStringLibraryCount(), before + 1);

  QString text;
  // The return value counts the UTF-16 units copied: "Hello" gives 5.
  EXPECT_EQ(LoadLibraryString(h, 119001, text, 1024), 5);
  EXPECT_EQ(text, "Hello");
  // An entry with empty text and a number with no entry (119003 next) both return 0 and leave the
  // text empty, so a caller cannot tell them apart.
  EXPECT_EQ(LoadLibraryString(h, 119002, text, 1024), 0) << "an empty text reads as none";
  EXPECT_EQ(LoadLibraryString(h, 119003, text, 1024), 0);
  EXPECT_TRUE(text.isEmpty());

  // A second load of the same file is a library of its own.
  const StringLibraryHandle h2 = LoadStringLibrary(path);
  // Each load gets its own handle; freeing h below must leave h2 readable.
  EXPECT_NE(h2, h);
  EXPECT_TRUE(FreeStringLibrary(h));
  EXPECT_FALSE(FreeStringLibrary(h)) << "a freed handle is gone";
  EXPECT_EQ(LoadLibraryString(h, 119001, text, 1024), 0);
  EXPECT_EQ(LoadLibraryString(h2, 119001, text, 1024), 5);
  EXPECT_TRUE(FreeStringLibrary(h2));
  EXPECT_EQ(LoadedStringLibraryCount(), before);
  // 0 is what a failed load returns, so freeing it is refused.
  EXPECT_FALSE(FreeStringLibrary(0));
}

TEST_F(StringLibraryTest, TakesSystemPathsWithBackslashes) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Bin"));
  Write("Bin/DEU110000.DLL", "110004=OK\n");
  // The temporary path with '/' turned into '\\', plus backslash-separated components, must name
  // the same file.
  const QString systemPath = QString(dir_.path()).replace('/', '\\') + "\\Bin\\DEU110000.DLL";
  const StringLibraryHandle h = LoadStringLibrary(systemPath);
  ASSERT_NE(h, 0u);
  FreeStringLibrary(h);
}

TEST_F(StringLibraryTest, MissingOrMalformedFilesDoNotLoad) {
  const int before = LoadedStringLibraryCount();
  EXPECT_EQ(LoadStringLibrary(dir_.filePath("ENU121000.DLL")), 0u);
  EXPECT_EQ(LoadStringLibrary(""), 0u);
  EXPECT_EQ(LoadStringLibrary(dir_.path()), 0u) << "a folder is not a library";
  // The whole file is refused even though its first line is valid.
  EXPECT_EQ(LoadStringLibrary(Write("BAD.DLL", "1=ok\n2 missing separator\n")), 0u);
  EXPECT_EQ(LoadedStringLibraryCount(), before);
}

// The buffer size counts a terminator, so at most buffer-1 units are copied: "abcdef" with buffer
// 6 yields "abcde" and 5; a buffer of 1, 0 or negative yields 0 and an empty text. Text 2 is "ab"
// plus a surrogate pair, 4 units: buffer 5 takes all 4, but buffer 4 allows 3, and the third unit
// would be half a pair, so only "ab" and 2 come back.
TEST_F(StringLibraryTest, CopiesAtMostBufferSizeLessOneUnits) {
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  const StringLibraryHandle h =
      LoadStringLibrary(Write("T.DLL", QByteArray("1=abcdef\n2=ab") + smile.toUtf8() + "\n"));
  ASSERT_NE(h, 0u);
  struct Case {
    std::int32_t number;
    int buffer;
    int count;
    QString text;
  };
  const std::vector<Case> cases = {
      {1, 7, 6, "abcdef"}, {1, 6, 5, "abcde"},      {1, 2, 1, "a"},  {1, 1, 0, ""}, {1, 0, 0, ""},
      {1, -3, 0, ""},      {2, 5, 4, "ab" + smile}, {2, 4, 2, "ab"},  // the pair is not split
  };
  for (const auto& c : cases) {
    // Prefilling with "stale" shows the text is overwritten even when nothing is copied.
    QString text = "stale";
    EXPECT_EQ(LoadLibraryString(h, c.number, text, c.buffer), c.count) << c.number << "/" << c.buffer;
    EXPECT_EQ(text, c.text) << c.number << "/" << c.buffer;
  }
  FreeStringLibrary(h);
}

}  // namespace
}  // namespace corvimo::sys
