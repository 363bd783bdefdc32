/*
 * Each item is stored with its key in a vector. PositionOf turns a 1-based number or a key into a
 * vector index, and Add (for before/after), Item and Remove all go through it, so they all raise
 * its errors. Members exposes the same operations to callers by name.
 */
#include "automation/collection.h"

namespace corvimo::automation {
namespace {
const QString kSource = QStringLiteral("Collection");
}

const MemberTable<Collection>& Collection::Members() {
  static const MemberTable<Collection> table = [] {
    MemberTable<Collection> t;
    t.Method("Add", [](Collection& c, Args& a) {
       // Add's by-name arguments are item, key, before and after, in that order. A missing key is
       // passed as an empty string, which Add stores as no key.
       const QString key = HasArg(a, 1) ? ArgAt(a, 1).ToString() : QString();
       c.Add(ArgAt(a, 0), key, ArgAt(a, 2), ArgAt(a, 3));
       return Variant();
     })
        .Method("Count", [](Collection& c, Args&) { return Variant::FromLong(c.Count()); })
        .Method("Item", [](Collection& c, Args& a) { return c.Item(ArgAt(a, 0)); })
        .Method("Remove", [](Collection& c, Args& a) {
          c.Remove(ArgAt(a, 0));
          return Variant();
        });
    return t;
  }();
  return table;
}

std::size_t Collection::PositionOf(const Variant& index) const {
  if (index.IsString()) {
    const QString key = index.ToString();
    for (std::size_t i = 0; i < items_.size(); ++i) {
      // Entries added without a key are skipped, so a text index can only find keyed entries.
      if (!items_[i].key.isEmpty() && items_[i].key.compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    Raise(errc::InvalidProcedureCall, kSource);
  }
  if (index.IsMissing() || index.IsEmpty()) Raise(errc::InvalidProcedureCall, kSource);
  const long position = index.ToLong();
  // With 3 items, position 3 maps to index 2, while 0 or 4 raise 9.
  if (position < 1 || position > Count()) Raise(errc::SubscriptOutOfRange, kSource);
  return static_cast<std::size_t>(position - 1);
}

void Collection::Add(const Variant& item, const QString& key, const Variant& before, const Variant& after) {
  if (!key.isEmpty()) {
    for (const Entry& e : items_) {
      if (e.key.compare(key, Qt::CaseInsensitive) == 0) Raise(errc::DuplicateKey, kSource);
    }
  }
  const bool hasBefore = !before.IsMissing() && !before.IsEmpty();
  const bool hasAfter = !after.IsMissing() && !after.IsEmpty();
  // Both at once name no single place; taking one silently would put the item
  // where the caller may not expect it.
  if (hasBefore && hasAfter) Raise(errc::InvalidProcedureCall, kSource);
  std::size_t at = items_.size();
  if (hasBefore) {
    at = PositionOf(before);
  } else if (hasAfter) {
    // Inserting after position 2 in a list of 3 gives index 2, so the new item becomes the third
    // and the old third becomes the fourth.
    at = PositionOf(after) + 1;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{item, key});
}

const Variant& Collection::Item(const Variant& index) const { return items_[PositionOf(index)].value; }

void Collection::Remove(const Variant& index) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(PositionOf(index)));
}

}  // namespace corvimo::automation
