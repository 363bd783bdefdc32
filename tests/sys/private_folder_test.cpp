/*
 * Checks WhyNotPrivateFolder, which returns an empty string for a folder of this user that neither
 * its group nor others can write, and otherwise a reason that starts with a fixed phrase. The
 * failing cases are built inside a fresh temporary folder: a missing path, a plain file, folders
 * given group or other write permission, and a link to the shared folder.
 */
#include "sys/private_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using corvimo::sys::WhyNotPrivateFolder;

TEST(PrivateFolder, OnlyAFolderOfThisUserThatNobodyElseCanWriteIsOne) {
  QTemporaryDir dir;  // made for this user alone
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(WhyNotPrivateFolder(dir.path()), QString());

  const QString file = dir.filePath(QStringLiteral("file"));
  QFile(file).open(QIODevice::WriteOnly);
  const QString shared = dir.filePath(QStringLiteral("shared"));
  QDir().mkpath(shared);
  QFile::setPermissions(shared, QFile::permissions(shared) | QFile::WriteOther);
  const QString group = dir.filePath(QStringLiteral("group"));
  QDir().mkpath(group);
  QFile::setPermissions(group, QFile::permissions(group) | QFile::WriteGroup);
  const QString link = dir.filePath(QStringLiteral("link"));
  // The link is judged by the folder it points to, so it is expected to get the shared folder's
  // reason.
  QFile::link(shared, link);

  const struct {
    QString folder;
    const char* why;
  } cases[] = {
      {dir.filePath(QStringLiteral("missing")), "does not exist"},
      {file, "is not a folder"},
      {shared, "others can write to it (mode 07"},
      {group, "its group can write to it (mode 07"},
      {link, "others can write to it"},
  };
  // Only the start of each reason is compared; the expected text stops at "mode 07", so the rest
  // of the octal mode may vary.
  for (const auto& c : cases) {
    EXPECT_TRUE(WhyNotPrivateFolder(c.folder).startsWith(QLatin1String(c.why)))
        << c.folder.toStdString() << ": " << WhyNotPrivateFolder(c.folder).toStdString();
  }
}

TEST(PrivateFolder, AFolderOfAnotherUserIsNone) {
  // As root, a folder given to "nobody"; as anyone else, the root folder.
  QTemporaryDir dir;
  QString foreign = QStringLiteral("/");
  // As root, the root folder would belong to this user, so a new folder is made and handed to
  // another user and group id.
  if (::geteuid() == 0) {
    foreign = dir.filePath(QStringLiteral("nobody"));
    QDir().mkpath(foreign);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
  }
  EXPECT_TRUE(WhyNotPrivateFolder(foreign).startsWith(QLatin1String("belongs to user")))
      << WhyNotPrivateFolder(foreign).toStdString();
}
