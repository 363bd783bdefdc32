#include "sys/executable_name.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace corvimo::sys {
namespace {

TEST(ExecutableName, IsTheRunningProgramsFileNameWithoutFolder) {
  // The test program is test_sys; it has no extension, so the whole file
  // name stays.
  const QString name = ExecutableName();
  EXPECT_EQ(name, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  EXPECT_FALSE(name.contains(QLatin1Char('/')));
  EXPECT_TRUE(name.startsWith(QStringLiteral("test_")));
}

}  // namespace
}  // namespace corvimo::sys
