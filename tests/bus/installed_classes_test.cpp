// The class registry of a host installation, as the agent program reads it:
// classes from a class library loaded into this process, or from the bus.
#include "bus/installed_classes.h"

#include "automation/dispatch.h"
#include "automation/error.h"
#include "support/printers.h"
#include "support/scoped_environment.h"
#include "sys/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

using namespace corvimo::automation;
using corvimo::bus::InstalledClasses;

namespace {

// A registry beside a copy of the host's class library, as an installation's
// Bin folder holds them.
class InstalledClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString library = QDir(corvimo::sys::ProgramFolder()).filePath(QStringLiteral("CorvimoHostClasses.so"));
    ASSERT_TRUE(QFile::copy(library, bin_.filePath(QStringLiteral("CorvimoHostClasses.so")))) << library.toStdString();
    QFile registry(bin_.filePath(QStringLiteral("Classes.ini")));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write(
        "; classes for agents in their own process\n"
        "[Classes]\n"
        "DravelCoreData.DravelCoreData=CorvimoHostClasses.so\n"
        "Nowhere.Class=Missing.so\n"
        "Lacking.Class=CorvimoHostClasses.so\n"
        "Halvory.Application=bus\n");
    registry.close();
    ASSERT_TRUE(classes_.Load(registry.fileName()));
  }

  QTemporaryDir bin_;
  InstalledClasses classes_;
};

TEST_F(InstalledClassesTest, AClassOfTheLibraryIsMadeInThisProcess) {
  const ObjectRef coreData = classes_.Create(QStringLiteral("dravelcoredata.dravelcoredata"));
  ASSERT_TRUE(coreData);
  // Not attached to any host: Initialize with ids of no host answers False.
  EXPECT_EQ(Call(coreData, "Initialize", {std::int32_t{-1}, std::int32_t{-1}}), Variant(false));
  // An error raised inside the library reaches this program as the
  // automation error it is, though the library has its own copy of the type.
  try {
    Get(coreData, "DataAddress");
    ADD_FAILURE() << "DataAddress answered while not attached";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), errc::ObjectNotSet);
  }
}

TEST_F(InstalledClassesTest, WhatCannotBeMadeSaysWhy) {
  struct Case {
    const char* progId;
    long number;  // 0: an empty reference
  };
  const Case cases[] = {
      {"Nowhere.Class", errc::CannotCreateObject},   // the library file is missing
      {"Lacking.Class", errc::CannotCreateObject},   // the library has no such class
      {"Halvory.Application", 0},                    // served on the bus, and no bus here
      {"Not.Registered", 0},                         // the registry does not name it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progId);
    try {
      EXPECT_FALSE(classes_.Create(QString::fromLatin1(c.progId)));
      EXPECT_EQ(c.number, 0);
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), c.number);
      EXPECT_FALSE(e.Description().isEmpty());
    }
  }
}

TEST(InstalledClasses, AMissingRegistryIsEmptyAndSaysSo) {
  InstalledClasses classes;
  QString error;
  EXPECT_FALSE(classes.Load(QStringLiteral("/nonexistent/Classes.ini"), &error));
  EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/Classes.ini")));
  EXPECT_FALSE(classes.Create(QStringLiteral("DravelCoreData.DravelCoreData")));
}

// Another user, as far as the trust check is concerned: no account needs to
// exist for a uid to own a file.
constexpr uid_t kOtherUser = 64000;

// A folder made for one case: its mode set exactly (whatever the umask) and
// given to `owner`; answers its canonical path, as refusals name it.
QString MakeFolder(const QString& path, mode_t mode, uid_t owner = ::geteuid()) {
  EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
  const QByteArray name = QFile::encodeName(path);
  EXPECT_EQ(::chown(name.constData(), owner, static_cast<gid_t>(-1)), 0) << path.toStdString();
  EXPECT_EQ(::chmod(name.constData(), mode), 0) << path.toStdString();
  return QFileInfo(path).canonicalFilePath();
}

void GiveTo(const QString& path, uid_t owner) {
  EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), owner, static_cast<gid_t>(-1)), 0) << path.toStdString();
}

void Link(const QString& target, const QString& at, uid_t owner = ::geteuid()) {
  EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
      << at.toStdString();
  GiveTo(at, owner);
}

// A registry of its own that names `library` for the core data's ProgID.
QString WriteRegistry(const QString& file, const QString& library) {
  QFile registry(file);
  EXPECT_TRUE(registry.open(QIODevice::WriteOnly));
  registry.write("[Classes]\nDravelCoreData.DravelCoreData=" + QFile::encodeName(library) + "\n");
  return file;
}

// Only root gives a file to another user: the cases that need one run as
// root, the tests' usual account.
bool AsRoot() { return ::geteuid() == 0; }

class TrustCheckTest : public InstalledClassesTest {
 public:
  QString Library() const { return bin_.filePath(QStringLiteral("CorvimoHostClasses.so")); }
  // A copy of the host's class library at `path`.
  QString CopyLibrary(const QString& path) const {
    EXPECT_TRUE(QFile::copy(Library(), path)) << path.toStdString();
    return path;
  }
};

TEST_F(TrustCheckTest, CodeComesOnlyFromFilesNobodyElseMayWrite) {
  struct Layout {
    QString library;  // what the registry names
    QString says;     // in the refusal; empty: the class is made
  };
  struct Case {
    const char* name;
    bool asRoot;  // gives a file to another user, or needs a folder of root
    std::function<Layout(TrustCheckTest& test, const QString& here)> lay;
  };
  const Case cases[] = {
      {"a relative path", false,
       [](TrustCheckTest&, const QString&) {
         return Layout{QStringLiteral("../elsewhere/CorvimoHostClasses.so"), QStringLiteral("relative path")};
       }},
      {"a library its group may write", false,
       [](TrustCheckTest& t, const QString& here) {
         const QString file = t.CopyLibrary(here + QStringLiteral("/Shared.so"));
         EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
         return Layout{file, file + QStringLiteral(" may be written by others")};
       }},
      {"a library of another user", true,
       [](TrustCheckTest& t, const QString& here) {
         const QString file = t.CopyLibrary(here + QStringLiteral("/Theirs.so"));
         GiveTo(file, kOtherUser);
         return Layout{file, file + QStringLiteral(" belongs to another user")};
       }},
      {"a folder its group may write", false,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/group"), 0770);
         return Layout{t.CopyLibrary(folder + QStringLiteral("/Lib.so")),
                       QStringLiteral("the folder %1 may be written by others").arg(folder)};
       }},
      {"a folder of another user", true,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/theirs"), 0755, kOtherUser);
         return Layout{t.CopyLibrary(folder + QStringLiteral("/Lib.so")), QStringLiteral("the folder %1 belongs to another user").arg(folder)};
       }},
      {"a folder of root that everybody may write, not sticky", true,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/open"), 0777);
         return Layout{t.CopyLibrary(folder + QStringLiteral("/Lib.so")),
                       QStringLiteral("the folder %1 may be written by others").arg(folder)};
       }},
      {"a sticky folder of root, as /tmp", true,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/sticky"), 01777);
         return Layout{t.CopyLibrary(folder + QStringLiteral("/Lib.so")), QString()};
       }},
      {"a link beside the registry to a library of ours", false,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/real"), 0755);
         t.CopyLibrary(folder + QStringLiteral("/Lib.so"));
         Link(QStringLiteral("real/../real/Lib.so"), here + QStringLiteral("/Linked.so"));
         return Layout{here + QStringLiteral("/Linked.so"), QString()};
       }},
      {"a link in a folder of another user", true,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/theirs"), 0755, kOtherUser);
         Link(t.Library(), folder + QStringLiteral("/Lib.so"));
         return Layout{folder + QStringLiteral("/Lib.so"),
                       QStringLiteral("the folder %1 belongs to another user").arg(folder)};
       }},
      {"a link into a folder its group may write", false,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/group"), 0770);
         t.CopyLibrary(folder + QStringLiteral("/Lib.so"));
         Link(folder + QStringLiteral("/Lib.so"), here + QStringLiteral("/Linked.so"));
         return Layout{here + QStringLiteral("/Linked.so"),
                       QStringLiteral("the folder %1 may be written by others").arg(folder)};
       }},
      {"a link of another user in a sticky folder", true,
       [](TrustCheckTest& t, const QString& here) {
         const QString folder = MakeFolder(here + QStringLiteral("/sticky"), 01777);
         Link(t.Library(), folder + QStringLiteral("/Lib.so"), kOtherUser);
         return Layout{folder + QStringLiteral("/Lib.so"),
                       QStringLiteral("the link %1/Lib.so belongs to another user").arg(folder)};
       }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asRoot && !AsRoot()) continue;
    const QString here = MakeFolder(bin_.filePath(QStringLiteral("case%1").arg(++index)), 0755);
    const Layout layout = c.lay(*this, here);
    InstalledClasses classes;
    ASSERT_TRUE(classes.Load(WriteRegistry(here + QStringLiteral("/Classes.ini"), layout.library)));
    try {
      const ObjectRef made = classes.Create(QStringLiteral("DravelCoreData.DravelCoreData"));
      EXPECT_TRUE(made);
      EXPECT_TRUE(layout.says.isEmpty()) << "made from " << layout.library.toStdString();
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), errc::CannotCreateObject);
      EXPECT_FALSE(layout.says.isEmpty()) << e.Description().toStdString();
      EXPECT_TRUE(e.Description().contains(layout.says)) << e.Description().toStdString();
    }
  }
}

TEST_F(InstalledClassesTest, ARegistryInAFolderOthersMayWriteIsNotRead) {
  ASSERT_TRUE(QFile::setPermissions(bin_.path(), QFile::permissions(bin_.path()) | QFile::WriteOther));
  InstalledClasses exposed;
  QString error;
  EXPECT_FALSE(exposed.Load(bin_.filePath(QStringLiteral("Classes.ini")), &error));
  EXPECT_TRUE(error.contains(QLatin1String("written by others"))) << error.toStdString();
  EXPECT_FALSE(exposed.Create(QStringLiteral("DravelCoreData.DravelCoreData")));
}

// What is loaded is what was checked: a file changed after its check, here
// to another user's code, is never what runs.
TEST_F(TrustCheckTest, AFileSwappedAfterItsCheckIsNeverLoaded) {
  if (!AsRoot()) GTEST_SKIP() << "giving a file to another user needs root";
  const QString theirs = MakeFolder(bin_.filePath(QStringLiteral("theirs")), 0755, kOtherUser);
  const QString foreignLibrary = theirs + QStringLiteral("/Lib.so");
  ASSERT_TRUE(QFile::copy(QStringLiteral(CORVIMO_LOAD_MARKER_LIBRARY), foreignLibrary));
  GiveTo(foreignLibrary, kOtherUser);
  const QString marker = bin_.filePath(QStringLiteral("loaded"));
  const corvimo::test::ScopedEnvironmentVariable markerVariable("CORVIMO_TEST_LOAD_MARKER", QFile::encodeName(marker));
  // Points `link` at `target` in one step, as a swap does.
  const auto swap = [](const QString& link, const QString& target) {
    const QString fresh = link + QStringLiteral(".new");
    Link(target, fresh);
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()), 0);
  };

  // The library: between its check and its load.
  {
    SCOPED_TRACE("the class library");
    const QString linked = bin_.filePath(QStringLiteral("Linked.so"));
    Link(Library(), linked);
    InstalledClasses classes;
    ASSERT_TRUE(classes.Load(WriteRegistry(bin_.filePath(QStringLiteral("Linked.ini")), linked)));
    int swaps = 0;
    classes.SetAfterCheck([&](const QString& path) {
      EXPECT_EQ(path, linked);
      swap(linked, foreignLibrary);
      ++swaps;
    });
    EXPECT_TRUE(classes.Create(QStringLiteral("DravelCoreData.DravelCoreData")));
    EXPECT_EQ(swaps, 1);
    EXPECT_FALSE(QFile::exists(marker)) << "the library swapped in after the check was loaded";
  }
  // The registry: between its check (Load) and its reading (each creation).
  {
    SCOPED_TRACE("the class registry");
    const QString checked = WriteRegistry(bin_.filePath(QStringLiteral("Checked.ini")), Library());
    const QString foreignRegistry = WriteRegistry(theirs + QStringLiteral("/Classes.ini"), foreignLibrary);
    GiveTo(foreignRegistry, kOtherUser);
    const QString linked = bin_.filePath(QStringLiteral("LinkedRegistry.ini"));
    Link(checked, linked);
    InstalledClasses classes;
    ASSERT_TRUE(classes.Load(linked));
    swap(linked, foreignRegistry);
    EXPECT_EQ(classes.Entry(QStringLiteral("DravelCoreData.DravelCoreData")), Library());
    EXPECT_TRUE(classes.Create(QStringLiteral("DravelCoreData.DravelCoreData")));
    EXPECT_FALSE(QFile::exists(marker)) << "the registry swapped in after the check was read";
  }
}

}  // namespace
