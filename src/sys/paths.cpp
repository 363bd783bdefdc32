/*
 * Turns "\" paths into file-system form and detects blank paths.
 */
#include "sys/paths.h"

namespace corvimo::sys {

QString ToNativePath(const QString& systemPath) {
  QString path = systemPath;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return path;
}

bool IsBlankPath(const QString& path) { return path.trimmed().isEmpty(); }

}  // namespace corvimo::sys
