/*
 * Picks a help viewer from environment variables, or xdg-open, and starts it as a detached process
 * whose standard streams go to the null device. A test hook can take the place of the real start.
 */
#include "sys/help_viewer.h"

#include <QProcess>
#include <QStandardPaths>

namespace corvimo::sys {
namespace {

// Empty until a test installs a starter; while it is set, every launch goes through it.
ProcessStarter g_starter;

bool StartDetached(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // The detached child neither reads from nor writes to the caller's terminal.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  return process.startDetached();
}

bool Start(const QString& program, const QStringList& arguments) {
  return g_starter ? g_starter(program, arguments) : StartDetached(program, arguments);
}

}  // namespace

QString HelpViewerProgram(HelpFormat format) {
  const char* own = format == HelpFormat::Html ? "CORVIMO_CHM_VIEWER" : "CORVIMO_HLP_VIEWER";
  QString program = qEnvironmentVariable(own);
  // The format's own variable wins; with only CORVIMO_HELP_VIEWER set, both formats use that one.
  if (program.isEmpty()) program = qEnvironmentVariable("CORVIMO_HELP_VIEWER");
  return program;
}

bool LaunchHelpViewer(HelpFormat format, const QString& file, long topicId) {
  const QString program = HelpViewerProgram(format);
  if (program.isEmpty() || file.isEmpty()) return false;
  // A relative file name that begins with "-" would read as an option.
  const QString fileArgument = file.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + file : file;
  const QStringList arguments{fileArgument, QString::number(topicId)};
  return Start(program, arguments);
}

bool LaunchHelpViewerAt(HelpFormat format, const QString& address) {
  const QString program = HelpViewerProgram(format);
  if (program.isEmpty() || address.isEmpty()) return false;
  const QStringList arguments{address};
  return Start(program, arguments);
}

bool OpenWithDesktopHandler(const QString& address) {
  // Searches PATH and gives an empty string when xdg-open is not found.
  const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (handler.isEmpty() || address.isEmpty()) return false;
  return Start(handler, {address});
}

void SetHelpProcessStarterForTesting(ProcessStarter starter) { g_starter = std::move(starter); }

}  // namespace corvimo::sys
