#include "start_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/help.h"
#include "sys/private_folder.h"
#include "sys/program_folder.h"

namespace corvimo::host_app {

QString MissingStringTables(std::int32_t language) {
  const QString code = platform::GetLanguageCode(language);
  const QDir folder(sys::ProgramFolder());
  QStringList codes;  // the languages that are there, for the message
  for (const QString& table : folder.entryList({QStringLiteral("???110000.DLL")}, QDir::Files, QDir::Name))
    codes << table.left(3);
  const QString there = codes.isEmpty() ? QStringLiteral("none") : codes.join(QStringLiteral(", "));
  // Every id outside the table of languages falls back to English in the
  // agent: a host that asks for one most likely mistyped it.
  if (code == QLatin1String("ENU") && language != 1033) {
    return QStringLiteral("--language %1 is no language id the agent knows (string tables there: %2)")
        .arg(language)
        .arg(there);
  }
  const QStringList english = folder.entryList({QStringLiteral("ENU*.DLL")}, QDir::Files, QDir::Name);
  if (english.isEmpty()) return QStringLiteral("no string tables in %1").arg(folder.path());
  for (const QString& table : english) {
    const QString wanted = code + table.mid(3);
    if (!folder.exists(wanted)) {
      return QStringLiteral("--language %1: no string table %2 in %3 (string tables there: %4)")
          .arg(language)
          .arg(wanted, folder.path(), there);
    }
  }
  return {};
}

QString OutFolderRefusal(const QString& folder) {
  const QFileInfo info(folder);
  if (info.isSymLink() && !info.exists()) return QStringLiteral("--out %1 is a link to nothing").arg(folder);
  if (!info.exists()) return {};
  const QString why = sys::WhyNotPrivateFolder(folder);
  if (why.isEmpty()) return {};
  return QStringLiteral("--out %1 %2").arg(folder, why);
}

}  // namespace corvimo::host_app
