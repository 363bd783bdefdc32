// The class registry of a host installation, as the agent program reads it:
// classes from a class library loaded into this process, or from the bus.
#include "bus/installed_classes.h"

#include "automation/dispatch.h"
#include "automation/error.h"
#include "support/printers.h"
#include "sys/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

TEST_F(InstalledClassesTest, CodeComesOnlyFromFilesNobodyElseMayWrite) {
  // A relative path other than a bare file name is refused, and so is a
  // library that others may write.
  QFile registry(bin_.filePath(QStringLiteral("Classes.ini")));
  ASSERT_TRUE(registry.open(QIODevice::Append));
  registry.write("Relative.Class=../elsewhere/CorvimoHostClasses.so\nShared.Class=Shared.so\n");
  registry.close();
  ASSERT_TRUE(QFile::copy(bin_.filePath(QStringLiteral("CorvimoHostClasses.so")), bin_.filePath(QStringLiteral("Shared.so"))));
  ASSERT_TRUE(QFile::setPermissions(bin_.filePath(QStringLiteral("Shared.so")),
                                    QFile::permissions(bin_.filePath(QStringLiteral("Shared.so"))) | QFile::WriteGroup));
  const std::pair<const char*, const char*> cases[] = {
      {"Relative.Class", "relative path"},
      {"Shared.Class", "written by others"},
  };
  for (const auto& [progId, says] : cases) {
    SCOPED_TRACE(progId);
    try {
      classes_.Create(QString::fromLatin1(progId));
      ADD_FAILURE() << "created";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), errc::CannotCreateObject);
      EXPECT_TRUE(e.Description().contains(QLatin1String(says))) << e.Description().toStdString();
    }
  }

  // A class registry in a folder others may write is not read at all.
  ASSERT_TRUE(QFile::setPermissions(bin_.path(), QFile::permissions(bin_.path()) | QFile::WriteOther));
  InstalledClasses exposed;
  QString error;
  EXPECT_FALSE(exposed.Load(registry.fileName(), &error));
  EXPECT_TRUE(error.contains(QLatin1String("written by others"))) << error.toStdString();
  EXPECT_FALSE(exposed.Create(QStringLiteral("DravelCoreData.DravelCoreData")));
}

}  // namespace
