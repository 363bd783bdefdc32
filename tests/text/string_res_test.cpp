/*
 * Checks the string-resource layer. It maps a text number to its thousand-number block and loads
 * one table per block and language, trying the program folder first and then the "\Bin" folder
 * under the registry's install path. Loaded tables stay cached until the language changes. Each
 * fixture test works against its own temporary registry file and folders, and resets the layer
 * before and after, so no loaded table or chosen language reaches another test. The free-standing
 * tests cover the pure helpers: placeholder substitution, left-to-right replacement, and block and
 * file-name derivation.
 */
#include "text/string_res.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "automation/error.h"
#include "platform/reg_entry.h"
#include "support/scoped_environment.h"
#include "sys/program_folder.h"
#include "sys/string_table.h"

namespace corvimo::text {
namespace {

using automation::AutomationError;
using automation::SafeArray;
using automation::Variant;

// A host installation of its own for each test: a registry hive, a program
// folder and an install folder whose "\Bin" may hold string tables. Nothing
// of the build's program folder or the user's registry is seen.
class StringResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // Points CORVIMO_REGISTRY at a file inside this test's temporary folder, so a test that never
    // calls MakeCommonKey has a registry without key Common.
    registryVariable_.Set(QFile::encodeName(root_.filePath("registry.reg")));
    ASSERT_TRUE(QDir(root_.path()).mkpath("program"));
    ASSERT_TRUE(QDir(root_.path()).mkpath("install/Bin"));
    // Tables are looked up here first; install/Bin is reached only through the InstallDirectory
    // value that MakeCommonKey writes.
    sys::SetProgramFolderForTesting(root_.filePath("program"));
    // Clears any tables and language left by another test, so ResReady starts out false.
    ResetStringResForTesting();
  }

  void TearDown() override {
    ResetStringResForTesting();
    sys::SetProgramFolderForTesting({});
    // Detaches the registry from the string layer, which registry errors use for their
    // descriptions once it is initialized.
    platform::SetRegistryMessageSource({});
  }

  // Key "Common" with the install folder (in the system's "\" form) and,
  // when given, a default language.
  void MakeCommonKey(const QString& defaultLanguage = {}) {
    platform::RegEntry entry;
    entry.CreateKey("Common");
    // With a root of /tmp/abc, this stores \tmp\abc\install, and ProgramFolderFirstThenInstallBin
    // still finds install/Bin from it.
    entry.SetString("InstallDirectory", QString(root_.filePath("install")).replace('/', '\\'));
    // An empty value is still written; LanguageZeroTakesTheInstallationsDefault expects it to mean
    // 1033.
    entry.SetString("DefaultLanguage", defaultLanguage);
  }

  // A table is plain "number=text" lines; the .DLL name carries only the language code and the
  // block.
  void WriteTable(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile file(root_.filePath(folder + "/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void WriteProgramTable(const QString& name, const QByteArray& bytes) { WriteTable("program", name, bytes); }
  void WriteBinTable(const QString& name, const QByteArray& bytes) { WriteTable("install/Bin", name, bytes); }

  void SelectLanguage(std::int32_t language) {
    // InitStringRes has to come first, because until then every lookup answers empty text.
    InitStringRes();
    SetResLanguage(language);
  }

  QTemporaryDir root_;
  corvimo::test::ScopedEnvironmentVariable registryVariable_{"CORVIMO_REGISTRY"};
};

TEST_F(StringResTest, AnswersEmptyTextUntilInitialized) {
  WriteProgramTable("ENU119000.DLL", "119047=text\n");
  // The table is already on disk, yet every accessor answers empty or 0 before initialization.
  EXPECT_FALSE(ResReady());
  EXPECT_EQ(GetResString(119047), "");
  EXPECT_EQ(FormatResString(119047, "a"), "");
  EXPECT_EQ(GetResLibrary(119047), 0u);
  SelectLanguage(1033);
  EXPECT_TRUE(ResReady());
  EXPECT_EQ(GetResString(119047), "text");
}

TEST_F(StringResTest, OneLibraryPerBlockLoadedOnceAndKept) {
  WriteProgramTable("ENU110000.DLL", "110004=OK\n110090=Abort\n");
  WriteProgramTable("ENU121000.DLL", "121059=No file\n");
  SelectLanguage(1033);
  EXPECT_EQ(ResLanguageCode(), "ENU");
  // ResLibraryLast is the index of the last loaded entry, -1 when none; setting a language loads
  // nothing by itself.
  EXPECT_EQ(ResLibraryLast(), -1);
  const int before = sys::LoadedStringLibraryCount();

  EXPECT_EQ(GetResString(110004), "OK");
  EXPECT_EQ(GetResString(110090), "Abort");
  EXPECT_EQ(ResLibraryLast(), 0);
  EXPECT_EQ(ResLibraryFilePart(0), "\\ENU110000.DLL");
  // Two texts of block 110000 cost one library load, so the process-wide count grows by exactly
  // one.
  EXPECT_EQ(sys::LoadedStringLibraryCount(), before + 1);

  EXPECT_EQ(GetResString(121059), "No file");
  EXPECT_EQ(ResLibraryLast(), 1);
  EXPECT_EQ(ResLibraryFilePart(1), "\\ENU121000.DLL");
  // FindResLibrary matches the stored file part, which is the same handle GetResLibrary gives for
  // any number in that block.
  EXPECT_EQ(FindResLibrary("\\ENU121000.DLL"), GetResLibrary(121000));
  EXPECT_EQ(FindResLibrary("\\enu121000.dll"), 0u) << "file parts compare exactly";
  EXPECT_EQ(sys::LoadedStringLibraryCount(), before + 2);
}

TEST_F(StringResTest, SameLanguageKeepsLibrariesAnotherReleasesThem) {
  WriteProgramTable("ENU110000.DLL", "110005=Cancel\n");
  WriteProgramTable("DEU110000.DLL", "110005=Abbrechen\n");
  SelectLanguage(1033);
  ASSERT_EQ(GetResString(110005), "Cancel");
  const sys::StringLibraryHandle english = GetResLibrary(110005);
  const int loaded = sys::LoadedStringLibraryCount();

  // Re-selecting the current language keeps entry 0 and its handle; an id with no table entry,
  // such as 4242, also resolves to English and keeps them.
  std::int32_t same = 1033;
  EXPECT_TRUE(SetResLanguage(same));
  EXPECT_EQ(ResLibraryLast(), 0);
  EXPECT_EQ(GetResLibrary(110005), english);
  EXPECT_TRUE(SetResLanguage(4242)) << "an id the table lacks is English too";
  EXPECT_EQ(ResLibraryLast(), 0);

  std::int32_t german = 1031;
  // A different language unloads every cached table (count drops by one) and leaves the list empty
  // until the next lookup.
  EXPECT_TRUE(SetResLanguage(german));
  EXPECT_EQ(ResLanguageCode(), "DEU");
  EXPECT_EQ(ResLibraryLast(), -1);
  EXPECT_EQ(sys::LoadedStringLibraryCount(), loaded - 1);
  EXPECT_EQ(GetResString(110005), "Abbrechen");
}

// Language 0 takes its id from Common's DefaultLanguage. An empty value gives 1033, and
// surrounding spaces are trimmed. 1041 becomes JPN even though no JPN table exists, because
// selecting a language loads nothing.
TEST_F(StringResTest, LanguageZeroTakesTheInstallationsDefault) {
  WriteProgramTable("ENU110000.DLL", "110004=OK\n");
  WriteProgramTable("DEU110000.DLL", "110004=Gut\n");
  struct Case {
    const char* defaultLanguage;
    std::int32_t language;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"", 1033, "ENU"}, {"1031", 1031, "DEU"}, {" 1031 ", 1031, "DEU"}, {"1041", 1041, "JPN"}};
  for (const auto& c : cases) {
    MakeCommonKey(c.defaultLanguage);
    InitStringRes();
    std::int32_t language = 0;
    EXPECT_TRUE(SetResLanguage(language));
    EXPECT_EQ(language, c.language) << c.defaultLanguage;
    EXPECT_EQ(ResLanguageCode(), c.code) << c.defaultLanguage;
  }
}

// Language 0 has to read the registry: without key Common the registry's OpenFailed propagates,
// and a DefaultLanguage of "German" is a type mismatch.
TEST_F(StringResTest, LanguageZeroRaisesWithoutCommonKeyOrForANonNumber) {
  InitStringRes();
  std::int32_t language = 0;
  try {
    SetResLanguage(language);
    FAIL() << "no key Common";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), platform::regerr::OpenFailed);
  }
  MakeCommonKey("German");
  try {
    SetResLanguage(language);
    FAIL() << "not a number";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), automation::errc::TypeMismatch);
  }
}

// The program folder's copy of block 119000 wins over the one in Bin, while block 121000, present
// only in Bin, is found there.
TEST_F(StringResTest, ProgramFolderFirstThenInstallBin) {
  MakeCommonKey();
  WriteProgramTable("ENU119000.DLL", "119002=from program\n");
  WriteBinTable("ENU119000.DLL", "119002=from bin\n");
  WriteBinTable("ENU121000.DLL", "121001=only in bin\n");
  SelectLanguage(1033);
  EXPECT_EQ(GetResString(119002), "from program");
  EXPECT_EQ(GetResString(121001), "only in bin");
}

// A failed load caches nothing: both lookups answer kResourceFileNotFound and ResLibraryLast stays
// -1, so once the file appears the very next call loads it as entry 0.
TEST_F(StringResTest, MissingLibraryIsTriedAgainOnTheNextRequest) {
  MakeCommonKey();
  SelectLanguage(1033);
  EXPECT_EQ(GetResString(124013), kResourceFileNotFound);
  EXPECT_EQ(ResLibraryLast(), -1);
  EXPECT_EQ(FormatResString(124013, "x"), kResourceFileNotFound);

  WriteBinTable("ENU124000.DLL", "124013=Form plot\n");
  EXPECT_EQ(GetResString(124013), "Form plot");
  EXPECT_EQ(ResLibraryLast(), 0);
}

TEST_F(StringResTest, MissingCommonKeyRaisesTheRegistryErrorWithoutRecursing) {
  // Neither the wanted library nor the one with the registry's own texts is
  // in the program folder, and the registry has no key "Common".
  SelectLanguage(1033);
  // Finding install/Bin needs key Common, whose OpenFailed is thrown. Describing that error needs
  // block 110000, which is missing too, so the description falls back to kResourceFileNotFound
  // instead of loading again in a loop.
  try {
    GetResString(119047);
    FAIL() << "expected the registry's error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), platform::regerr::OpenFailed);
    EXPECT_EQ(e.Source(), "RegEntry.OpenInternal");
    EXPECT_EQ(e.Description(), kResourceFileNotFound);
  }
  EXPECT_EQ(ResLibraryLast(), -1) << "a failed load leaves no entry";

  // With the registry's texts in the program folder, the error says what failed.
  WriteProgramTable("ENU110000.DLL", "110001=Cannot open %0%.\n");
  try {
    GetResString(119047);
    FAIL() << "expected the registry's error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Description(), "Cannot open SOFTWARE\\Tarnwick\\Common.");
  }
  EXPECT_EQ(ResLibraryLast(), 0);
  EXPECT_EQ(ResLibraryFilePart(0), "\\ENU110000.DLL");
}

// An absent or empty text falls back to its block's base string (119999 uses 119000), with only
// %0% filled with the number asked for. When the base is missing as well, the answer is
// kResourceFileNotFound.
TEST_F(StringResTest, MissingNumbersFallBackToTheBlocksBaseString) {
  WriteProgramTable("ENU119000.DLL", "119000=Missing text %0% (%1%)\n119005=\n");
  WriteProgramTable("ENU121000.DLL", "121001=Report\n");
  SelectLanguage(1033);
  struct Case {
    std::int32_t number;
    QString expected;
  };
  const std::vector<Case> cases = {
      {119999, "Missing text 119999 (%1%)"},
      {119005, "Missing text 119005 (%1%)"},  // an empty text counts as missing
      {119000, "Missing text %0% (%1%)"},
      {121002, kResourceFileNotFound},  // no base string either
      {121000, kResourceFileNotFound},
      {121001, "Report"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetResString(c.number), c.expected) << c.number;
}

// A text keeps at most 1023 characters (1500 x's give 1023) and ends at its first NUL. A NUL right
// after '=' gives a found but empty text; since this table has no 119000, a fallback would have
// answered kResourceFileNotFound instead.
TEST_F(StringResTest, TextsAreCutAt1023CharactersAndAtANul) {
  const QByteArray longText(1500, 'x');
  // The explicit lengths 13 and 15 keep the embedded NUL; QByteArray built from the bare literal
  // would stop at it.
  WriteProgramTable("ENU119000.DLL", "119001=" + longText + "\n" + QByteArray("119002=ab\0cd\n", 13) +
                                         QByteArray("119003=\0hidden\n", 15));
  SelectLanguage(1033);
  EXPECT_EQ(GetResString(119001), QString(1023, 'x'));
  EXPECT_EQ(GetResString(119002), "ab");
  EXPECT_EQ(GetResString(119003), "") << "found, but nothing before the NUL";
}

// Arguments fill %0%, %1%, and so on at every occurrence; %2% without an argument stays, and so
// does %10%. A Missing argument leaves its own placeholder as it is.
TEST_F(StringResTest, FormatReplacesTheGivenPlaceholdersOnly) {
  WriteProgramTable("ENU119000.DLL",
                    "119047=Error %0% in step %1%; %2% stays, %0% again, %10% is not a placeholder\n");
  SelectLanguage(1033);
  EXPECT_EQ(FormatResString(119047, "91: \"Object not set\"", std::int16_t{6}),
            "Error 91: \"Object not set\" in step 6; %2% stays, 91: \"Object not set\" again, %10% is not a "
            "placeholder");
  EXPECT_EQ(FormatResString(119047),
            "Error %0% in step %1%; %2% stays, %0% again, %10% is not a placeholder");
  EXPECT_EQ(FormatResString(119047, Variant::Missing(), "B"),
            "Error %0% in step B; %2% stays, %0% again, %10% is not a placeholder");
}

// Element i replaces %i% in the text as the earlier elements left it. A placeholder brought in by
// an argument is therefore replaced when its index comes later, and kept when earlier. True
// renders as "True", Missing, Null and nested arrays are skipped, and Empty becomes "".
TEST(SubstituteArgs, AppliesElementsInOrderOnTheGrowingText) {
  struct Case {
    const char* name;
    QString text;
    SafeArray args;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"numbers and booleans as text", "%0%|%1%|%2%", automation::MakeArray({std::int32_t{42}, true, 2.5}),
       "42|True|2.5"},
      {"an argument holding a later placeholder is replaced again", "%0%",
       automation::MakeArray({"<%1%>", "one"}), "<one>"},
      {"an earlier placeholder in a later argument stays", "%1%", automation::MakeArray({"zero", "<%0%>"}),
       "<%0%>"},
      {"missing and Null are skipped", "%0%%1%%2%",
       automation::MakeArray({Variant::Missing(), Variant::Null(), "c"}), "%0%%1%c"},
      {"Empty is the empty text", "[%0%]", automation::MakeArray({Variant()}), "[]"},
      {"an array has no text form", "%0%", automation::MakeArray({automation::MakeArray({1})}), "%0%"},
      {"no arguments at all", "%0%", SafeArray(), "%0%"},
  };
  for (const auto& c : cases) EXPECT_EQ(SubstituteArgs(c.text, c.args), c.expected) << c.name;

  // Indices follow the array's own lower bound: with bounds 3..4 only %3% and %4% are replaced,
  // and %0% stays.
  SafeArray shifted = SafeArray::OneDim(3, 4);
  shifted.At(3) = "three";
  shifted.At(4) = "four";
  EXPECT_EQ(SubstituteArgs("%0% %3% %4%", shifted), "%0% three four") << "the array's own bounds count";
}

// Matching is case-sensitive, non-overlapping and left to right, and inserted text is never
// searched again. "aaa" with aa→b gives "ba", and "xax" with a→aa stops after one step. An empty
// find string changes nothing, and the 40000-character case shows that length is no limit.
TEST(ReplaceText, ScansLeftToRightWithoutRescanning) {
  struct Case {
    QString text, find, replacement, expected;
  };
  const std::vector<Case> cases = {
      {"a-b-c", "-", "+", "a+b+c"}, {"aaa", "aa", "b", "ba"},
      {"xax", "a", "aa", "xaax"},   {"Abc abc", "abc", "x", "Abc x"},
      {"abc", "", "x", "abc"},      {"", "a", "x", ""},
      {"%0%%0%", "%0%", "", ""},    {QString(40000, 'a') + "%0%", "%0%", "!", QString(40000, 'a') + "!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement), c.expected) << c.text.left(20).toStdString();
}

// The block is the number with its last three digits zeroed, toward zero for negatives (-1500
// gives -1000). The file part is "\", then the code, then the block with its magnitude padded to
// five digits and the sign in front (0 gives 00000, -1000 gives -01000), then ".DLL".
TEST(ResourceBlock, NamesTheBlockAndItsFile) {
  struct Case {
    std::int32_t number;
    std::int32_t block;
    const char* code;
    const char* filePart;
  };
  const std::vector<Case> cases = {
      {119047, 119000, "ENU", "\\ENU119000.DLL"}, {110000, 110000, "DEU", "\\DEU110000.DLL"},
      {124999, 124000, "ENU", "\\ENU124000.DLL"}, {5, 0, "PIG", "\\PIG00000.DLL"},
      {12345, 12000, "ENU", "\\ENU12000.DLL"},    {1234567, 1234000, "ENU", "\\ENU1234000.DLL"},
      {-1500, -1000, "ENU", "\\ENU-01000.DLL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResourceBlock(c.number), c.block) << c.number;
    EXPECT_EQ(ResFilePart(c.code, c.number), c.filePart) << c.number;
  }
}

// Once initialized, a registry failure takes text 110001 as its description, with %0% filled with
// the full key path.
TEST_F(StringResTest, RegistryErrorsDescribeThemselvesOnceInitialized) {
  WriteProgramTable("ENU110000.DLL", "110001=Key %0% is missing.\n");
  SelectLanguage(1033);
  platform::RegEntry entry;
  try {
    entry.OpenKey("NoSuchKey");
    FAIL() << "expected 5001";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Description(), "Key SOFTWARE\\Tarnwick\\NoSuchKey is missing.");
  }
}

}  // namespace
}  // namespace corvimo::text
