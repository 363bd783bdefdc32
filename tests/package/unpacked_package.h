#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// The Debian packages of this build tree (packaging/make-packages.sh writes
// them into the packages folder) as a user gets them: the main package's
// files unpacked with dpkg -x into a root folder of their own, whose path
// holds a space. No root rights are needed and nothing of the system is
// touched.
namespace corvimo::package_test {

struct ProgramRun {
  bool finished = false;  // false: it did not start, or did not end in time
  int exitCode = -1;
  QString output;  // standard output
  QString errors;  // standard error
};

// Runs a program to its end (at most `timeoutMs`).
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 60000);

// One line of `dpkg-deb --contents`.
struct PackagedFile {
  QString mode;   // "-rw-r--r--", "lrwxrwxrwx", ...
  QString owner;  // "root/root"
  QString path;   // without the leading "./", "usr/bin/corvimo-host"
  QString linkTarget;
};

class UnpackedPackage {
 public:
  // Finds corvimo_*.deb and corvimo-dbgsym_*.deb in `packageFolder` and
  // unpacks the first; Error() says why when that fails.
  explicit UnpackedPackage(const QString& packageFolder);

  bool Ok() const { return error_.isEmpty(); }
  const QString& Error() const { return error_; }

  const QString& PackageFile() const { return package_; }
  const QString& DebugPackageFile() const { return debugPackage_; }
  // The unpacked root: what the package installs as /usr/... is Root() + "/usr/...".
  QString Root() const;
  QString Path(const QString& installedPath) const { return Root() + installedPath; }

 private:
  QTemporaryDir folder_;
  QString package_;
  QString debugPackage_;
  QString error_;
};

// The files a package holds; none when dpkg-deb cannot list them.
std::optional<QList<PackagedFile>> ContentsOf(const QString& packageFile);

}  // namespace corvimo::package_test
