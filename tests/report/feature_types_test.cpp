/*
 * Checks the feature-type table and the per-part sequence counter. Lookups map a type number to a
 * type word, a label suffix, a row-defaults word and a name string number. DefaultFeatureLabel
 * joins the suffix and a sequence number. Names are read from the string resources only once these
 * are initialised. NextSequenceNumber and RecordSequenceNumber read and write the "LastSeqUsed"
 * section of an ini file, with one counter per type word.
 */
#include "report/feature_types.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "automation/error.h"
#include "platform/settings.h"
#include "sys/program_folder.h"
#include "text/string_res.h"

namespace corvimo::report {
namespace {

TEST(FeatureTypes, TableGivesWordsSuffixesAndNameStrings) {
  struct Case {
    std::int16_t type;
    std::int32_t nameString;
    const char* word;
    const char* suffix;
    const char* rowWord;
  };
  // Unlisted types such as -2, 31, 33, 5000 and 5009 give empty texts and string 0. A row may be
  // partly filled: 29 has a word but no suffix, and 23 has a suffix but no word.
  const std::vector<Case> cases = {
      {-2, 0, "", "", ""},
      {-1, 110042, "", "", ""},
      {0, 110043, "", "", ""},
      {1, 110044, "MeasurePoint", "_PNT", "Point"},
      {4, 110048, "MeasureCircle", "_CIRC", "Circle"},
      {5, 110047, "MeasureCircle", "_CIRC", "Circle"},
      {6, 110049, "MeasureCircle", "_CIRC", "Circle"},
      {10, 110054, "MeasureCylinder", "_CYL", "Cylinder"},
      {21, 110065, "MeasureWidth", "_WDTH", "Width"},
      {22, 110064, "MeasureWidth", "_WDTH", "Width"},
      {23, 110099, "", "_CPLF", "Cparlnf"},
      {28, 110104, "", "_CPLR", "Cparlnr"},
      {29, 110088, "MeasureRectangle", "", ""},
      {30, 110096, "UnknownScan", "_UNK", ""},
      {31, 0, "", "", ""},
      {32, 0, "TargetScan", "_TRGT", ""},
      {33, 0, "", "", ""},
      {5000, 0, "", "", ""},
      {5001, 110066, "RelationAngle", "_ANGL", "Angle"},
      {5003, 110068, "RelationPerpendicularity", "_PERP", "Perpendicularity"},
      {5004, 0, "RelationAngularity", "_ANGR", ""},
      {5008, 0, "RelationConcentricityCoaxiality", "_CONC", ""},
      {5009, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FeatureTypeNameString(c.type), c.nameString) << c.type;
    EXPECT_EQ(FeatureTypeWord(c.type), c.word) << c.type;
    EXPECT_EQ(FeatureTypeSuffix(c.type), c.suffix) << c.type;
    EXPECT_EQ(RowDefaultsWord(c.type), c.rowWord) << c.type;
  }
}

TEST(FeatureTypes, DefaultLabelIsSuffixAndNumber) {
  struct Case {
    std::int16_t type, seq;
    const char* label;
  };
  // Without a suffix the label is the bare number, so type 29 with sequence 7 gives "7".
  const std::vector<Case> cases = {
      {5, 3, "_CIRC3"}, {29, 7, "7"}, {5003, 12, "_PERP12"}, {31, 1, "1"}, {1, 32767, "_PNT32767"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultFeatureLabel(c.type, c.seq), c.label) << c.type;
}

// The names come from the shipped English tables in the program folder.
class FeatureTypeNamesTest : public ::testing::Test {
 protected:
  // Clears any loaded string resources so that each test decides for itself whether the strings
  // are initialised.
  void SetUp() override {
    sys::SetProgramFolderForTesting({});
    text::ResetStringResForTesting();
  }
  void TearDown() override { text::ResetStringResForTesting(); }
};

TEST_F(FeatureTypeNamesTest, ListHoldsTypesMinusOneToThirtyAtTypePlusTwo) {
  text::InitStringRes();
  text::SetResLanguage(1033);
  FeatureTypeNameList names;
  // The list holds types -1 to 30 at index type + 2, so type 1 is at 3, type 4 at 6 and type 30 at
  // 32. Indexes 0 and 33 lie outside the list and read empty.
  EXPECT_EQ(LoadFeatureTypeNames(names), 32);
  EXPECT_EQ(names.At(1), text::GetResString(110042));
  EXPECT_EQ(names.At(3), "Point");
  EXPECT_EQ(names.At(6), "Circle (Internal)") << "type 4";
  EXPECT_EQ(names.At(7), "Circle") << "type 5";
  EXPECT_EQ(names.At(32), "Unknown Scan") << "type 30";
  EXPECT_EQ(names.At(0), "");
  EXPECT_EQ(names.At(33), "");

  EXPECT_EQ(FeatureTypeName(1), "Point");
  EXPECT_EQ(FeatureTypeName(29), "Rectangular Pattern");
  EXPECT_EQ(FeatureTypeName(5001), "Angle");
  EXPECT_EQ(FeatureTypeName(5003), "Perpendicularity");
  // Types without a name string read empty, including 5004, which does have a type word.
  for (const std::int16_t none : {-2, 31, 32, 5004, 5000}) EXPECT_EQ(FeatureTypeName(none), "") << none;

  // Another language reloads the names.
  text::SetResLanguage(1031);
  LoadFeatureTypeNames(names);
  EXPECT_EQ(names.At(3), "Punkt");
  EXPECT_EQ(FeatureTypeName(5002), "Parallelität");
}

TEST_F(FeatureTypeNamesTest, NamesAreEmptyWhileTheStringsAreNotReady) {
  FeatureTypeNameList names;
  // Even without InitStringRes the load reports 32 entries, but the names read empty.
  EXPECT_EQ(LoadFeatureTypeNames(names), 32);
  EXPECT_EQ(names.At(3), "");
  EXPECT_EQ(FeatureTypeName(5001), "");
}

class SequenceNumberTest : public ::testing::Test {
 protected:
  QString InfoFile() const { return dir_.filePath("part.ini"); }
  void WriteInfoFile(const QByteArray& bytes) {
    QFile file(InfoFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QTemporaryDir dir_;
};

TEST_F(SequenceNumberTest, CountsPerTypeWordAndStartsAtOne) {
  // With no file, the stored count reads as 0, so the next number is 1.
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 5), 1) << "no file yet";
  EXPECT_EQ(DefaultFeatureLabel(5, NextSequenceNumber(InfoFile(), 5)), "_CIRC1");
  EXPECT_NE(RecordSequenceNumber(InfoFile(), 5, 1), 0);
  EXPECT_EQ(platform::ReadIniString(InfoFile(), "LastSeqUsed", "MeasureCircle"), "1");
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 5), 2);
  // Types 4, 5 and 6 all use the word MeasureCircle, so the 1 recorded for type 5 gives 2 for each
  // of them.
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 4), 2) << "the circles share one counter";
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 6), 2);
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 8), 1) << "spheres count on their own";
}

TEST_F(SequenceNumberTest, ReadsTheEntryAsAWholeNumber) {
  struct Case {
    const char* entry;
    std::int16_t next;
  };
  // The entry is trimmed and read as a whole number, then one is added: " 4 " gives 5, "-3" gives
  // -2, and an empty entry gives 1.
  const std::vector<Case> cases = {{"4", 5}, {" 4 ", 5}, {"0", 1}, {"-3", -2}, {"32766", 32767}, {"", 1}};
  for (const auto& c : cases) {
    WriteInfoFile(QByteArray("[LastSeqUsed]\nMeasureRectangle=") + c.entry + "\n");
    EXPECT_EQ(NextSequenceNumber(InfoFile(), 29), c.next) << c.entry;
  }
}

TEST_F(SequenceNumberTest, BadEntriesRaiseToTheCaller) {
  struct Case {
    const char* entry;
    long error;
  };
  // Text that is not a number raises TypeMismatch. 32767 raises Overflow because the next number,
  // 32768, is past the 16-bit range, and 40000 is past that range already.
  const std::vector<Case> cases = {
      {"abc", automation::errc::TypeMismatch},
      {"32767", automation::errc::Overflow},
      {"40000", automation::errc::Overflow},
  };
  for (const auto& c : cases) {
    WriteInfoFile(QByteArray("[LastSeqUsed]\nMeasureCircle=") + c.entry + "\n");
    try {
      NextSequenceNumber(InfoFile(), 5);
      ADD_FAILURE() << c.entry << " did not raise";
    } catch (const automation::AutomationError& e) {
      EXPECT_EQ(e.Number(), c.error) << c.entry;
    }
  }
}

// A host without a part program gives a blank path: there is no file, so
// nothing is written, and nothing failed either (the report would otherwise
// tell the operator that the number could not be recorded).
TEST_F(SequenceNumberTest, BlankPathAlwaysGivesOneAndWritesNothing) {
  // Whitespace-only paths count as blank, just as the null string does.
  for (const QString& blank : {QString(), QString("   "), QString(" \t ")}) {
    EXPECT_EQ(NextSequenceNumber(blank, 5), 1);
    EXPECT_NE(RecordSequenceNumber(blank, 5, 4), 0) << "nothing to record is no failure";
    EXPECT_EQ(NextSequenceNumber(blank, 5), 1);
  }
  EXPECT_FALSE(QFile::exists(InfoFile()));
}

// Types without a type word (the parallel-line types 23 to 28) count under
// the empty key, the line "=n" of "LastSeqUsed": what is recorded is read
// back, so their labels advance as the others do.
TEST_F(SequenceNumberTest, TypesWithoutATypeWordCountUnderTheEmptyKey) {
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 23), 1);
  EXPECT_NE(RecordSequenceNumber(InfoFile(), 23, 1), 0);
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 23), 2);
  // Type 28 reads the same empty-key count of 1 as type 23, so its label is "_CPLR2".
  EXPECT_EQ(DefaultFeatureLabel(28, NextSequenceNumber(InfoFile(), 28)), "_CPLR2") << "23 to 28 share it";
  EXPECT_NE(RecordSequenceNumber(InfoFile(), 5, 7), 0);
  EXPECT_EQ(NextSequenceNumber(InfoFile(), 26), 2) << "the circles count apart";
  QFile file(InfoFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The keys stay in the order they were first written, and the empty key appears as "=1".
  EXPECT_EQ(file.readAll(), "[LastSeqUsed]\n=1\nMeasureCircle=7\n");
}

TEST_F(SequenceNumberTest, FailedWriteReportsZero) {
  // The folder doesn't exist, so the write fails, and the failure comes back as 0 rather than as
  // an exception.
  EXPECT_EQ(RecordSequenceNumber(dir_.filePath("no/such/folder/part.ini"), 5, 1), 0);
}

}  // namespace
}  // namespace corvimo::report
