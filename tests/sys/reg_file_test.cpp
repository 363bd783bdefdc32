/*
 * Tests RegFile, the in-memory form of a registry export. Parse reads bytes into keys and values;
 * FindValue, Values, Keys and KeyExists look them up regardless of case; SetString and AddKey
 * change the hive; and Serialize writes it back. Several tests parse the serialized bytes again to
 * show that a round trip keeps them.
 */
#include "sys/reg_file.h"

#include <gtest/gtest.h>

using corvimo::sys::RegFile;
using corvimo::sys::RegFileEntry;

namespace {

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common");

// A parse failure is recorded with the parser's message, but the hive is still returned, so later
// checks in the test still run.
RegFile Parsed(const QByteArray& text) {
  RegFile hive;
  QString error;
  EXPECT_TRUE(RegFile::Parse(text, hive, &error)) << error.toStdString();
  return hive;
}

// Puts the header and one blank line, with CRLF line ends, ahead of the body, the way an export
// starts.
RegFile ParsedBody(const char* body) {
  return Parsed(QByteArray(RegFile::kHeader) + "\r\n\r\n" + body);
}

// The value's data as the ANSI functions give it; "<missing>" or "<bad>".
QByteArray Data(const RegFile& hive, const QString& key, const QString& name) {
  // An absent value gives "<missing>", and data that AnsiData cannot give gives "<bad>", so both
  // show up in a failed comparison.
  const RegFileEntry* value = hive.FindValue(key, name);
  if (value == nullptr) return "<missing>";
  return hive.AnsiData(*value).value_or("<bad>");
}

}  // namespace

TEST(RegFile, ReadsValuesOfEveryForm) {
  const RegFile hive = ParsedBody(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\r\n"
      "\"InstallDirectory\"=\"C:\\\\Program Files\\\\Host\"\r\n"
      "\"Quoted \\\"name\\\"\"=\"say \\\"hi\\\"\"\r\n"
      "@=\"default\"\r\n"
      "\"Odd\"=\"a\\tb\"\r\n"
      "\"Number\"=dword:0000040a\r\n"
      "\"Bytes\"=hex:01,ff,\\\r\n"
      "  20\r\n"
      "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      "\"Empty\"=\"\"\r\n");
  struct Case {
    const char* name;
    QByteArray expected;
  };
  // Names are found in another case than written, and the empty name finds the @ default. A dword
  // comes back as four bytes, lowest first, so 0000040a gives 0a 04 00 00. The hex line ending in
  // a backslash goes on to the next line, giving three bytes. The eight hex(2) bytes come back as
  // four, one byte for each two, with the final zero kept.
  for (const Case& c :
       {Case{"InstallDirectory", "C:\\Program Files\\Host"}, Case{"quoted \"NAME\"", "say \"hi\""},
        Case{"", "default"}, Case{"odd", "a\\tb"},  // unknown escapes stay as written
        Case{"Number", QByteArray("\x0a\x04\x00\x00", 4)}, Case{"Bytes", "\x01\xff "},
        Case{"Expand", QByteArray("%A%\0", 4)}, Case{"Empty", ""}, Case{"Nope", "<missing>"}}) {
    EXPECT_EQ(Data(hive, kKey, QString::fromUtf8(c.name)), c.expected) << c.name;
  }
}

TEST(RegFile, KeysAndValuesCompareWithoutCaseAndKeepTheirSpellingAndOrder) {
  RegFile hive = ParsedBody(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\r\n"
      "\"Zeta\"=\"1\"\r\n\"alpha\"=\"2\"\r\n\"Mid\"=\"3\"\r\n");
  EXPECT_TRUE(hive.KeyExists(QStringLiteral("hkey_local_machine\\software\\TARNWICK\\common\\")));
  EXPECT_TRUE(
      hive.KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick")));  // through its sub-key
  // Keys match whole components: a prefix of a component names no key.
  EXPECT_FALSE(hive.KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn")));
  // Setting "ALPHA" under the upper-case key replaces "alpha" in place, and the serialized line
  // shows that the stored name keeps its first spelling.
  ASSERT_TRUE(hive.SetString(kKey.toUpper(), QStringLiteral("ALPHA"), QStringLiteral("two")));
  ASSERT_TRUE(hive.SetString(kKey, QStringLiteral("New"), QStringLiteral("4")));
  QStringList names;
  for (const RegFileEntry* value : hive.Values(kKey)) names << value->name;
  // The new name follows the existing ones, which keep the order of the file rather than a sorted
  // order.
  EXPECT_EQ(names, (QStringList{"Zeta", "alpha", "Mid", "New"}));
  EXPECT_TRUE(hive.Serialize().contains("\"alpha\"=\"two\"\r\n"));
}

TEST(RegFile, ImportRulesForRepeatsAndRemovals) {
  // Sections apply in order, as in an import. The later "a" section is the same key as "A", so its
  // "X" replaces "x" and "gone"=- deletes that value. The removal section at the end takes away B
  // together with its sub-key C, which leaves A as the only listed key, with x and y.
  const RegFile hive = ParsedBody(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"1\"\r\n\"gone\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\B\\C]\r\n\"z\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\a]\r\n\"X\"=\"2\"\r\n\"gone\"=-\r\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\B]\r\n");
  const QString a = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\A");
  EXPECT_EQ(Data(hive, a, "x"), "2");
  EXPECT_EQ(Data(hive, a, "gone"), "<missing>");
  EXPECT_EQ(hive.Values(a).size(), 2u);
  EXPECT_FALSE(hive.KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\B\\C")));
  EXPECT_EQ(hive.Keys().size(), 1u);
}

TEST(RegFile, RewritingKeepsOtherTypesAndCommentsAsTheyStood) {
  // Values of other types, a wrapped hex line and a comment line are written back byte for byte,
  // even after a value is added to the same key.
  const QByteArray other =
      "\"Flags\"=dword:00000001\r\n"
      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
      "  17,18,19\r\n"
      "; a note the installer left\r\n"
      "\"Multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n";
  RegFile hive =
      ParsedBody(QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\r\n" + other).constData());
  ASSERT_TRUE(hive.SetString(kKey, QStringLiteral("Added"), QStringLiteral("v")));
  const QByteArray written = hive.Serialize();
  EXPECT_TRUE(written.contains(other)) << written.toStdString();
  // The header line other tools look for, as they spell it.
  EXPECT_TRUE(written.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"));
  // And what we write reads the same again.
  EXPECT_EQ(Parsed(written).Serialize(), written);
}

TEST(RegFile, DataWithLineBreaksIsKeptExactly) {
  RegFile hive = ParsedBody("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\r\n");
  // The text holds CRLF, quotes and a backslash, and is long enough to wrap, and all of this must
  // survive Serialize and Parse.
  const QString text =
      QStringLiteral("first line\r\nsecond \"line\" \\ with a long tail to wrap over eighty columns of hex");
  ASSERT_TRUE(hive.SetString(kKey, QStringLiteral("Lines"), text));
  const RegFile again = Parsed(hive.Serialize());
  EXPECT_EQ(QString::fromUtf8(Data(again, kKey, "Lines")), text);
  // A name cannot hold a line break in the file: refused.
  EXPECT_FALSE(hive.SetString(kKey, QStringLiteral("a\nb"), QStringLiteral("x")));
  // SetString does not create a key, so a key missing from the hive is refused.
  EXPECT_FALSE(hive.SetString(kKey + QStringLiteral("\\Missing"), QStringLiteral("a"), QStringLiteral("x")));
}

TEST(RegFile, ReadsTheEncodingsOfRegistryExports) {
  const QString body = QString::fromLatin1(RegFile::kHeader) +
                       QStringLiteral("\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]\r\n\"Name\"=\"Müller Ω\"\r\n");
  // A UTF-16 export with its byte-order mark, UTF-8 without a mark, and UTF-8 with one must all
  // give the same name and data.
  QByteArray utf16("\xFF\xFE");
  utf16.append(reinterpret_cast<const char*>(body.utf16()), body.size() * 2);
  for (const QByteArray& bytes : {utf16, body.toUtf8(), QByteArray("\xEF\xBB\xBF") + body.toUtf8()}) {
    const RegFile hive = Parsed(bytes);
    EXPECT_EQ(QString::fromUtf8(Data(hive, kKey, "Name")), QStringLiteral("Müller Ω"));
    EXPECT_TRUE(hive.Serialize().contains("\"Name\"=\"M\xC3\xBCller \xCE\xA9\""));  // written back as UTF-8
  }
}

TEST(RegFile, OnlyARegistryFileParses) {
  RegFile hive;
  // Empty bytes and bare blank lines each parse to a hive with no keys.
  EXPECT_TRUE(RegFile::Parse("", hive));
  EXPECT_TRUE(RegFile::Parse("\r\n\r\n", hive));
  EXPECT_TRUE(hive.Keys().empty());
  // The older REGEDIT4 header is accepted and kept as the first line when serialized, now ending
  // in CRLF.
  EXPECT_TRUE(RegFile::Parse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n", hive));
  EXPECT_TRUE(hive.Serialize().startsWith("REGEDIT4\r\n"));
  QString error;
  // Text without a registry header fails to parse and fills in the error message.
  EXPECT_FALSE(RegFile::Parse("[Section]\nkey=value\n", hive, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(RegFile, KeyNamesTheFileCannotHoldAreRefused) {
  RegFile hive;
  const QString base = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\");
  // A line break, a component of 256 characters, and a leading '-' are refused.
  EXPECT_FALSE(hive.AddKey(base + QStringLiteral("a\nb")));
  EXPECT_FALSE(hive.AddKey(base + QString(256, QLatin1Char('k'))));
  EXPECT_FALSE(hive.AddKey(QStringLiteral("-HKEY_LOCAL_MACHINE\\X")));  // would read as a removal
  // 255 characters is accepted as a component, and a ']' inside a name survives serializing and
  // parsing again.
  EXPECT_TRUE(hive.AddKey(base + QString(255, QLatin1Char('k'))));
  EXPECT_TRUE(hive.AddKey(base + QStringLiteral("odd]name")));
  EXPECT_TRUE(Parsed(hive.Serialize()).KeyExists(base + QStringLiteral("odd]name")));
}
