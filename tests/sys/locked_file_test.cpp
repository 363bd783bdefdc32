#include "sys/locked_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "sys/ini_file.h"

using corvimo::sys::RewriteFileLocked;
using corvimo::sys::RewriteStatus;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

std::optional<QByteArray> Replace(const QByteArray& next, const std::optional<QByteArray>&) { return next; }

// The names in a folder, hidden ones included.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                QDir::Name);
}

}  // namespace

// The part-program folder may be shared: another user can plant a symbolic
// link under any name a writer might use beside the file. A write must never
// go through one into the file it names.
TEST(LockedFile, ALinkPlantedBesideTheFileIsNeverWrittenThrough) {
  struct Case {
    const char* planted;  // the name beside "Part.ini" that links to the victim
    bool writes;          // whether the write itself still succeeds
  };
  for (const Case& c : {Case{"Part.ini.tmp", true}, Case{"Part.ini.lock", false}}) {
    QTemporaryDir shared;
    QTemporaryDir home;
    const QString file = shared.filePath(QStringLiteral("Part.ini"));
    const QString victim = home.filePath(QStringLiteral("victim"));
    const QString missingVictim = home.filePath(QStringLiteral("created"));
    WriteFile(file, "[A]\nk=1\n");
    WriteFile(victim, "precious\n");
    ASSERT_TRUE(QFile::link(victim, shared.filePath(QString::fromLatin1(c.planted))));

    const RewriteStatus status =
        RewriteFileLocked(file, [](const auto& current) { return Replace("[A]\nk=2\n", current); });
    EXPECT_EQ(status, c.writes ? RewriteStatus::Written : RewriteStatus::Failed) << c.planted;
    EXPECT_EQ(ReadAll(victim), "precious\n") << c.planted;
    EXPECT_EQ(ReadAll(file), c.writes ? "[A]\nk=2\n" : "[A]\nk=1\n") << c.planted;

    // A dangling link is no way to create a file elsewhere either.
    QFile::remove(shared.filePath(QString::fromLatin1(c.planted)));
    ASSERT_TRUE(QFile::link(missingVictim, shared.filePath(QString::fromLatin1(c.planted))));
    RewriteFileLocked(file, [](const auto& current) { return Replace("[A]\nk=3\n", current); });
    EXPECT_FALSE(QFile::exists(missingVictim)) << c.planted;
  }
}

TEST(LockedFile, AWriteLeavesOnlyTheFileAndItsLockBehind) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Part.ini"));
  for (const QByteArray& content : {QByteArray("one\n"), QByteArray("two\n")}) {
    ASSERT_EQ(RewriteFileLocked(file, [&](const auto& current) { return Replace(content, current); }),
              RewriteStatus::Written);
    EXPECT_EQ(ReadAll(file), content);
  }
  EXPECT_EQ(Entries(dir.path()), (QStringList{"Part.ini", "Part.ini.lock"}));
}

// A new file is made as any program makes one: 0666 less the umask, not the
// owner-only mode of a temporary file.
TEST(LockedFile, ANewFileGetsTheUsualPermissions) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Part.ini"));
  const mode_t previous = ::umask(022);
  const bool written =
      corvimo::sys::WriteProfileString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
  ::umask(previous);
  ASSERT_TRUE(written);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(LockedFile, ABlankPathNamesNoFile) {
  QTemporaryDir dir;
  const QString previousFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  bool changeRan = false;
  for (const char* blank : {"", " ", "  \t"}) {
    QByteArray bytes;
    EXPECT_EQ(corvimo::sys::ReadWholeFile(QString::fromLatin1(blank), bytes),
              corvimo::sys::ReadStatus::Missing);
    EXPECT_EQ(RewriteFileLocked(QString::fromLatin1(blank),
                                [&](const auto& current) {
                                  changeRan = true;
                                  return Replace("x", current);
                                }),
              RewriteStatus::Failed);
  }
  QDir::setCurrent(previousFolder);
  EXPECT_FALSE(changeRan);
  EXPECT_EQ(Entries(dir.path()), QStringList());
}
