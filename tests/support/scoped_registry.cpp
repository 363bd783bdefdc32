/*
 * Points CORVIMO_REGISTRY at registry.reg inside the guard's own temporary folder. dir_ is
 * declared before path_ and variable_, so the folder exists when the path is built. Reverse
 * destruction restores the variable before the folder is removed.
 */
#include "support/scoped_registry.h"

#include "sys/reg_file.h"

#include <QFile>

namespace corvimo::test {

ScopedRegistry::ScopedRegistry()
    : path_(dir_.filePath(QStringLiteral("registry.reg"))), variable_("CORVIMO_REGISTRY", QFile::encodeName(path_)) {}

ScopedRegistry::~ScopedRegistry() = default;

void ScopedRegistry::Write(const QString& body) const {
  WriteBytes(
      (QString::fromLatin1(sys::RegFile::kHeader) + QStringLiteral("\n\n") + body + QLatin1Char('\n')).toUtf8());
}

void ScopedRegistry::WriteBytes(const QByteArray& bytes) const {
  QFile file(path_);
  // A file that cannot be opened is left as it is, and nothing is reported.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QByteArray ScopedRegistry::Bytes() const {
  QFile file(path_);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace corvimo::test
