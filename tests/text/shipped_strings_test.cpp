// The string tables we ship: every language has every string the code asks
// for, the languages agree on numbers and placeholders, and the running
// lookup finds them in the program folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtMath>
#include <map>
#include <set>
#include <vector>

#include "sys/program_folder.h"
#include "sys/string_table.h"
#include "text/string_res.h"

#ifndef CORVIMO_SOURCE_DIR
#error "CORVIMO_SOURCE_DIR must name the source tree"
#endif

namespace corvimo::text {
namespace {

QString StringsFolder() { return QStringLiteral(CORVIMO_SOURCE_DIR "/resources/strings"); }

// The pseudo-language PIG is generated from the English tables at build time;
// its tables are only in the program folder.
const QString kPseudoLanguage = QStringLiteral("PIG");
// Texts the generator keeps as they are: names, not texts.
const std::set<std::int32_t> kPseudoVerbatim = {110072, 110087};

QString TableFolder(const QString& language) {
  return language == kPseudoLanguage ? sys::ProgramFolder() : StringsFolder();
}

// Every language that has a table in the source tree, English first, and
// the generated pseudo-language last.
const std::vector<QString> kLanguages = [] {
  std::set<QString> codes;
  const QRegularExpression tableName(QStringLiteral("^([A-Z]{3})[0-9]{5,}\\.DLL$"));
  for (const QString& name : QDir(StringsFolder()).entryList(QDir::Files)) {
    const auto match = tableName.match(name);
    if (match.hasMatch()) codes.insert(match.captured(1));
  }
  std::vector<QString> languages = {"ENU"};
  for (const QString& code : codes) {
    if (code != "ENU") languages.push_back(code);
  }
  languages.push_back(kPseudoLanguage);
  return languages;
}();
const std::vector<std::int32_t> kBlocks = {110000, 119000, 121000, 124000};
// Language ids for the lookup test (the codes of GetLanguageCode).
const std::map<QString, std::int32_t> kLanguageIds = {{"ENU", 1033}, {"DEU", 1031}, {"PIG", -1}};

// Every string number the system uses, with the placeholders its callers
// fill. This is the checked list; the test adds whatever else src/ names.
const std::map<std::int32_t, QString> kUsedStrings = [] {
  std::map<std::int32_t, QString> used;
  const auto add = [&](std::initializer_list<std::int32_t> numbers, const char* placeholders = "") {
    for (const std::int32_t n : numbers) used[n] = QString::fromLatin1(placeholders);
  };
  // Base strings: a missing number of the block replaces %0%.
  add({110000, 119000, 121000, 124000}, "%0%");
  // Registry errors (key or value name), buttons, keypad and keyboard.
  add({110001, 110002, 110003}, "%0%");
  add({110004, 110005, 110006, 110007, 110008, 110009, 110010, 110011, 110012, 110090, 110091, 110092});
  add({110035, 110036, 110037, 110038, 110039, 110040, 110041});
  // Feature type names and the feature name prefixes.
  add({110042, 110043, 110044, 110045, 110046, 110047, 110048, 110049, 110050, 110051, 110052, 110053,
       110054, 110055, 110056, 110057, 110058, 110059, 110060, 110061, 110062, 110063, 110064, 110065,
       110066, 110067, 110068, 110088, 110096, 110099, 110100, 110101, 110102, 110103, 110104});
  add({110072, 110087});
  add({110156, 110157, 110158, 110159, 110160, 110161});
  // The wizard and the agent's messages.
  add({119001}, "%0%");
  add({119002, 119003, 119008, 119009, 119010, 119011, 119012, 119013, 119014, 119015,
       119016, 119017, 119018, 119019, 119020, 119021, 119022, 119023, 119024, 119025,
       119026, 119027, 119028, 119029, 119030, 119035, 119036, 119037, 119038, 119039,
       119040, 119042, 119043, 119044, 119045, 119046, 119048, 119050, 119051, 119052});
  add({119053}, "%0%");
  add({119031, 119032, 119033, 119034, 119049}, "%0%");
  add({119047}, "%0%%1%");
  // The inspection report.
  add({121001, 121002, 121003, 121004, 121005, 121011, 121012, 121014, 121016, 121017,
       121048, 121049, 121050, 121051, 121052, 121053, 121054, 121055, 121056, 121059,
       121060, 121061, 121063, 121064, 121070, 121071, 121072, 121073, 121074});
  add({121058}, "%0%");
  add({124013});
  return used;
}();

// The table of one language and block, parsed strictly; fails the test when
// it is missing or malformed.
sys::StringTable ReadShipped(const QString& language, std::int32_t block) {
  const QString path = TableFolder(language) + "/" + ResFilePart(language, block).mid(1);
  sys::StringTable::ParseError error;
  auto table = sys::StringTable::ReadFile(path, &error);
  EXPECT_TRUE(table.has_value()) << path.toStdString() << ": line " << error.line << ": "
                                 << error.message.toStdString();
  return table.value_or(sys::StringTable());
}

// The placeholders %0% to %9% of a text, in ascending order, each once.
std::string Placeholders(const QString& text) {
  static const QRegularExpression placeholder(QStringLiteral("%[0-9]%"));
  std::set<QString> found;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
  QString joined;
  for (const QString& p : found) joined += p;
  return joined.toStdString();
}

// Every number of our string blocks that a source file under src/ names.
std::set<std::int32_t> NumbersNamedInSources() {
  static const QRegularExpression number(
      QStringLiteral("(?<![0-9A-Za-z_.])1(?:10|19|21|24)[0-9]{3}(?![0-9])"));
  std::set<std::int32_t> numbers;
  QDirIterator it(QStringLiteral(CORVIMO_SOURCE_DIR "/src"), {"*.h", "*.cpp"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString source = QString::fromUtf8(file.readAll());
    for (auto match = number.globalMatch(source); match.hasNext();)
      numbers.insert(match.next().captured().toInt());
  }
  return numbers;
}

TEST(ShippedStrings, EveryLanguageHasEveryStringTheCodeUses) {
  std::set<std::int32_t> needed = NumbersNamedInSources();
  EXPECT_FALSE(needed.empty()) << "the scan of src/ found nothing; is CORVIMO_SOURCE_DIR right?";
  for (const auto& [n, placeholders] : kUsedStrings) needed.insert(n);

  for (const QString& language : kLanguages) {
    std::map<std::int32_t, sys::StringTable> tables;
    for (const std::int32_t block : kBlocks) tables[block] = ReadShipped(language, block);
    for (const std::int32_t n : needed) {
      const auto table = tables.find(ResourceBlock(n));
      ASSERT_NE(table, tables.end()) << n << " is in no block we ship";
      const QString* text = table->second.Find(n);
      EXPECT_TRUE(text != nullptr && !text->isEmpty()) << language.toStdString() << " lacks string " << n;
    }
  }
}

TEST(ShippedStrings, FilesHoldOnlyTheirOwnBlockAndPlaceholdersAsCalled) {
  for (const QString& language : kLanguages) {
    for (const std::int32_t block : kBlocks) {
      const sys::StringTable table = ReadShipped(language, block);
      for (const auto& [n, text] : table.Entries()) {
        const std::string where = language.toStdString() + " " + std::to_string(n);
        EXPECT_EQ(ResourceBlock(n), block) << where << " is in the wrong file";
        EXPECT_FALSE(text.isEmpty()) << where << " is empty";
        EXPECT_LT(text.size(), kResStringBufferSize) << where << " would be cut";
        const auto used = kUsedStrings.find(n);
        if (used != kUsedStrings.end()) {
          EXPECT_EQ(Placeholders(text), used->second.toStdString()) << where << ": " << text.toStdString();
        }
      }
    }
  }
}

TEST(ShippedStrings, LanguagesHaveTheSameNumbersAndPlaceholders) {
  for (const std::int32_t block : kBlocks) {
    const sys::StringTable english = ReadShipped("ENU", block);
    for (const QString& language : kLanguages) {
      if (language == "ENU") continue;
      const sys::StringTable other = ReadShipped(language, block);
      std::set<std::int32_t> englishNumbers, otherNumbers;
      for (const auto& [n, text] : english.Entries()) englishNumbers.insert(n);
      for (const auto& [n, text] : other.Entries()) otherNumbers.insert(n);
      EXPECT_EQ(otherNumbers, englishNumbers) << language.toStdString() << " block " << block;
      for (const auto& [n, text] : english.Entries()) {
        if (const QString* translated = other.Find(n)) {
          EXPECT_EQ(Placeholders(*translated), Placeholders(text)) << language.toStdString() << " " << n;
        }
      }
    }
  }
}

TEST(ShippedStrings, TextsThatAreComparedOrReusedStayApart) {
  static const QRegularExpression nameCharacters(QStringLiteral("^[A-Z0-9_]+$"));
  const QStringList rowMnemonics = {"R",  "A",  "A'", "X",  "Y",  "Z",  "DI", "RD", "AN", "AN'",
                                    "DS", "PS", "PE", "PA", "RO", "FM", "I",  "J",  "K",  "MR"};
  for (const QString& language : kLanguages) {
    const sys::StringTable report = ReadShipped(language, 121000);
    const sys::StringTable common = ReadShipped(language, 110000);
    const auto text = [](const sys::StringTable& table, std::int32_t n) {
      const QString* found = table.Find(n);
      return found != nullptr ? *found : QString();
    };
    // Columns are found again by their displayed names, under either
    // tolerancing, and the empty title must be none of them nor a row.
    const QString empty = text(report, 121012);
    for (const auto& names :
         std::vector<std::vector<std::int32_t>>{{121050, 121051, 121052, 121053, 121054, 121055, 121056},
                                                {121050, 121051, 121063, 121064, 121054, 121055, 121056}}) {
      std::set<QString> seen{empty};
      for (const std::int32_t n : names) {
        EXPECT_TRUE(seen.insert(text(report, n)).second) << language.toStdString() << " " << n << " repeats";
      }
    }
    EXPECT_FALSE(rowMnemonics.contains(empty)) << language.toStdString();
    // Feature name prefixes pass the feature name box.
    for (const std::int32_t n : {110072, 110087}) {
      EXPECT_TRUE(nameCharacters.match(text(common, n)).hasMatch()) << language.toStdString() << " " << n;
    }
  }
}

// The pseudo-language: every text of the English tables, longer, with its
// letters accented and its ends marked, and with what the program relies on
// kept: placeholders, line breaks, access keys and the names kept verbatim.
TEST(ShippedStrings, PseudoLanguageStretchesEveryEnglishText) {
  static const QRegularExpression accessKey(QStringLiteral("&."));
  static const QRegularExpression asciiLetter(QStringLiteral("[A-Za-z]"));
  for (const std::int32_t block : kBlocks) {
    const sys::StringTable english = ReadShipped("ENU", block);
    const sys::StringTable pseudo = ReadShipped(kPseudoLanguage, block);
    ASSERT_EQ(pseudo.Size(), english.Size()) << block;
    for (const auto& [n, text] : english.Entries()) {
      const QString* found = pseudo.Find(n);
      ASSERT_NE(found, nullptr) << n;
      const QString& stretched = *found;
      if (kPseudoVerbatim.count(n)) {
        EXPECT_EQ(stretched, text) << n;
        continue;
      }
      const std::string where = std::to_string(n) + ": " + stretched.toStdString();
      EXPECT_TRUE(stretched.startsWith(u'[') && stretched.endsWith(QStringLiteral("~]"))) << where;
      EXPECT_GE(stretched.size(), qCeil(text.size() * 1.3)) << where;
      EXPECT_EQ(stretched.count(u'&'), text.count(u'&')) << where;
      EXPECT_EQ(stretched.count(u'\n'), text.count(u'\n')) << where;
      EXPECT_EQ(Placeholders(stretched), Placeholders(text)) << where;
      // Every letter accented but the access keys, which keep their letter.
      EXPECT_FALSE(QString(stretched).remove(accessKey).contains(asciiLetter)) << where;
      for (auto key = accessKey.globalMatch(text); key.hasNext();) {
        const QString mark = key.next().captured();
        EXPECT_TRUE(stretched.contains(mark)) << where << " lacks " << mark.toStdString();
      }
    }
  }
}

// The running lookup reads the copies in the program folder and gives the
// same texts as the source tables.
TEST(ShippedStrings, LookupFindsThemInTheProgramFolder) {
  sys::SetProgramFolderForTesting({});
  ResetStringResForTesting();
  EXPECT_GE(kLanguages.size(), 2u) << "English and German at least";
  for (const QString& language : kLanguages) {
    ASSERT_TRUE(kLanguageIds.count(language)) << "give " << language.toStdString() << " its language id";
    InitStringRes();
    std::int32_t id = kLanguageIds.at(language);
    SetResLanguage(id);
    for (const std::int32_t block : kBlocks) {
      const sys::StringTable table = ReadShipped(language, block);
      for (const auto& [n, text] : table.Entries()) {
        EXPECT_EQ(GetResString(n), text) << language.toStdString() << " " << n;
      }
    }
    EXPECT_EQ(ResLibraryLast(), static_cast<std::int16_t>(kBlocks.size() - 1));
  }
  ResetStringResForTesting();
}

}  // namespace
}  // namespace corvimo::text
