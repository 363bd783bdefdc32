/*
 * Binds the core-data object's automation members to the attached CoreDataStore. Initialize turns
 * the context's process and handle into numbers and attaches to the store they name. Every other
 * member goes through Data, which raises until a store is attached. Indexed properties take their
 * indices from the call's arguments and leave range checks to the store, except S6A, which checks
 * its own.
 */
#include "host/core_data.h"

#include "automation/error.h"

#include <cmath>

namespace corvimo::host {
namespace {

using automation::ArgAt;
using automation::Args;
using automation::Variant;

const QString kSource = QStringLiteral("DravelCoreData");

// A process id or handle as the context hands it out: a Long, or any number.
bool ToId(const Variant& v, std::int64_t& id) {
  // Any numeric variant is accepted, but only a finite whole value: 7.0 gives 7, while 7.5, NaN or
  // infinity gives false.
  if (!v.IsNumber()) return false;
  const double d = v.ToDouble();
  if (!std::isfinite(d) || d != std::floor(d)) return false;
  id = static_cast<std::int64_t>(d);
  return true;
}

int Index(const Args& args, std::size_t n) { return ArgAt(args, n).ToInteger(); }

}  // namespace

bool DravelCoreData::Initialize(const Variant& process, const Variant& handle) {
  std::int64_t pid = 0, h = 0;
  // A handle above the int32 range is refused here because the store takes int32 handles. Zero or
  // negative handles pass on and Attach refuses them. On any failure store_ keeps whatever it held
  // before.
  if (!ToId(process, pid) || !ToId(handle, h) || h > INT32_MAX) return false;
  std::shared_ptr<CoreDataStore> store = CoreDataStore::Attach(pid, static_cast<std::int32_t>(h));
  if (!store) return false;
  store_ = std::move(store);
  return true;
}

CoreDataStore& DravelCoreData::Data() const {
  if (!store_) {
    automation::Raise(automation::errc::ObjectNotSet, kSource,
                      QStringLiteral("the core data is not attached to a host (Initialize first)"));
  }
  return *store_;
}

const automation::MemberTable<DravelCoreData>& DravelCoreData::Members() {
  using Self = DravelCoreData;
  static const automation::MemberTable<Self> table = [] {
    automation::MemberTable<Self> t;
    t.Method("Initialize",
             [](Self& self, Args& a) { return Variant(self.Initialize(ArgAt(a, 0), ArgAt(a, 1))); });
    t.Get("Inches", [](Self& self, Args&) { return Variant(self.Data().Inches()); });
    t.Get("Altitude", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.altitudeMm; }));
    });
    t.Get("Clearance", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.clearanceMm; }));
    });
    t.Get("s1", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.plane; }));
    });
    t.Get("s", [](Self& self, Args& a) { return Variant(self.Data().Value(Index(a, 0), Index(a, 1))); });
    // The Let form receives row and column as arguments 0 and 1 and the new value as argument 2.
    // SetValue checks the cell before it writes.
    t.Let("s", [](Self& self, Args& a) {
      self.Data().SetValue(Index(a, 0), Index(a, 1), ArgAt(a, 2).ToDouble());
      return Variant();
    });
    t.Get("S0", [](Self& self, Args&) { return Variant(self.Data().Status()); });
    t.Get("S7", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.probeSize; }));
    });
    t.Get("S6A", [](Self& self, Args& a) {
      const int i = Index(a, 0);
      // S6A holds three entries, so only indices 0, 1 and 2 are read. Anything else raises before
      // the store is touched.
      if (i < 0 || i > 2)
        automation::Raise(automation::errc::SubscriptOutOfRange, kSource + QStringLiteral(".S6A"));
      return Variant(self.Data().With([i](const CoreDataBlock& b) { return b.s6a[i]; }));
    });
    t.Get("S4", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.featureType; }));
    });
    t.Get("DataAddress", [](Self& self, Args&) { return Variant(self.Data().Handle()); });
    t.Get("LimitTolerancing", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.limitTolerancing != 0; }));
    });
    t.Get("MMCTolerancing", [](Self& self, Args&) {
      return Variant(self.Data().With([](const CoreDataBlock& b) { return b.mmcTolerancing != 0; }));
    });
    return t;
  }();
  return table;
}

}  // namespace corvimo::host
