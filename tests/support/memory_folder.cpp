/*
 * Uses /dev/shm when it is a writable directory, with a templated folder name, and otherwise Qt's
 * default temporary location.
 */
#include "support/memory_folder.h"

#include <QFileInfo>

namespace corvimo::test {

std::unique_ptr<QTemporaryDir> MemoryBackedTemporaryDir() {
  const QFileInfo shm(QStringLiteral("/dev/shm"));
  if (shm.isDir() && shm.isWritable()) {
    return std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/corvimo-test-XXXXXX"));
  }
  return std::make_unique<QTemporaryDir>();
}

}  // namespace corvimo::test
