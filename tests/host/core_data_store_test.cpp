#include "host/core_data_store.h"

#include <gtest/gtest.h>

using namespace corvimo::host;

TEST(CoreDataStore, InProcessAttachFindsTheSameStore) {
  auto store = CoreDataStore::Create();
  EXPECT_FALSE(store->IsPublished());
  EXPECT_EQ(CoreDataStore::Attach(store->Process(), store->Handle()), store);
  EXPECT_EQ(CoreDataStore::Attach(store->Process(), 0), nullptr);
  EXPECT_EQ(CoreDataStore::Attach(0, store->Handle()), nullptr);
  EXPECT_EQ(CoreDataStore::FromAddress(store->Handle()), store);
  // Defaults the agent relies on before any measurement.
  EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.plane; }), 2);
  EXPECT_EQ(store->With([](const CoreDataBlock& b) { return b.s6a[1]; }), 4);
  EXPECT_FALSE(store->Inches());
  EXPECT_EQ(store->Status(), 0);
  // Two stores never share a handle.
  auto second = CoreDataStore::Create();
  EXPECT_NE(second->Handle(), store->Handle());
}

TEST(CoreDataStore, APublishedStoreIsSharedThroughItsSegment) {
  auto store = CoreDataStore::Create(CoreDataStore::Sharing::Published);
  if (!store->IsPublished()) GTEST_SKIP() << "this system gives no shared memory segment";
  // What an agent in another process does: map the segment by handle.
  auto mapped = CoreDataStore::AttachSegment(store->Handle());
  ASSERT_NE(mapped, nullptr);
  EXPECT_NE(mapped, store);
  EXPECT_FALSE(mapped->IsOwner());
  EXPECT_EQ(mapped->Process(), store->Process());
  // A handle goes with the process that made its segment.
  EXPECT_EQ(CoreDataStore::Attach(store->Process() + 1, store->Handle()), nullptr);

  store->SetValue(5, 1, 42.5);
  store->SetStatus(4);
  EXPECT_EQ(mapped->Value(5, 1), 42.5);
  EXPECT_EQ(mapped->Status(), 4);
  mapped->SetValue(2, 0, -1.25);
  EXPECT_EQ(store->Value(2, 0), -1.25);

  const std::int32_t handle = store->Handle();
  mapped.reset();
  store.reset();
  EXPECT_EQ(CoreDataStore::AttachSegment(handle), nullptr);
}
