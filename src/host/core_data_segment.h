#pragma once

#include <QString>

#include <cstdint>

#include "host/core_data_store.h"

// Reaching a published core-data block by its handle alone, with nothing but
// Qt Core: the report graphics library is a shared library of its own, with
// its own copy of whatever static state it links, so it cannot see the host's
// table of in-process stores and finds the data through the segment only.
namespace corvimo::host {

// The shared-memory key of the segment that holds the published store of
// `handle`.
QString CoreDataSegmentKey(std::int32_t handle);

// Whether a block is one this build can read (right magic and version).
inline bool IsCurrentCoreDataBlock(const CoreDataBlock& block) {
  return block.magic == kCoreDataMagic && block.version == kCoreDataVersion;
}

// Copies the published block of `handle` into `out`, attached read-only and
// under the segment's lock. False, with `out` untouched, when no segment has
// that key, it is too small, or it holds no block of this version.
bool ReadPublishedCoreData(std::int32_t handle, CoreDataBlock& out);

}  // namespace corvimo::host
