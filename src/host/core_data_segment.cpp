#include "host/core_data_segment.h"

#include <pthread.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace corvimo::host {

struct CoreDataSegment::Layout {
  pthread_mutex_t mutex;
  CoreDataBlock block;
};

namespace {

constexpr int kMode = 0600;

// Whether the segment `id` is one a core-data store of this user made: its
// size, owner and creator, mode, and the mark for removal every one gets at
// once. Answers the creating process.
bool IsCoreDataSegment(int id, std::size_t size, pid_t& creator) {
  struct shmid_ds info {};
  if (::shmctl(id, IPC_STAT, &info) != 0) return false;
  const uid_t me = ::geteuid();
  if (info.shm_segsz != size || info.shm_perm.uid != me || info.shm_perm.cuid != me) return false;
  if ((info.shm_perm.mode & 0777) != kMode || (info.shm_perm.mode & SHM_DEST) == 0) return false;
  creator = info.shm_cpid;
  return true;
}

}  // namespace

std::unique_ptr<CoreDataSegment> CoreDataSegment::Create() {
  const int id = ::shmget(IPC_PRIVATE, sizeof(Layout), IPC_CREAT | IPC_EXCL | kMode);
  if (id < 0) return nullptr;
  void* address = ::shmat(id, nullptr, 0);
  // Marked for removal before anything else: from here on the system removes
  // it with the last process that maps it.
  ::shmctl(id, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  auto* layout = static_cast<Layout*>(address);
  if (id == INT_MAX) {  // no handle above it
    ::shmdt(address);
    return nullptr;
  }
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  const int made = pthread_mutex_init(&layout->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (made != 0) {
    ::shmdt(address);
    return nullptr;
  }
  return std::unique_ptr<CoreDataSegment>(new CoreDataSegment(layout, id + 1, ::getpid()));
}

std::unique_ptr<CoreDataSegment> CoreDataSegment::Attach(std::int32_t handle) {
  if (handle <= 0) return nullptr;
  const int id = handle - 1;
  pid_t creator = 0;
  if (!IsCoreDataSegment(id, sizeof(Layout), creator)) return nullptr;
  void* address = ::shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  // The id may have passed to another segment between the look and the map.
  pid_t still = 0;
  if (!IsCoreDataSegment(id, sizeof(Layout), still) || still != creator) {
    ::shmdt(address);
    return nullptr;
  }
  return std::unique_ptr<CoreDataSegment>(
      new CoreDataSegment(static_cast<Layout*>(address), handle, creator));
}

CoreDataSegment::~CoreDataSegment() { ::shmdt(layout_); }

CoreDataBlock* CoreDataSegment::Block() const { return &layout_->block; }

void CoreDataSegment::Lock() const {
  // A process that died holding the lock may have left the block half
  // written; its values are plain numbers, and the next write mends them.
  if (pthread_mutex_lock(&layout_->mutex) == EOWNERDEAD) pthread_mutex_consistent(&layout_->mutex);
}

void CoreDataSegment::Unlock() const { pthread_mutex_unlock(&layout_->mutex); }

bool ReadPublishedCoreData(std::int32_t handle, CoreDataBlock& out) {
  const std::unique_ptr<CoreDataSegment> segment = CoreDataSegment::Attach(handle);
  if (!segment) return false;
  segment->Lock();
  const bool read = IsCurrentCoreDataBlock(*segment->Block());
  if (read) std::memcpy(&out, segment->Block(), sizeof out);
  segment->Unlock();
  return read;
}

}  // namespace corvimo::host
