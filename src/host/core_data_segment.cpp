#include "host/core_data_segment.h"

#include <QSharedMemory>

#include <cstring>

namespace corvimo::host {

QString CoreDataSegmentKey(std::int32_t handle) { return QStringLiteral("corvimo.coredata.%1").arg(handle); }

bool ReadPublishedCoreData(std::int32_t handle, CoreDataBlock& out) {
  if (handle <= 0) return false;
  QSharedMemory segment(CoreDataSegmentKey(handle));
  if (!segment.attach(QSharedMemory::ReadOnly)) return false;
  bool read = false;
  if (segment.size() >= static_cast<qsizetype>(sizeof(CoreDataBlock)) && segment.lock()) {
    const auto* block = static_cast<const CoreDataBlock*>(segment.constData());
    if (IsCurrentCoreDataBlock(*block)) {
      std::memcpy(&out, block, sizeof out);
      read = true;
    }
    segment.unlock();
  }
  segment.detach();
  return read;
}

}  // namespace corvimo::host
