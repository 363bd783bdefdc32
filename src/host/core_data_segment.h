#pragma once

#include <cstdint>
#include <memory>

#include "host/core_data_store.h"

// The shared-memory segment a published core-data block lives in, and
// reaching it by its handle alone, with nothing but the C library: the report
// graphics library is a shared library of its own, with its own copy of
// whatever static state it links, so it cannot see the host's table of
// in-process stores and finds the data through the segment only.
//
// A segment has no name and no key file: it is made private and marked for
// removal at once, so the system removes it when the last process that maps
// it detaches or ends, however it ends (a killed host included). Another
// process reaches it by its id while the host still maps it. Its lock lives
// in the segment too, a mutex that a process dying while it holds it does not
// leave held, so no semaphore outlives the host either.
namespace corvimo::host {

// Whether a block is one this build can read (right magic and version).
inline bool IsCurrentCoreDataBlock(const CoreDataBlock& block) {
  return block.magic == kCoreDataMagic && block.version == kCoreDataVersion;
}

class CoreDataSegment {
 public:
  // A new segment of this user alone holding a block (filled with zeros), or
  // null when the system gives none.
  static std::unique_ptr<CoreDataSegment> Create();
  // Maps the segment `handle` names when it is a core-data segment of this
  // user (its size, its owner and creator, its mode, marked for removal);
  // null otherwise. The block is not checked: that is done under the lock.
  static std::unique_ptr<CoreDataSegment> Attach(std::int32_t handle);

  ~CoreDataSegment();
  CoreDataSegment(const CoreDataSegment&) = delete;
  CoreDataSegment& operator=(const CoreDataSegment&) = delete;

  // The handle that names this segment in every process of this user (the
  // core data's DataAddress): the segment's id plus one, so it is above 0.
  std::int32_t Handle() const { return handle_; }
  // The process that made the segment.
  std::int64_t CreatorProcess() const { return creator_; }
  CoreDataBlock* Block() const;
  void Lock() const;
  void Unlock() const;

 private:
  struct Layout;
  CoreDataSegment(Layout* layout, std::int32_t handle, std::int64_t creator)
      : layout_(layout), handle_(handle), creator_(creator) {}

  Layout* layout_;
  std::int32_t handle_;
  std::int64_t creator_;
};

// Copies the published block of `handle` into `out`, under the segment's
// lock. False, with `out` untouched, when no core-data segment has that
// handle or it holds no block of this version.
bool ReadPublishedCoreData(std::int32_t handle, CoreDataBlock& out);

}  // namespace corvimo::host
