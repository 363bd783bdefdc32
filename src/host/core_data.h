#pragma once

#include "automation/dispatch.h"
#include "host/core_data_store.h"

#include <memory>

// The core-data automation object, ProgID "DravelCoreData.DravelCoreData":
// the agent's window onto the host's current feature. It holds nothing of its
// own; Initialize attaches it to the host's store (CoreDataStore), and every
// member reads or writes that store.
namespace corvimo::host {

inline constexpr const char* kCoreDataProgId = "DravelCoreData.DravelCoreData";

class DravelCoreData : public automation::DispatchObject<DravelCoreData> {
 public:
  static const automation::MemberTable<DravelCoreData>& Members();

  // Attaches to the host's data named by the context's CommonDataProcess and
  // CommonDataHandle; false when they name none.
  bool Initialize(const automation::Variant& process, const automation::Variant& handle);
  // For the host's own use and for tests: attach to a store directly.
  void Attach(std::shared_ptr<CoreDataStore> store) { store_ = std::move(store); }
  const std::shared_ptr<CoreDataStore>& Store() const { return store_; }

 private:
  // The attached store; raises error 91 ("not attached") before Initialize.
  CoreDataStore& Data() const;

  std::shared_ptr<CoreDataStore> store_;
};

}  // namespace corvimo::host
