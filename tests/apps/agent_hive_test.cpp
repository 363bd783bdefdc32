// The registry hive an agent process reads is the one it checked: the hive
// names the installation whose code the process loads.
#include "agent_program.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "support/printers.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

using corvimo::test::ScopedEnvironmentVariable;
namespace platform = corvimo::platform;

// A hive whose installation is `installFolder`.
void WriteHive(const QString& file, const QString& installFolder) {
  const ScopedEnvironmentVariable registry("CORVIMO_REGISTRY", QFile::encodeName(file));
  platform::RegEntry entry;
  entry.CreateKey(QString::fromLatin1(platform::settings::kQuorivantSettingsKey));
  entry.SetString(QString::fromLatin1(platform::settings::kInstallDirectory), installFolder);
}

TEST(AgentHive, TheHiveReadAfterTheCheckIsTheOneChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  QTemporaryDir folder;
  const QString checked = folder.filePath(QStringLiteral("checked.reg"));
  WriteHive(checked, QStringLiteral("/opt/checked"));
  // Another user's hive, naming an installation of theirs.
  const QString theirs = folder.filePath(QStringLiteral("theirs"));
  ASSERT_TRUE(QDir().mkpath(theirs));
  const QString foreign = theirs + QStringLiteral("/registry.reg");
  WriteHive(foreign, QStringLiteral("/home/theirs"));
  for (const QString& path : {theirs, foreign}) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 64000, static_cast<gid_t>(-1)), 0);
  }
  const QByteArray link = QFile::encodeName(folder.filePath(QStringLiteral("registry.reg")));
  ASSERT_EQ(::symlink(QFile::encodeName(checked).constData(), link.constData()), 0);

  ScopedEnvironmentVariable registry("CORVIMO_REGISTRY", link);
  QString why;
  ASSERT_TRUE(corvimo::measure_app::UseCheckedHive(&why)) << why.toStdString();
  // The link now points at the other user's hive.
  const QByteArray swapped = link + ".new";
  ASSERT_EQ(::symlink(QFile::encodeName(foreign).constData(), swapped.constData()), 0);
  ASSERT_EQ(::rename(swapped.constData(), link.constData()), 0);
  EXPECT_EQ(platform::GetInstallDirectory(), QStringLiteral("/opt/checked"));

  // A link to our own hive in the other user's folder: that user decides
  // where it leads, so it is not followed.
  const QByteArray theirLink = QFile::encodeName(theirs + QStringLiteral("/ours.reg"));
  ASSERT_EQ(::symlink(QFile::encodeName(checked).constData(), theirLink.constData()), 0);
  registry.Set(theirLink);
  EXPECT_FALSE(corvimo::measure_app::UseCheckedHive(&why));
  EXPECT_TRUE(why.contains(QStringLiteral("the folder %1 belongs to another user").arg(theirs))) << why.toStdString();
}

}  // namespace
