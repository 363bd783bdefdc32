/*
 * Looks up each host feature type in one constant table to get its name string number, type word,
 * label suffix and row-defaults word, and keeps the localized names in a store shared across the
 * process. FeatureTypeName returns only empty text until LoadFeatureTypeNames has filled that
 * store. NextSequenceNumber and RecordSequenceNumber read and write the entry named by the type
 * word in the program information file. Types that share a word therefore share one counter.
 */
#include "report/feature_types.h"

#include <limits>

#include "automation/error.h"
#include "automation/variant.h"
#include "platform/settings.h"
#include "text/string_res.h"

namespace corvimo::report {

namespace {

struct FeatureTypeRow {
  std::int16_t type;
  std::int32_t nameString;  // 0: no name
  const char* word;         // "": none
  const char* suffix;
  const char* rowDefaultsWord;
};

// Within each group of three the name strings are not in type order (type 4
// takes 110048, type 5 takes 110047): the host's numbering, kept as it is.
constexpr FeatureTypeRow kFeatureTypes[] = {
    {-1, 110042, "", "", ""},
    {0, 110043, "", "", ""},
    {1, 110044, "MeasurePoint", "_PNT", "Point"},
    {2, 110045, "MeasurePlane", "_PLAN", "Plane"},
    {3, 110046, "MeasureLine", "_LINE", "Line"},
    {4, 110048, "MeasureCircle", "_CIRC", "Circle"},
    {5, 110047, "MeasureCircle", "_CIRC", "Circle"},
    {6, 110049, "MeasureCircle", "_CIRC", "Circle"},
    {7, 110051, "MeasureSphere", "_SPHR", "Sphere"},
    {8, 110050, "MeasureSphere", "_SPHR", "Sphere"},
    {9, 110052, "MeasureSphere", "_SPHR", "Sphere"},
    {10, 110054, "MeasureCylinder", "_CYL", "Cylinder"},
    {11, 110053, "MeasureCylinder", "_CYL", "Cylinder"},
    {12, 110055, "MeasureCylinder", "_CYL", "Cylinder"},
    {13, 110057, "MeasureCone", "_CONE", "Cone"},
    {14, 110056, "MeasureCone", "_CONE", "Cone"},
    {15, 110058, "MeasureCone", "_CONE", "Cone"},
    {16, 110060, "MeasureEllipse", "_ELIP", "Ellipse"},
    {17, 110059, "MeasureEllipse", "_ELIP", "Ellipse"},
    {18, 110061, "MeasureEllipse", "_ELIP", "Ellipse"},
    {19, 110062, "MeasureDistance", "_DIST", "Distance"},
    {20, 110063, "MeasureWidth", "_WDTH", "Width"},
    {21, 110065, "MeasureWidth", "_WDTH", "Width"},
    {22, 110064, "MeasureWidth", "_WDTH", "Width"},
    {23, 110099, "", "_CPLF", "Cparlnf"},
    {24, 110100, "", "_CPLF", "Cparlnf"},
    {25, 110101, "", "_CPLF", "Cparlnf"},
    {26, 110102, "", "_CPLR", "Cparlnr"},
    {27, 110103, "", "_CPLR", "Cparlnr"},
    {28, 110104, "", "_CPLR", "Cparlnr"},
    {29, 110088, "MeasureRectangle", "", ""},
    {30, 110096, "UnknownScan", "_UNK", ""},
    {32, 0, "TargetScan", "_TRGT", ""},
    {5001, 110066, "RelationAngle", "_ANGL", "Angle"},
    {5002, 110067, "RelationParallelism", "_PARL", "Parallelism"},
    {5003, 110068, "RelationPerpendicularity", "_PERP", "Perpendicularity"},
    {5004, 0, "RelationAngularity", "_ANGR", ""},
    {5005, 0, "RelationTotalRunout", "_TRUN", ""},
    {5006, 0, "RelationCircularRunout", "_CRUN", ""},
    {5007, 0, "RelationPosition", "_POSN", ""},
    {5008, 0, "RelationConcentricityCoaxiality", "_CONC", ""},
};

// Types -1 to 30 are loaded one by one. Type 31 has no row, so its slot is filled from string
// number 0.
constexpr std::int16_t kFirstListedType = -1;
constexpr std::int16_t kLastListedType = 30;
constexpr std::int16_t kFirstRelation = 5001;
// Only relations 5001 to 5003 get loaded names; the table gives the later relations string number
// 0.
constexpr std::int16_t kRelationNameCount = 3;

// Linear search in which the first row with the type wins; a type with no row makes every lookup
// below return 0 or empty text.
const FeatureTypeRow* Find(std::int16_t type) {
  for (const FeatureTypeRow& row : kFeatureTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// The names as last loaded: the list, and the three relation names beside it.
struct LoadedNames {
  FeatureTypeNameList list;
  std::array<QString, kRelationNameCount> relations;
};

// A function-local static, built on first use, shared by every caller, and overwritten by each
// load.
LoadedNames& Loaded() {
  static LoadedNames names;
  return names;
}

}  // namespace

QString FeatureTypeNameList::At(int index) const {
  // Keeps the array index within 0 to 31: index 0 or 33 gives empty text instead of a read outside
  // the array.
  if (index < kFirstIndex || index >= kFirstIndex + kCount) return QString();
  return texts_[static_cast<std::size_t>(index - kFirstIndex)];
}

void FeatureTypeNameList::Set(int index, const QString& text) {
  // An index out of range is ignored without any signal.
  if (index < kFirstIndex || index >= kFirstIndex + kCount) return;
  texts_[static_cast<std::size_t>(index - kFirstIndex)] = text;
}

std::int16_t LoadFeatureTypeNames(FeatureTypeNameList& names) {
  LoadedNames& loaded = Loaded();
  for (std::int16_t type = kFirstListedType; type <= kLastListedType; ++type) {
    const QString name = text::GetResString(FeatureTypeNameString(type));
    // Type t goes to index t + 2, so -1 lands at 1 and 30 at 32, filling every slot of both the
    // caller's list and the kept copy.
    names.Set(type + 2, name);
    loaded.list.Set(type + 2, name);
  }
  for (std::int16_t i = 0; i < kRelationNameCount; ++i) {
    loaded.relations[static_cast<std::size_t>(i)] =
        text::GetResString(FeatureTypeNameString(static_cast<std::int16_t>(kFirstRelation + i)));
  }
  // The count is constant whatever the string layer returned for each name.
  return FeatureTypeNameList::kCount;
}

QString FeatureTypeName(std::int16_t type) {
  const LoadedNames& loaded = Loaded();
  // Uses the same t + 2 mapping as the load, so type 4 reads index 6.
  if (type >= kFirstListedType && type <= kLastListedType) return loaded.list.At(type + 2);
  if (type >= kFirstRelation && type < kFirstRelation + kRelationNameCount) {
    return loaded.relations[static_cast<std::size_t>(type - kFirstRelation)];
  }
  return QString();
}

std::int32_t FeatureTypeNameString(std::int16_t type) {
  const FeatureTypeRow* row = Find(type);
  return row == nullptr ? 0 : row->nameString;
}

QString FeatureTypeWord(std::int16_t type) {
  const FeatureTypeRow* row = Find(type);
  return row == nullptr ? QString() : QString::fromLatin1(row->word);
}

QString FeatureTypeSuffix(std::int16_t type) {
  const FeatureTypeRow* row = Find(type);
  return row == nullptr ? QString() : QString::fromLatin1(row->suffix);
}

// Type 29 has an empty suffix in the table, so (29, 4) gives "4".
QString DefaultFeatureLabel(std::int16_t type, std::int16_t sequenceNumber) {
  return FeatureTypeSuffix(type) + QString::number(sequenceNumber);
}

QString RowDefaultsWord(std::int16_t type) {
  const FeatureTypeRow* row = Find(type);
  return row == nullptr ? QString() : QString::fromLatin1(row->rowDefaultsWord);
}

std::int16_t NextSequenceNumber(const QString& infoFile, std::int16_t type) {
  // A blank path means there is no file to read, so numbering starts at 1.
  if (infoFile.trimmed().isEmpty()) return 1;
  const QString last = platform::ReadIniString(
      infoFile, QString::fromLatin1(platform::settings::kLastSeqUsedSection), FeatureTypeWord(type));
  if (last.isEmpty()) return 1;
  const std::int16_t used = automation::Variant(last).ToInteger();
  // Checked before the increment, so 32767 never wraps to -32768 when 1 is added.
  if (used == std::numeric_limits<std::int16_t>::max()) {
    automation::Raise(automation::errc::Overflow, QStringLiteral("modFeatureTypes.NextSequenceNumber"));
  }
  return static_cast<std::int16_t>(used + 1);
}

std::int16_t RecordSequenceNumber(const QString& infoFile, std::int16_t type, std::int16_t sequenceNumber) {
  // No program information file, nothing to record: that is no failed write,
  // and the report must not tell the operator that one failed.
  if (infoFile.trimmed().isEmpty()) return 1;
  return platform::WriteIniString(infoFile, QString::fromLatin1(platform::settings::kLastSeqUsedSection),
                                  FeatureTypeWord(type), QString::number(sequenceNumber));
}

}  // namespace corvimo::report
