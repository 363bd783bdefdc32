#pragma once

#include <QString>

#include <cstdint>

// Where the host's installation keeps what the agent reads and writes: the
// install folders from the registry, the INI access to the host's program
// information file, and the catalogue of every registry value and INI entry
// the system uses. Missing settings read as empty text; each caller applies
// its own default.
namespace corvimo::platform {

// The host's install folder: value "InstallDirectory" of key
// "Quorivant\Settings", trimmed of spaces; empty when the value is unset.
// A missing key raises 5001 from RegEntry::OpenKey.
QString GetInstallDirectory();

// GetInstallDirectory() & "\Bin" (so "\Bin" when the value is unset). Raises
// like GetInstallDirectory.
QString GetBinDirectory();

// The value of key in section of the INI file, or empty text when the file,
// the section or the key is missing. Section and key names compare without
// regard to letter case; a value longer than 4095 characters comes back cut
// to 4095. Never raises.
QString ReadIniString(const QString& file, const QString& section, const QString& key);

// Writes key=value into section of the INI file, creating the file and the
// section when missing and keeping every other line as it was. Returns
// nonzero when written, 0 when not (for example a folder that does not exist).
// Never raises.
std::int16_t WriteIniString(const QString& file, const QString& section, const QString& key,
                            const QString& value);

// The catalogue. Registry key names are relative to RegEntry::DefaultRoot().
namespace settings {

// Key "Common".
inline constexpr char kCommonKey[] = "Common";
inline constexpr char kDefaultLanguage[] = "DefaultLanguage";  // language id; "" means 1033
inline constexpr char kDefaultLanguageWhenUnset[] = "1033";
inline constexpr char kCommonInstallDirectory[] = "InstallDirectory";  // its "\Bin" holds string libraries

// Key "Common\ISData": recent identification texts in values "MRU00", "MRU01", ...
inline constexpr char kIsDataKey[] = "Common\\ISData";
inline constexpr char kMruPrefix[] = "MRU";
// "MRU" followed by the index in two digits ("MRU00", "MRU07", "MRU12").
QString MruValueName(int index);

// Key "Quorivant\Settings".
inline constexpr char kQuorivantSettingsKey[] = "Quorivant\\Settings";
inline constexpr char kInstallDirectory[] = "InstallDirectory";
inline constexpr char kBinFolder[] = "\\Bin";

// Below the host's user key (the context's "UserKey").
inline constexpr char kInspectionDefaults[] = "\\InspectionDefaults";
inline constexpr char kHeadings[] = "\\Headings";
inline constexpr char kColumns[] = "\\Columns";
// userKey & "\InspectionDefaults\Headings": flags as SetBoolean writes them.
QString HeadingsKey(const QString& userKey);
inline constexpr char kDisplayValues[] = "DisplayValues";
inline constexpr char kIdData[] = "IDData";
inline constexpr char kColumnTitles[] = "ColumnTitles";
inline constexpr char kFeatureGraph[] = "FeatureGraph";
inline constexpr char kFeatureName[] = "FeatureName";
inline constexpr char kFeatureType[] = "FeatureType";
inline constexpr char kSeqNum[] = "SeqNum";
// userKey & "\InspectionDefaults\Columns": comma-separated column mnemonics.
QString ColumnsKey(const QString& userKey);
inline constexpr char kBilateral[] = "Bilateral";
inline constexpr char kLimit[] = "Limit";
// userKey & "\InspectionDefaults\" & typeWord: comma-separated row choices.
QString RowsKey(const QString& userKey, const QString& typeWord);
inline constexpr char kRows[] = "Rows";
inline constexpr char kCircleTypeWord[] = "Circle";

// Sections and keys of the host's program information file.
inline constexpr char kMeasureWizardSection[] = "MeasureWizard";
inline constexpr char kModeKey[] = "Mode";  // "0" or "1"
inline constexpr char kLastSeqUsedSection[] = "LastSeqUsed";  // key: type word, e.g. "MeasureCircle"
inline constexpr char kSupportFunctionsSection[] = "SupportFunctions";  // key: kind word & name, value "1"

// The read buffer of the INI functions: a value keeps at most this many
// characters.
inline constexpr int kIniValueLimit = 4095;

}  // namespace settings
}  // namespace corvimo::platform
