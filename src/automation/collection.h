#pragma once

#include "automation/dispatch.h"

#include <QString>

#include <vector>

// An ordered, 1-based list of variants with optional text keys (compared
// without regard to case), as the agent keeps its page history and the
// report's saved rows and columns. Also callable by name: Add, Item, Remove,
// Count.
namespace corvimo::automation {

class Collection : public DispatchObject<Collection> {
 public:
  static const MemberTable<Collection>& Members();

  // Adds an item at the end, or before/after the item that `before` or
  // `after` names (a 1-based position or a key). A key already present
  // raises 457; both `before` and `after` at once raise 5.
  void Add(const Variant& item, const QString& key = {}, const Variant& before = Variant::Missing(),
           const Variant& after = Variant::Missing());
  // The item at a 1-based position (out of range raises 9) or under a key
  // (unknown raises 5).
  const Variant& Item(const Variant& index) const;
  void Remove(const Variant& index);
  long Count() const { return static_cast<long>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  struct Entry {
    Variant value;
    QString key;
  };
  std::size_t PositionOf(const Variant& index) const;

  std::vector<Entry> items_;
};

}  // namespace corvimo::automation
