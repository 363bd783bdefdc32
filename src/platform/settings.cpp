/*
 * Reads the host's install folder through RegEntry, wraps the INI calls of sys/ini_file.h behind
 * native paths and a length cut, and builds registry value and key names from the catalogue
 * constants.
 */
#include "platform/settings.h"

#include "platform/reg_entry.h"
#include "sys/ini_file.h"
#include "sys/paths.h"

namespace corvimo::platform {
namespace {

QString TrimSpaces(const QString& text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  return text.mid(b, e - b);
}

}  // namespace

QString GetInstallDirectory() {
  RegEntry entry;
  // A missing key raises from OpenKey before any value is read; the entry closes its key when it
  // goes out of scope.
  entry.OpenKey(QString::fromLatin1(settings::kQuorivantSettingsKey));
  return TrimSpaces(entry.GetString(QString::fromLatin1(settings::kInstallDirectory)));
}

QString GetBinDirectory() { return GetInstallDirectory() + QString::fromLatin1(settings::kBinFolder); }

QString ReadIniString(const QString& file, const QString& section, const QString& key) {
  const QString value = sys::ReadProfileString(sys::ToNativePath(file), section, key).value_or(QString());
  // A missing file, section or key gives empty text through value_or before the cut.
  return value.left(settings::kIniValueLimit);
}

std::int16_t WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value) {
  return sys::WriteProfileString(sys::ToNativePath(file), section, key, value) ? 1 : 0;
}

namespace settings {

QString MruValueName(int index) {
  // Width 2 is a minimum: index 7 gives MRU07, while 123 gives MRU123.
  return QString::fromLatin1(kMruPrefix) + QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

QString HeadingsKey(const QString& userKey) {
  return userKey + QString::fromLatin1(kInspectionDefaults) + QString::fromLatin1(kHeadings);
}

QString ColumnsKey(const QString& userKey) {
  return userKey + QString::fromLatin1(kInspectionDefaults) + QString::fromLatin1(kColumns);
}

QString RowsKey(const QString& userKey, const QString& typeWord) {
  // The type word has no leading backslash, unlike the catalogue constants, so one is added here.
  return userKey + QString::fromLatin1(kInspectionDefaults) + QLatin1Char('\\') + typeWord;
}

}  // namespace settings
}  // namespace corvimo::platform
