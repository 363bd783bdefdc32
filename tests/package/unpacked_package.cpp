/*
 * Runs outside programs and unpacks the built Debian package for package tests. The
 * UnpackedPackage constructor finds exactly one main package and one debug-symbols package. It
 * then makes an "installed root" folder inside its temporary folder and runs dpkg -x through
 * RunProgram to extract the main package there. Each step stops at the first failure and leaves
 * the reason in error_. ContentsOf lists a package with dpkg-deb --contents and turns each line
 * into a PackagedFile.
 */
#include "unpacked_package.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace corvimo::package_test {

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs) {
  ProgramRun run;
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  // Starting gets a fixed 10 s, separate from timeoutMs; if it fails, finished stays false,
  // exitCode stays -1 and errors holds Qt's reason.
  if (!process.waitForStarted(10000)) {
    run.errors = process.errorString();
    return run;
  }
  // Closing standard input lets a program that reads input see end of file instead of waiting
  // until the timeout.
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    // The kill is followed by a short wait so the process has ended before QProcess goes out of
    // scope; anything it printed is dropped and only the timeout message is returned.
    process.kill();
    process.waitForFinished(5000);
    run.errors = QStringLiteral("%1 did not end within %2 ms").arg(program).arg(timeoutMs);
    return run;
  }
  // A crash gives CrashExit, so finished is false while exitCode is still filled in; callers check
  // both.
  run.finished = process.exitStatus() == QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.output = QString::fromUtf8(process.readAllStandardOutput());
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

namespace {

// The one file of the folder whose name matches `pattern`.
QString OnlyFile(const QDir& folder, const QString& pattern, QString* error) {
  // Only regular files count; zero matches or two (for example a leftover from an older build)
  // give an error such as "2 files named corvimo_*.deb in ...".
  const QStringList found = folder.entryList({pattern}, QDir::Files);
  if (found.size() == 1) return folder.filePath(found.first());
  *error = QStringLiteral("%1 files named %2 in %3 (packaging/make-packages.sh writes one)")
               .arg(found.size())
               .arg(pattern, folder.path());
  return {};
}

}  // namespace

UnpackedPackage::UnpackedPackage(const QString& packageFolder) {
  const QDir packages(packageFolder);
  // The main package's name has no "-" before its version; the debug
  // symbols' package is corvimo-dbgsym_...
  package_ = OnlyFile(packages, QStringLiteral("corvimo_*.deb"), &error_);
  // Each step returns at the first failure, so error_ holds only the first reason.
  if (package_.isEmpty()) return;
  debugPackage_ = OnlyFile(packages, QStringLiteral("corvimo-dbgsym_*.deb"), &error_);
  if (debugPackage_.isEmpty()) return;
  // folder_ is built before this body runs; the subfolder's name holds a space, so paths with
  // spaces are exercised.
  if (!folder_.isValid() || !QDir(folder_.path()).mkdir(QStringLiteral("installed root"))) {
    error_ = QStringLiteral("no folder to unpack the package into");
    return;
  }
  // Only the main package is unpacked; the debug package is only located.
  const ProgramRun unpack = RunProgram(QStringLiteral("dpkg"), {QStringLiteral("-x"), package_, Root()});
  if (!unpack.finished || unpack.exitCode != 0) {
    error_ = QStringLiteral("dpkg -x %1 failed: %2").arg(package_, unpack.errors);
  }
}

// Derived from folder_ on each call, so the path is only meaningful while this object, and with it
// the temporary folder, lives.
QString UnpackedPackage::Root() const { return folder_.filePath(QStringLiteral("installed root")); }

std::optional<QList<PackagedFile>> ContentsOf(const QString& packageFile) {
  const ProgramRun list = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), packageFile});
  if (!list.finished || list.exitCode != 0) return std::nullopt;
  // drwxr-xr-x root/root         0 2026-12-13 12:00 ./usr/bin/
  // lrwxrwxrwx root/root         0 2026-12-13 12:00 ./usr/bin/x -> ../lib/x
  static const QRegularExpression kLine(
      QStringLiteral(R"(^(\S{10}) (\S+) +\d+ \S+ \S+ \./(.*?)(?: -> (.*))?$)"));
  QList<PackagedFile> files;
  for (const QString& line : list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // The pattern takes 10 mode characters, the owner, then skips size, date and time, and
    // captures the path after "./" and an optional link target after " -> ". The second sample
    // line gives lrwxrwxrwx, root/root, usr/bin/x and ../lib/x.
    const QRegularExpressionMatch match = kLine.match(line);
    // One line that does not match makes the whole result nullopt, so a change in the listing
    // format fails instead of silently dropping files.
    if (!match.hasMatch()) return std::nullopt;
    // For anything but a link, capture 4 is an empty string.
    files.append({match.captured(1), match.captured(2), match.captured(3), match.captured(4)});
  }
  return files;
}

}  // namespace corvimo::package_test
