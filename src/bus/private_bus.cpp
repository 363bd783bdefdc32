/*
 * Starts a private dbus-daemon for this process. The constructor writes a session-bus
 * configuration into the temporary folder, makes the daemon listen on a socket there and look for
 * activation files in the given folders, then runs the daemon in the foreground and reads the
 * address it prints. A failing step stores its reason in error_ and leaves the address empty, so
 * IsRunning is false. The destructor stops the daemon.
 */
#include "bus/private_bus.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/prctl.h>

#include <csignal>

namespace corvimo::bus {
namespace {

constexpr int kStartTimeoutMs = 10000;

// Folder paths are put into the XML configuration, so characters such as & and < must be escaped
// there.
QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

PrivateBus::PrivateBus(const QStringList& serviceDirs, const QProcessEnvironment& environment) {
  if (!folder_.isValid()) {
    error_ = QStringLiteral("no temporary folder for the bus");
    return;
  }
  const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (program.isEmpty()) {
    error_ = QStringLiteral("dbus-daemon is not installed");
    return;
  }
  QString config = QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n")
                       .arg(Escaped(folder_.path()));
  // Each folder given becomes one servicedir, where bus activation looks for .service files.
  for (const QString& dir : serviceDirs) config += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(Escaped(dir));
  config += QStringLiteral(
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n");
  const QString configPath = folder_.filePath(QStringLiteral("bus.conf"));
  QFile file(configPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
    error_ = QStringLiteral("cannot write %1").arg(configPath);
    return;
  }
  file.close();

  daemon_ = std::make_unique<QProcess>();
  daemon_->setProcessEnvironment(environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment);
  daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The bus ends with this process however it ends, so a crashed test or
  // fuzzer leaves no daemon behind.
  daemon_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // --nofork keeps the daemon a child of this QProcess. --print-address=1 writes the address to
  // standard output, which is the only channel read, since standard error is forwarded.
  daemon_->start(program, {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
  if (!daemon_->waitForStarted(kStartTimeoutMs)) {
    error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_->errorString();
    return;
  }
  // Output is gathered until it holds a newline or no more arrives within the start timeout; the
  // trimmed text is taken as the address.
  QByteArray line;
  while (!line.contains('\n') && daemon_->waitForReadyRead(kStartTimeoutMs)) line += daemon_->readAll();
  address_ = QString::fromUtf8(line).trimmed();
  if (address_.isEmpty()) error_ = QStringLiteral("dbus-daemon printed no address");
}

PrivateBus::~PrivateBus() {
  if (!daemon_) return;
  daemon_->terminate();
  // The daemon gets SIGTERM first; one still running after three seconds is killed and waited for
  // again.
  if (!daemon_->waitForFinished(3000)) {
    daemon_->kill();
    daemon_->waitForFinished(3000);
  }
}

}  // namespace corvimo::bus
