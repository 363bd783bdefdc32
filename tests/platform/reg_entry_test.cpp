/*
 * Tests RegEntry against a hive that ScopedRegistry writes as text. It covers opening, creating
 * and testing keys under the default root, reading and writing strings and flags, and listing
 * values. Failures raise AutomationError numbers 5000, 5001 or 5002, whose descriptions come from
 * RegistryMessage. The fixture writes two keys before each test and clears the message source
 * afterwards, because some tests install their own.
 */
#include "platform/reg_entry.h"

#include <gtest/gtest.h>

#include <QFile>

#include "automation/error.h"
#include "support/automation_errors.h"
#include "support/failing_files.h"
#include "support/scoped_registry.h"

using corvimo::automation::AutomationError;
using corvimo::automation::SafeArray;
using corvimo::automation::Variant;
using corvimo::platform::RegEntry;
using corvimo::platform::RegistryMessage;
using corvimo::platform::SetRegistryMessageSource;
using corvimo::test::OnAFullDisk;
using corvimo::test::Raised;
using corvimo::test::ScopedRegistry;

namespace {

class RegEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Common holds Name="common". The host's Settings key holds InstallDirectory.
    registry_.Write(
        QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\n"
                       "\"Name\"=\"common\"\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Quorivant\\Settings]\n"
                       "\"InstallDirectory\"=\"/opt/host\"\n"));
  }
  // An empty source puts back the default text, which other tests compare against through
  // RegistryMessage.
  void TearDown() override { SetRegistryMessageSource({}); }

  ScopedRegistry registry_;
};

}  // namespace

TEST_F(RegEntryTest, OpenKeyTrimsItsNameAndTheOthersDoNot) {
  RegEntry entry;
  EXPECT_EQ(entry.DefaultRoot(), QStringLiteral("SOFTWARE\\Tarnwick"));
  // Each spelling reaches Common once blanks and trailing "\" are trimmed and case is ignored. The
  // value name "name" also matches "Name".
  for (const char* name : {"Common", "  Common  ", "Common\\", " common\\\\\\ ", "COMMON"}) {
    entry.OpenKey(QString::fromUtf8(name));
    EXPECT_EQ(entry.GetString(QStringLiteral("name")), QStringLiteral("common")) << name;
  }
  EXPECT_TRUE(entry.TestKey(QStringLiteral("Common")));
  EXPECT_TRUE(entry.TestKey(QStringLiteral("Quorivant\\Settings\\")));  // a trailing "\" names the same key
  EXPECT_FALSE(entry.TestKey(QStringLiteral(" Common")));               // untrimmed: a key named " Common"
  // CreateKey does not trim either, so this makes a second, empty key whose name starts with a
  // blank.
  entry.CreateKey(QStringLiteral(" Common"));
  EXPECT_TRUE(entry.TestKey(QStringLiteral(" Common")));
  EXPECT_EQ(entry.GetString(QStringLiteral("Name")), QString());
  EXPECT_TRUE(registry_.Bytes().contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\ Common]"));
}

TEST_F(RegEntryTest, AMissingKeyRaisesAndLeavesNoKeyOpen) {
  RegEntry entry;
  entry.OpenKey(QStringLiteral("Common"));
  const AutomationError e = Raised([&] { entry.OpenKey(QStringLiteral(" Missing\\ ")); });
  EXPECT_EQ(e.Number(), 5001);
  EXPECT_EQ(e.Source(), QStringLiteral("RegEntry.OpenInternal"));
  EXPECT_EQ(e.Description(), RegistryMessage(110001, QStringLiteral("SOFTWARE\\Tarnwick\\Missing")));
  EXPECT_FALSE(entry.IsOpen());
  // With no key open, reads give empty text, false, or 0 rows, and writes are silently ignored.
  EXPECT_EQ(entry.GetString(QStringLiteral("Name")), QString());
  EXPECT_FALSE(entry.GetBoolean(QStringLiteral("Name")));
  // The hive bytes are saved here to show that the following SetString writes nothing.
  const QByteArray hive = registry_.Bytes();
  entry.SetString(QStringLiteral("Name"), QStringLiteral("ignored"));  // no key open: nothing is written
  EXPECT_EQ(registry_.Bytes(), hive);
  Variant table;
  EXPECT_EQ(entry.QueryValues(table), 0);
  EXPECT_FALSE(entry.TestKey(QStringLiteral("Missing")));
}

TEST_F(RegEntryTest, ErrorDescriptionsComeFromTheInstalledSource) {
  // By default the description is a fixed sentence with the argument and message number filled in.
  EXPECT_EQ(RegistryMessage(110003, QStringLiteral("MRU00")),
            QStringLiteral("Cannot write the registry value \"MRU00\". (string 110003)"));
  // An installed source is handed the message number and the argument, which lets the expected
  // text be built exactly.
  SetRegistryMessageSource(
      [](std::int32_t n, const QString& arg) { return QStringLiteral("%1:%2").arg(n).arg(arg); });
  RegEntry entry;
  EXPECT_EQ(Raised([&] { entry.OpenKey(QStringLiteral("Nope")); }).Description(),
            QStringLiteral("110001:SOFTWARE\\Tarnwick\\Nope"));
}

TEST_F(RegEntryTest, CreateKeyNamesTheComponentThatFailed) {
  SetRegistryMessageSource(
      [](std::int32_t n, const QString& arg) { return QStringLiteral("%1:%2").arg(n).arg(arg); });
  RegEntry entry;
  // Any missing key along the path is created, and the last key is left open.
  entry.CreateKey(QStringLiteral("User\\Jo\\InspectionDefaults\\Headings"));
  EXPECT_TRUE(entry.IsOpen());
  entry.SetBoolean(QStringLiteral("SeqNum"), true);
  EXPECT_TRUE(entry.TestKey(QStringLiteral("User\\Jo")));

  struct Case {
    QString key;
    QString description;
  };
  const QString bad = QStringLiteral("Bad\nName");  // no hive file can hold a line break in a key name
  // If the bad component is the last one, the message number is 110001. If deeper components
  // follow it, the number is 110002. In both cases the argument is the failing component alone,
  // and no key stays open.
  for (const Case& c :
       {Case{QStringLiteral("User\\") + bad, QStringLiteral("110001:") + bad},
        Case{QStringLiteral("User\\") + bad + QStringLiteral("\\Deeper"), QStringLiteral("110002:") + bad}}) {
    const AutomationError e = Raised([&] { entry.CreateKey(c.key); });
    EXPECT_EQ(e.Number(), 5000);
    EXPECT_EQ(e.Source(), QStringLiteral("RegEntry.CreateInternal"));
    EXPECT_EQ(e.Description(), c.description);
    EXPECT_FALSE(entry.IsOpen());
  }
  // A trailing "\" ends in an empty component, which is the key itself.
  entry.CreateKey(QStringLiteral("User\\Jo\\"));
  EXPECT_TRUE(entry.IsOpen());
}

TEST_F(RegEntryTest, ReadOnlyHiveMeansNoKeyCanBeOpenedOrWritten) {
  RegEntry entry;
  entry.OpenKey(QStringLiteral("Common"));
  // Once the hive file cannot be written, writes raise 5002 and opening and creating keys fail
  // too. The key already open can still be read.
  QFile::setPermissions(registry_.Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const AutomationError set = Raised([&] { entry.SetString(QStringLiteral("Name"), QStringLiteral("x")); });
  EXPECT_EQ(set.Number(), 5002);
  EXPECT_EQ(set.Source(), QStringLiteral("RegEntry.SetValue"));
  EXPECT_EQ(set.Description(), RegistryMessage(110003, QStringLiteral("Name")));
  EXPECT_EQ(entry.GetString(QStringLiteral("Name")), QStringLiteral("common"));  // the instance stays usable
  EXPECT_EQ(Raised([&] { entry.OpenKey(QStringLiteral("Common")); }).Number(), 5001);
  EXPECT_FALSE(entry.TestKey(QStringLiteral("Common")));
  EXPECT_EQ(Raised([&] { entry.CreateKey(QStringLiteral("Common")); }).Number(), 5000);
}

// A write the disk has no room for raises the same error as one the hive
// refuses, and leaves the value as it was.
TEST_F(RegEntryTest, AWriteOnAFullDiskRaisesAndKeepsTheValue) {
  RegEntry entry;
  entry.OpenKey(QStringLiteral("Common"));
  // OnAFullDisk runs the callback while writes find no room and returns its result. The later
  // SetString shows that normal writes work again afterwards.
  const AutomationError set = OnAFullDisk(
      [&] { return Raised([&] { entry.SetString(QStringLiteral("Name"), QStringLiteral("x")); }); });
  EXPECT_EQ(set.Number(), 5002);
  EXPECT_EQ(set.Description(), RegistryMessage(110003, QStringLiteral("Name")));
  EXPECT_EQ(entry.GetString(QStringLiteral("Name")), QStringLiteral("common"));
  entry.SetString(QStringLiteral("Name"), QStringLiteral("x"));
  EXPECT_EQ(entry.GetString(QStringLiteral("Name")), QStringLiteral("x"));
}

TEST_F(RegEntryTest, FlagsAndEmptyTextFollowTheSystemsRules) {
  RegEntry entry;
  entry.OpenKey(QStringLiteral("Common"));
  struct Case {
    const char* text;
    bool expected;
  };
  // Only "0" and "no" or "false" in any case read as false. Other text, such as "00", " 0" or
  // "-1", reads as true.
  for (const Case& c : {Case{"0", false}, Case{"no", false}, Case{"No", false}, Case{"FALSE", false},
                        Case{"false", false}, Case{"1", true}, Case{"true", true}, Case{"YES", true},
                        Case{"00", true}, Case{" 0", true}, Case{"-1", true}}) {
    entry.SetString(QStringLiteral("Flag"), QString::fromUtf8(c.text));
    EXPECT_EQ(entry.GetBoolean(QStringLiteral("Flag")), c.expected) << c.text;
  }
  // SetBoolean stores the words "true" and "false" rather than digits.
  entry.SetBoolean(QStringLiteral("Flag"), true);
  EXPECT_EQ(entry.GetString(QStringLiteral("Flag")), QStringLiteral("true"));
  entry.SetBoolean(QStringLiteral("Flag"), false);
  EXPECT_EQ(entry.GetString(QStringLiteral("Flag")), QStringLiteral("false"));
  EXPECT_FALSE(entry.GetBoolean(QStringLiteral("Flag")));

  entry.SetString(QStringLiteral("Flag"), QString());  // empty text deletes the value
  // The value name disappears from the hive, so reading gives empty text and false.
  EXPECT_FALSE(registry_.Bytes().contains("\"Flag\""));
  EXPECT_EQ(entry.GetString(QStringLiteral("Flag")), QString());
  EXPECT_FALSE(entry.GetBoolean(QStringLiteral("Flag")));
  entry.DeleteValue(QStringLiteral("Flag"));  // already gone: not reported
}

TEST_F(RegEntryTest, DataLongerThanTheBufferReadsAsEmptyText) {
  // The 255-character value still reads in full, but the 256-character one does not. The Wide
  // value is 128 characters of two UTF-8 bytes each, 256 bytes, and also reads as empty.
  registry_.Write(
      QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\n"
                     "\"254\"=\"%1\"\n\"255\"=\"%2\"\n\"256\"=\"%3\"\n\"Wide\"=\"%4\"\n"
                     "\"WithNul\"=hex(1):41,00,42,00,00,00\n\"NoNul\"=hex(1):41,00,42,00\n")
          .arg(QString(254, u'a'), QString(255, u'b'), QString(256, u'c'), QString(128, u'\u00e4')));
  RegEntry entry;
  entry.OpenKey(QStringLiteral("Common"));
  EXPECT_EQ(entry.GetString(QStringLiteral("254")), QString(254, u'a'));
  EXPECT_EQ(entry.GetString(QStringLiteral("255")), QString(255, u'b'));
  EXPECT_EQ(entry.GetString(QStringLiteral("256")), QString());
  EXPECT_EQ(entry.GetString(QStringLiteral("Wide")), QString());  // 128 characters, 256 bytes in UTF-8
  // Binary string data reads as "AB" whether or not it ends in a nul.
  EXPECT_EQ(entry.GetString(QStringLiteral("WithNul")), QStringLiteral("AB"));
  EXPECT_EQ(entry.GetString(QStringLiteral("NoNul")), QStringLiteral("AB"));
}

TEST_F(RegEntryTest, QueryValuesListsNamesAndDataInOrder) {
  registry_.Write(
      QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common\\ISData]\n"
                     "\"MRU01\"=\"second\"\n\"MRU00\"=\"first\"\n\"Nuls\"=hex(1):41,00,00,00,00,00\n"
                     "\"TooLong\"=\"%1\"\n\"After\"=\"never listed\"\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Empty]\n")
          .arg(QString(300, u'x')));
  RegEntry entry;
  entry.OpenKey(QStringLiteral("Common\\ISData"));
  Variant table;
  // Rows keep the hive's order, so MRU01 comes before MRU00. Trailing nuls are dropped from Nuls.
  // The 300-character TooLong value ends the listing, so After is never counted.
  ASSERT_EQ(entry.QueryValues(table), 3);
  const SafeArray& rows = table.ToArray();
  ASSERT_EQ(rows.Dimensions(), 2);
  // Three rows give a last row index of 2. Two columns, name then data, give a last column index
  // of 1.
  EXPECT_EQ(rows.UBound(1), 2);
  EXPECT_EQ(rows.UBound(2), 1);
  const char* expected[][2] = {{"MRU01", "second"}, {"MRU00", "first"}, {"Nuls", "A"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows.At(i, 0).ToString(), QString::fromUtf8(expected[i][0]));
    EXPECT_EQ(rows.At(i, 1).ToString(), QString::fromUtf8(expected[i][1]));
  }
  entry.OpenKey(QStringLiteral("Empty"));
  // A value that is already there is replaced even when the key has no values: the result is an
  // empty two-dimensional array.
  table = Variant(QStringLiteral("old"));
  EXPECT_EQ(entry.QueryValues(table), 0);
  EXPECT_EQ(table.ToArray().Dimensions(), 2);
  EXPECT_EQ(table.ToArray().Size(), 0u);
}
