#include "support/scoped_registry.h"

#include <QFile>

namespace corvimo::test {

ScopedRegistry::ScopedRegistry() : path_(dir_.filePath(QStringLiteral("registry.reg"))) {
  hadPrevious_ = qEnvironmentVariableIsSet("CORVIMO_REGISTRY");
  previous_ = qgetenv("CORVIMO_REGISTRY");
  qputenv("CORVIMO_REGISTRY", QFile::encodeName(path_));
}

ScopedRegistry::~ScopedRegistry() {
  if (hadPrevious_) {
    qputenv("CORVIMO_REGISTRY", previous_);
  } else {
    qunsetenv("CORVIMO_REGISTRY");
  }
}

void ScopedRegistry::Write(const QString& body) const {
  WriteBytes(
      (QStringLiteral("Windows Registry Editor Version 5.00\n\n") + body + QLatin1Char('\n')).toUtf8());
}

void ScopedRegistry::WriteBytes(const QByteArray& bytes) const {
  QFile file(path_);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QByteArray ScopedRegistry::Bytes() const {
  QFile file(path_);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace corvimo::test
