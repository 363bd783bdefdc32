/*
 * Finds the program that the session message bus would start for a bus name, and reads the program
 * that a running process executes. SessionActivationFolders builds the search list, and
 * ActivationProgram walks it and reads the first matching .service file it finds. ExecProgram then
 * cuts that file's Exec value down to its program path.
 */
#include "bus/activation_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvimo::bus {
namespace {

// An activation file is a few lines; a bigger one is not read.
constexpr qint64 kMaxActivationFileSize = 64 * 1024;

}  // namespace

// Order matters: the runtime folder comes first, then the user's data home, then each system data
// folder. A user's file therefore shadows a system file of the same name. Unset data variables
// fall back to their XDG defaults.
QStringList SessionActivationFolders() {
  QStringList folders;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) folders << runtime + QStringLiteral("/dbus-1/services");
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  folders << dataHome + QStringLiteral("/dbus-1/services");
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    folders << dir + QStringLiteral("/dbus-1/services");
  }
  return folders;
}

// Takes only the first word, with shell-like quoting: a backslash escapes the next character
// except inside single quotes. For example, "/opt/a b/prog" --x gives /opt/a b/prog.
QString ExecProgram(const QString& exec) {
  QString word;
  qsizetype i = 0;
  while (i < exec.size() && exec.at(i).isSpace()) ++i;
  QChar quote;
  for (; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (quote.isNull() && c.isSpace()) break;
    if (c == QLatin1Char('\\') && quote != QLatin1Char('\'') && i + 1 < exec.size()) {
      word += exec.at(++i);
    } else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
      quote = c;
    } else if (c == quote) {
      quote = QChar();
    } else {
      word += c;
    }
  }
  return word;
}

QString ActivationProgram(const QString& busName, const QStringList& folders, QString* why) {
  auto fail = [why](const QString& text) {
    if (why != nullptr) *why = text;
    return QString();
  };
  const QString fileName = busName + QStringLiteral(".service");
  for (const QString& folder : folders) {
    QFile file(QDir(folder).filePath(fileName));
    if (!file.exists()) continue;
    // The first folder that holds the file decides the result. An unreadable or oversized file
    // fails here instead of falling through to a later folder.
    if (file.size() > kMaxActivationFileSize || !file.open(QIODevice::ReadOnly)) {
      return fail(QStringLiteral("its activation file %1 cannot be read").arg(file.fileName()));
    }
    QString exec;
    bool inService = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.startsWith(QLatin1Char('['))) {
        // Keys count only inside the [D-BUS Service] section; any other section header switches
        // them off.
        inService = line == QLatin1String("[D-BUS Service]");
      } else if (inService && line.startsWith(QLatin1String("Exec"))) {
        const QString rest = line.mid(4).trimmed();
        // The '=' test stops keys that merely start with Exec, such as ExecStart=, from matching.
        // A later Exec line replaces an earlier one.
        if (rest.startsWith(QLatin1Char('='))) exec = rest.mid(1);
      }
    }
    const QString program = ExecProgram(exec);
    const QFileInfo info(program);
    // A relative name, which would need a search path to resolve, is refused, as is a path that is
    // not an existing file.
    if (program.isEmpty() || !info.isAbsolute() || !info.isFile()) {
      return fail(QStringLiteral("its activation file %1 names no program that is there (\"%2\")")
                      .arg(file.fileName(), program));
    }
    // Symbolic links are resolved, so the result is the file's real path.
    return info.canonicalFilePath();
  }
  return fail(QStringLiteral("no activation file %1 in %2").arg(fileName, folders.join(QStringLiteral(", "))));
}

QString ProgramOfProcess(qint64 pid) {
  if (pid <= 0) return {};
  // A pid of zero or less returns empty. Otherwise this is the target of the process's exe link,
  // which is empty when the link cannot be read.
  return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

}  // namespace corvimo::bus
