#pragma once

#include <cstdint>

// The string numbers of the inspection report window's texts (block 121000
// and the shared captions of block 110000).
namespace corvimo::report::str {

inline constexpr std::int32_t kWindowCaption = 121001;
inline constexpr std::int32_t kFeatureName = 121002;
inline constexpr std::int32_t kFeatureType = 121003;
inline constexpr std::int32_t kSequenceNumber = 121004;
inline constexpr std::int32_t kIdentification = 121005;
inline constexpr std::int32_t kColumnTitles = 121011;
// Shown in a title position that holds no row or column.
inline constexpr std::int32_t kEmptyTitle = 121012;
inline constexpr std::int32_t kRemeasure = 121014;
inline constexpr std::int32_t kOk = 121016;
inline constexpr std::int32_t kCancel = 121017;
inline constexpr std::int32_t kReportValues = 121070;
inline constexpr std::int32_t kFeatureGraph = 121071;
inline constexpr std::int32_t kFormatTab = 121072;
inline constexpr std::int32_t kNomTolTab = 121073;
inline constexpr std::int32_t kNomTolHeading = 121074;
inline constexpr std::int32_t kRepeat = 110012;
inline constexpr std::int32_t kHelp = 110008;
inline constexpr std::int32_t kCharClass = 110156;
// The characteristic classes, in list order.
inline constexpr std::int32_t kFirstCharClass = 110157;
inline constexpr std::int32_t kLastCharClass = 110161;

// Messages, all under the title kMessageTitle.
inline constexpr std::int32_t kMessageTitle = 121049;
inline constexpr std::int32_t kNameNotAllowed = 121048;
inline constexpr std::int32_t kNameUsedBefore = 121058;  // %0%: the name
inline constexpr std::int32_t kNoInfoFile = 121059;
inline constexpr std::int32_t kRecordNotAppended = 121060;
inline constexpr std::int32_t kSequenceNotSaved = 121061;
// %0%: the rows the host refused to evaluate.
inline constexpr std::int32_t kHostRefusedEvaluation = 121062;

}  // namespace corvimo::report::str
