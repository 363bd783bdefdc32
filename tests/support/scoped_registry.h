#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "support/scoped_environment.h"

// A registry hive of its own for one test: a temporary folder whose
// registry.reg CORVIMO_REGISTRY points at while the object lives. The hive
// starts missing (an empty registry) unless the test writes one.
namespace corvimo::test {

class ScopedRegistry {
 public:
  ScopedRegistry();
  ~ScopedRegistry();
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

  // The hive file's path.
  QString Path() const { return path_; }
  // The temporary folder, for other files a test needs.
  QString Folder() const { return dir_.path(); }

  // Writes the hive: the header line is added, then the given lines (with
  // "\n" between them), so a test writes only keys and values.
  void Write(const QString& body) const;
  // Writes the hive's raw bytes.
  void WriteBytes(const QByteArray& bytes) const;
  // The hive's bytes; empty when it does not exist.
  QByteArray Bytes() const;

 private:
  QTemporaryDir dir_;
  QString path_;
  ScopedEnvironmentVariable variable_;
};

}  // namespace corvimo::test
