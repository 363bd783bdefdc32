#include "platform/path_utils.h"

#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace corvimo::platform;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

struct PathCase {
  const char* in;
  const char* expected;
};

}  // namespace

TEST(ParentFolder, WithEitherSeparator) {
  const PathCase cases[] = {
      {"C:\\Host\\Bin", "C:\\Host\\"},
      {"C:\\Host\\Bin\\", "C:\\Host\\"},  // trailing separators are passed over
      {"C:\\Host\\\\", "C:\\"},
      {"C:\\Host", "C:\\"},
      {"C:\\", "C:\\"},  // a drive root is its own parent
      {"C:", "C:\\"},
      {"C:Host", "C:\\"},
      {"/opt/host/bin", "/opt/host/"},
      {"/opt/host/", "/opt/"},
      {"/opt", "/"},
      {"/", "/"},  // so is the root
      {"\\", "\\"},
      {"//", "/"},
      {"C:\\Host/Bin", "C:\\Host/"},
      {"host\\bin", "host\\"},
      {"data/a:b", "data/"},  // ":" marks a drive only as the second character
      {"name", ""},
      {"name\\", ""},
      {"", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(ParentFolder(Q(c.in)), Q(c.expected)) << c.in;
}

TEST(AddBackslash, EndsTheFolderInASeparator) {
  const PathCase cases[] = {
      {"C:\\Host", "C:\\Host\\"},   {"C:\\Host\\", "C:\\Host\\"}, {"C:\\Host  ", "C:\\Host\\"},
      {"/opt/host/", "/opt/host/"}, {"/opt/host", "/opt/host\\"}, {"", "\\"},
  };
  for (const PathCase& c : cases) {
    QString folder = Q(c.in);
    AddBackslash(folder);
    EXPECT_EQ(folder, Q(c.expected)) << c.in;
  }
}

TEST(JoinPath, WithEitherSeparator) {
  struct Case {
    const char* folder;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Host", "ENUQV.chm", "C:\\Host\\ENUQV.chm"},
      {"C:\\Host\\", "ENUQV.chm", "C:\\Host\\ENUQV.chm"},
      {"  C:\\Host  ", "  ENUQV.chm  ", "C:\\Host\\ENUQV.chm"},
      {"C:\\Host", "..\\Help\\x.chm", "C:\\Help\\x.chm"},  // one level below the root
      {"C:\\Host", ".\\x.chm", "C:\\Host\\x.chm"},
      {"C:\\Host\\Bin", "..\\..\\..\\x", "C:\\x"},  // never above the root
      {"C:\\Host", "D:\\x", "D:\\x"},               // drive-qualified: as it is
      {"C:\\Host", "\\Bin\\x", "\\Bin\\x"},         // rooted: as it is
      {"/opt/host", "../x.chm", "/opt/x.chm"},
      {"/opt/host", "./x.chm", "/opt/host\\x.chm"},
      {"/opt/host/", "x.chm", "/opt/host/x.chm"},
      {"/opt", "../../x", "/x"},
      {"/opt/host", "/etc/x", "/etc/x"},
      {"C:\\Host/Bin", "..\\x", "C:\\Host/x"},
      {"C:\\Host", "./.\\x", "C:\\Host\\x"},
      {"C:\\Host\\Bin", "..", "C:\\Host\\"},
      {"C:\\Host", ".", "C:\\Host\\"},
      {"C:\\Host", ".profile", "C:\\Host\\.profile"},  // a leading dot of a name stays
      {"C:\\Host", "...\\x", "C:\\Host\\...\\x"},
      {"", "x.chm", "x.chm"},          // an empty folder adds no root
      {"host", "..\\x.chm", "x.chm"},  // a relative name stays relative
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(Q(c.folder), Q(c.name)), Q(c.expected)) << c.folder << " + " << c.name;
  }
}

// A folder with one of each kind of entry a name can match.
class FileExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Touch("plain.txt");
    Touch(".hidden.txt");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(Q("folder.dat")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(In("pipe.dat")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("plain.txt", QFile::encodeName(In("link.lnk")).constData()), 0);
    ASSERT_EQ(::symlink("missing.txt", QFile::encodeName(In("dangling.lnk")).constData()), 0);
  }

  QString In(const char* name) const { return dir_.path() + QLatin1Char('/') + Q(name); }
  // The same path in the system's form, with "\".
  QString InSystemForm(const char* name) const {
    return QString(In(name)).replace(QLatin1Char('/'), QLatin1Char('\\'));
  }

  void Touch(const char* name) {
    QFile file(In(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir dir_;
};

TEST_F(FileExistsTest, OnlyNormalFilesCount) {
  struct Case {
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {"plain.txt", true},
      {"PLAIN.TXT", false},  // names compare as the file system does
      {"link.lnk", true},    // a link to a normal file
      {"dangling.lnk", false},
      {".hidden.txt", false},
      {"folder.dat", false},
      {"folder.dat/", false},
      {"pipe.dat", false},
      {"missing.txt", false},
      {"pl??n.txt", true},
      {"*.txt", true},
      {"*", true},
      {"p*", true},         // matches the fifo too, but the plain file counts
      {"pi?e.dat", false},  // only the fifo
      {"*.dat", false},     // only the folder and the fifo
      {"fold*", false},     // only the folder
      {".hid*", false},     // only the hidden file
      {"*hidden*", false},
      {"plain.txt?", false},     // "?" is exactly one character
      {"*plain.txt*", true},     // "*" may be empty
      {"no*/plain.txt", false},  // folder names take no wildcards
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(In(c.name)), c.expected) << c.name;
    EXPECT_EQ(FileExists(InSystemForm(c.name)), c.expected) << c.name << " with \\";
  }
}

TEST_F(FileExistsTest, ErrorsAnswerFalse) {
  EXPECT_FALSE(FileExists(QString()));
  EXPECT_FALSE(FileExists(In("missing-folder/*.txt")));
  EXPECT_FALSE(FileExists(In("missing-folder/plain.txt")));
  EXPECT_FALSE(FileExists(In("plain.txt/x")));  // a file used as a folder
  EXPECT_FALSE(FileExists(In("plain.txt") + QChar(0) + Q("x")));
  EXPECT_FALSE(FileExists(Q("/dev/null")));  // a device
}

TEST_F(FileExistsTest, RelativeNamesAreFoundFromTheCurrentFolder) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  const bool plain = FileExists(Q("plain.txt"));
  const bool wildcard = FileExists(Q("*.txt"));
  const bool dotted = FileExists(Q(".\\plain.txt"));
  QDir::setCurrent(previous);
  EXPECT_TRUE(plain);
  EXPECT_TRUE(wildcard);
  EXPECT_TRUE(dotted);
}
