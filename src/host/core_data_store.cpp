/*
 * Keeps core-data blocks either on the heap, reachable only inside this process, or in a published
 * shared segment that another process can attach to. A process-wide table maps each owning store's
 * handle to a weak reference. In-process Attach and FromAddress use it to find live stores, and
 * Create uses it to avoid handles still in use. The owner's destructor removes its entry. Locker
 * takes the segment's lock only when a segment backs the store.
 */
#include "host/core_data_store.h"

#include <QCoreApplication>
#include <QHash>
#include <cstring>
#include <mutex>
#include <vector>

#include "automation/error.h"
#include "host/core_data_segment.h"

namespace corvimo::host {
namespace {

// An in-process store's handle carries the owner's process id in its upper
// bits, so that stores of different processes rarely share one; a published
// store's handle is its segment's.
constexpr int kCounterBits = 9;
// In-process handles are (pid & kPidMask) << kCounterBits | counter, which is 22 plus 9 bits, so
// they stay positive in an int32. For example, process 1234 with counter 1 gives 631809.
constexpr std::int64_t kPidMask = (std::int64_t{1} << 22) - 1;

std::int64_t CurrentProcess() { return QCoreApplication::applicationPid(); }

struct StoreTable {
  std::mutex mutex;
  QHash<std::int32_t, std::weak_ptr<CoreDataStore>> stores;
  // Holds the last counter value handed out. It cycles through 1 to 511 and is never 0, so a
  // handle is never 0 even when the masked process id is.
  std::int32_t counter = 0;
};

StoreTable& Table() {
  static StoreTable table;
  return table;
}

void CheckCell(int row, int column) {
  if (row < 0 || row >= kValueRows || column < 0 || column >= kValueColumns) {
    automation::Raise(automation::errc::SubscriptOutOfRange, QStringLiteral("DravelCoreData.s"),
                      QStringLiteral("the value table has rows 0 to 17 and columns 0 to 5"));
  }
}

}  // namespace

void ResetCoreDataBlock(CoreDataBlock& block) {
  std::memset(&block, 0, sizeof block);
  block.magic = kCoreDataMagic;
  block.version = kCoreDataVersion;
  block.plane = 2;
  block.featureType = 5;
  block.s6a[0] = 0;
  block.s6a[1] = 4;
  block.s6a[2] = 2;
  block.internalFeature = 1;
  block.altitudeMm = 20;
  block.clearanceMm = kHostClearanceMm;
  block.graph.plane = 2;
  block.language = 1033;
}

CoreDataStore::Locker::Locker(const CoreDataStore& store) : store_(store) {
  if (store_.segment_) store_.segment_->Lock();
}

CoreDataStore::Locker::~Locker() {
  if (store_.segment_) store_.segment_->Unlock();
}

CoreDataStore::~CoreDataStore() {
  if (owner_) {
    StoreTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.stores.remove(handle_);
  }
}

namespace {

// Whether the table holds a live store under `handle`.
bool Taken(const StoreTable& table, std::int32_t handle) {
  const auto it = table.stores.constFind(handle);
  return it != table.stores.constEnd() && !it->expired();
}

// A new segment whose handle no live store of this process has; null when
// the system gives none.
std::unique_ptr<CoreDataSegment> NewSegment(const StoreTable& table) {
  // Segments that collide with a live handle stay mapped until the loop ends, so the next Create
  // cannot hand back the same id. Returning destroys them, and since each is already marked for
  // removal, the system removes it.
  std::vector<std::unique_ptr<CoreDataSegment>> taken;  // given back when a free one is found
  for (int tries = 0; tries < 8; ++tries) {
    std::unique_ptr<CoreDataSegment> segment = CoreDataSegment::Create();
    // A null segment is returned as it is, and Create then falls back to a heap block instead of
    // failing.
    if (!segment || !Taken(table, segment->Handle())) return segment;
    taken.push_back(std::move(segment));
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<CoreDataStore> CoreDataStore::Create(Sharing sharing) {
  std::shared_ptr<CoreDataStore> store(new CoreDataStore);
  store->process_ = CurrentProcess();
  store->owner_ = true;

  StoreTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (sharing == Sharing::Published) {
    if (std::unique_ptr<CoreDataSegment> segment = NewSegment(table)) {
      store->handle_ = segment->Handle();
      store->block_ = segment->Block();
      store->segment_ = std::move(segment);
    }
  }
  if (store->block_ == nullptr) {
    // The next counter value no live store of this process holds.
    const std::int32_t base = static_cast<std::int32_t>((store->process_ & kPidMask) << kCounterBits);
    for (int tries = 0; tries < (1 << kCounterBits) && store->handle_ == 0; ++tries) {
      // The counter steps from 511 to 1 and otherwise from n to n+1. The loop stops at the first
      // free value or after 512 tries. The table mutex, held since above, keeps two Creates from
      // taking the same value.
      table.counter = table.counter % ((1 << kCounterBits) - 1) + 1;
      if (!Taken(table, base | table.counter)) store->handle_ = base | table.counter;
    }
    if (store->handle_ == 0) {
      automation::Raise(automation::errc::InvalidProcedureCall, QStringLiteral("CoreDataStore"),
                        QStringLiteral("too many core-data stores in this process"));
    }
    store->heap_ = std::make_unique<CoreDataBlock>();
    store->block_ = store->heap_.get();
  }
  {
    // The defaults, magic and version included, are written under the segment's lock before the
    // store enters the table. Readers that check under the lock therefore see either zeros or a
    // complete block.
    Locker guard(*store);
    ResetCoreDataBlock(*store->block_);
  }
  table.stores.insert(store->handle_, store);
  return store;
}

std::shared_ptr<CoreDataStore> CoreDataStore::Attach(std::int64_t process, std::int32_t handle) {
  if (process <= 0 || handle <= 0) return {};
  // A store of this process is found only through the table. A missing or expired entry yields an
  // empty pointer.
  if (process == CurrentProcess()) {
    StoreTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.stores.value(handle).lock();
  }
  // Another process's store: only a segment that process made.
  std::shared_ptr<CoreDataStore> store = AttachSegment(handle);
  // The segment's creator must be the process the caller named, so a handle of some other
  // process's segment is refused.
  if (!store || store->process_ != process) return {};
  return store;
}

std::shared_ptr<CoreDataStore> CoreDataStore::FromAddress(std::int32_t address) {
  {
    StoreTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Unlike Attach, this checks no process. The process's own stores win, and otherwise any
    // current core-data segment with that handle is accepted.
    if (std::shared_ptr<CoreDataStore> own = table.stores.value(address).lock()) return own;
  }
  return AttachSegment(address);
}

std::shared_ptr<CoreDataStore> CoreDataStore::AttachSegment(std::int32_t handle) {
  std::unique_ptr<CoreDataSegment> segment = CoreDataSegment::Attach(handle);
  if (!segment) return {};
  CoreDataBlock* block = segment->Block();
  segment->Lock();
  const bool valid = IsCurrentCoreDataBlock(*block);
  segment->Unlock();
  if (!valid) return {};
  // This store is not an owner and is never inserted, so its destructor leaves the table alone.
  std::shared_ptr<CoreDataStore> store(new CoreDataStore);
  store->process_ = segment->CreatorProcess();
  store->handle_ = handle;
  store->block_ = block;
  store->segment_ = std::move(segment);
  return store;
}

double CoreDataStore::Value(int row, int column) const {
  CheckCell(row, column);
  return With([&](const CoreDataBlock& b) { return b.table.values[row][column]; });
}

void CoreDataStore::SetValue(int row, int column, double value) {
  CheckCell(row, column);
  Modify([&](CoreDataBlock& b) { b.table.values[row][column] = value; });
}

std::int16_t CoreDataStore::Status() const {
  return With([](const CoreDataBlock& b) { return b.status; });
}

void CoreDataStore::SetStatus(std::int16_t status) {
  Modify([&](CoreDataBlock& b) { b.status = status; });
}

bool CoreDataStore::Inches() const {
  return With([](const CoreDataBlock& b) { return b.inches != 0; });
}

}  // namespace corvimo::host
