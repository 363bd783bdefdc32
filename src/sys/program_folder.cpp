#include "sys/program_folder.h"

#include <QFileInfo>

namespace corvimo::sys {
namespace {

QString g_override;

QString WithoutTrailingSlash(QString folder) {
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

}  // namespace

QString ProgramFolder() {
  if (!g_override.isEmpty()) return WithoutTrailingSlash(g_override);
  const QString fromEnvironment = qEnvironmentVariable("CORVIMO_PROGRAM_DIR");
  if (!fromEnvironment.isEmpty()) return WithoutTrailingSlash(fromEnvironment);
  // Linux names the running executable here, whoever started it and from
  // wherever; no application object is needed.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void SetProgramFolderForTesting(const QString& folder) { g_override = folder; }

}  // namespace corvimo::sys
