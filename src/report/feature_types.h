#pragma once

#include <QString>
#include <array>
#include <cstdint>

// modFeatureTypes: what the report and the agent need to know per feature
// type, the number the host gives each measured feature (its core data's
// "S4": 1 point, 2 plane, 4 to 6 circles, ... 5001 to 5008 relations):
//   - the localized name shown to the operator (a string number),
//   - the type word that keys the type's sequence counter in section
//     "LastSeqUsed" of the program information file,
//   - the suffix an automatic feature label is built from ("_CIRC" + "3"),
//   - the word that names the type's row defaults in the registry.
// Types of one group (the three circles 4 to 6, ...) share their words, and
// so count their sequence numbers together. A type that the table lacks has
// none of these.
namespace corvimo::report {

inline constexpr std::int16_t kBoltCircleFeatureType = 5;
inline constexpr std::int16_t kRectangularPatternFeatureType = 29;

// The localized names of the types -1 to 30, indexed 1 to 32: the name of
// type t stands at index t + 2.
class FeatureTypeNameList {
 public:
  static constexpr int kFirstIndex = 1;
  static constexpr int kCount = 32;

  // The text at an index from 1 to 32; empty text for any other index.
  QString At(int index) const;
  void Set(int index, const QString& text);

 private:
  std::array<QString, kCount> texts_;
};

// Fetches the names of the types -1 to 30 into `names`, in the current
// language, and keeps them together with the names of the relations 5001 to
// 5003 for FeatureTypeName. A name whose string can't be read is the string
// layer's answer ("" before it is ready). Returns 32.
std::int16_t LoadFeatureTypeNames(FeatureTypeNameList& names);

// The name of a type as last loaded: index type + 2 of the list for -1 to 30,
// the relation's name for 5001 to 5003, empty text for any other type (and
// for every type before the first load).
QString FeatureTypeName(std::int16_t type);

// The string number of a type's name; 0 for a type that has none.
std::int32_t FeatureTypeNameString(std::int16_t type);

// The type word ("MeasureCircle" for 4, 5 and 6), or empty text. A type with
// no word (23 to 28, and every type the table lacks) keeps its sequence
// counter under the empty key, the line "=n" of "LastSeqUsed", which reads
// back as it is written.
QString FeatureTypeWord(std::int16_t type);

// The suffix of automatic labels ("_CIRC"), or empty text.
QString FeatureTypeSuffix(std::int16_t type);

// The automatic feature label: the suffix followed by the sequence number in
// decimal, so (5, 3) gives "_CIRC3"; a type without a suffix gives the number
// alone.
QString DefaultFeatureLabel(std::int16_t type, std::int16_t sequenceNumber);

// The word of the type's row defaults ("Circle" for 4 to 6), or empty text
// when the type has none (its rows then sit under the defaults key itself).
QString RowDefaultsWord(std::int16_t type);

// The sequence number the next automatic label of a type takes: 1 more than
// the type word's entry in section "LastSeqUsed" of the program information
// file, or 1 when the entry is empty or the file path is blank. An entry that
// is not a number raises 13; one of 32767 raises 6 (the next number would not
// fit 16 bits).
std::int16_t NextSequenceNumber(const QString& infoFile, std::int16_t type);

// Records a sequence number as the type word's entry of "LastSeqUsed".
// Returns the write's result: nonzero when written, 0 when the write failed.
// A blank file path means the host has no program information file: nothing
// is written and the result is nonzero, as there is no failure to report.
std::int16_t RecordSequenceNumber(const QString& infoFile, std::int16_t type, std::int16_t sequenceNumber);

}  // namespace corvimo::report
