/*
 * Checks that ToNativePath turns each backslash into a slash and leaves every other character,
 * drive letters and colons included, as it stands.
 */
#include "sys/paths.h"

#include <gtest/gtest.h>

using corvimo::sys::ToNativePath;

TEST(Paths, SystemSeparatorsBecomeFileSystemSeparators) {
  struct Case {
    const char* in;
    const char* expected;
  };
  // Empty input stays empty, and two backslashes give two slashes, so runs of separators are not
  // merged.
  for (const Case& c : {Case{"", ""}, Case{"\\Bin\\ENU119000.DLL", "/Bin/ENU119000.DLL"},
                        Case{"/opt/host\\Bin\\", "/opt/host/Bin/"}, Case{"a/b", "a/b"}, Case{"\\\\", "//"},
                        Case{"C:\\Host", "C:/Host"}}) {
    EXPECT_EQ(ToNativePath(QString::fromUtf8(c.in)), QString::fromUtf8(c.expected)) << c.in;
  }
}
