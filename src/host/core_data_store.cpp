#include "host/core_data_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QSharedMemory>
#include <cstring>
#include <mutex>

#include "automation/error.h"
#include "host/core_data_segment.h"

namespace corvimo::host {
namespace {

// A handle carries the owner's process id in its upper bits, so that the
// handle alone (the core data's DataAddress) names a published segment.
constexpr int kCounterBits = 9;
constexpr std::int64_t kPidMask = (std::int64_t{1} << 22) - 1;

std::int64_t CurrentProcess() { return QCoreApplication::applicationPid(); }

struct StoreTable {
  std::mutex mutex;
  QHash<std::int32_t, std::weak_ptr<CoreDataStore>> stores;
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
  block.clearanceMm = 2;
  block.graph.plane = 2;
  block.language = 1033;
}

CoreDataStore::Locker::Locker(const CoreDataStore& store) : store_(store) {
  if (store_.segment_) store_.segment_->lock();
}

CoreDataStore::Locker::~Locker() {
  if (store_.segment_) store_.segment_->unlock();
}

CoreDataStore::~CoreDataStore() {
  if (owner_) {
    StoreTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.stores.remove(handle_);
  }
  if (segment_) segment_->detach();
}

std::shared_ptr<CoreDataStore> CoreDataStore::Create(Sharing sharing) {
  std::shared_ptr<CoreDataStore> store(new CoreDataStore);
  store->process_ = CurrentProcess();
  store->owner_ = true;

  StoreTable& table = Table();
  std::lock_guard lock(table.mutex);
  // The next counter value no live store of this process holds.
  const std::int32_t base = static_cast<std::int32_t>((store->process_ & kPidMask) << kCounterBits);
  for (int tries = 0; tries < (1 << kCounterBits); ++tries) {
    table.counter = table.counter % ((1 << kCounterBits) - 1) + 1;
    const std::int32_t candidate = base | table.counter;
    const auto it = table.stores.constFind(candidate);
    if (it == table.stores.constEnd() || it->expired()) {
      store->handle_ = candidate;
      break;
    }
  }
  if (store->handle_ == 0) {
    automation::Raise(automation::errc::InvalidProcedureCall, QStringLiteral("CoreDataStore"),
                      QStringLiteral("too many core-data stores in this process"));
  }

  if (sharing == Sharing::Published) {
    auto segment = std::make_unique<QSharedMemory>(CoreDataSegmentKey(store->handle_));
    bool made = segment->create(sizeof(CoreDataBlock));
    if (!made && segment->error() == QSharedMemory::AlreadyExists) {
      // A segment left behind by a host that died under the same process id
      // and counter: attaching and detaching as its last user removes it.
      if (segment->attach()) segment->detach();
      made = segment->create(sizeof(CoreDataBlock));
    }
    if (made) {
      store->block_ = static_cast<CoreDataBlock*>(segment->data());
      store->segment_ = std::move(segment);
    }
  }
  if (store->block_ == nullptr) {
    store->heap_ = std::make_unique<CoreDataBlock>();
    store->block_ = store->heap_.get();
  }
  {
    Locker guard(*store);
    ResetCoreDataBlock(*store->block_);
  }
  table.stores.insert(store->handle_, store);
  return store;
}

std::shared_ptr<CoreDataStore> CoreDataStore::Attach(std::int64_t process, std::int32_t handle) {
  if (process <= 0 || handle <= 0) return {};
  if (((process & kPidMask) << kCounterBits) != (handle & ~((1 << kCounterBits) - 1))) return {};
  if (process == CurrentProcess()) {
    StoreTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.stores.value(handle).lock();
  }
  return AttachSegment(handle);
}

std::shared_ptr<CoreDataStore> CoreDataStore::FromAddress(std::int32_t address) {
  const std::int64_t own = CurrentProcess() & kPidMask;
  if ((address >> kCounterBits) == own) return Attach(CurrentProcess(), address);
  return AttachSegment(address);
}

std::shared_ptr<CoreDataStore> CoreDataStore::AttachSegment(std::int32_t handle) {
  if (handle <= 0) return {};
  auto segment = std::make_unique<QSharedMemory>(CoreDataSegmentKey(handle));
  if (!segment->attach()) return {};
  if (segment->size() < static_cast<qsizetype>(sizeof(CoreDataBlock))) return {};
  auto* block = static_cast<CoreDataBlock*>(segment->data());
  segment->lock();
  const bool valid = IsCurrentCoreDataBlock(*block);
  segment->unlock();
  if (!valid) return {};
  std::shared_ptr<CoreDataStore> store(new CoreDataStore);
  store->process_ = handle >> kCounterBits;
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
