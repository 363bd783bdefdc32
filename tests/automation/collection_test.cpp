/*
 * Tests the automation Collection: positions counted from one, unique keys that ignore case, and
 * the errors raised by bad indexes and by Before/After placement. They also call its members by
 * name through dispatch. Each test builds its own collection and compares the whole contents as
 * texts through Items.
 */
#include "automation/collection.h"

#include "support/automation_errors.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvimo::automation;
using corvimo::test::ErrorOf;

namespace {

// The items in order, as texts, to compare a whole collection at once.
QStringList Items(const Collection& c) {
  QStringList items;
  // Positions run from 1 to Count, so this walks every item in order.
  for (std::int32_t i = 1; i <= c.Count(); ++i) items << c.Item(Variant(i)).ToString();
  return items;
}

}  // namespace

TEST(Collection, ItemsAreCountedFromOne) {
  Collection c;
  EXPECT_EQ(c.Count(), 0);
  c.Add(Variant(std::int16_t{3}));
  c.Add(Variant("b"), "KeyB");
  c.Add(Variant(2.5));
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item(Variant(std::int16_t{1})), Variant(std::int16_t{3}));  // the item keeps its type
  EXPECT_EQ(c.Item(Variant(2)), Variant("b"));
  // 2.6 becomes position 3, which holds 2.5.
  EXPECT_EQ(c.Item(Variant(2.6)), Variant(2.5));  // a real position is made whole

  c.Remove(Variant(1));
  EXPECT_EQ(Items(c), (QStringList{"b", "2.5"}));
  // Remove takes a key as well as a position: "keyb" finds the item added as "KeyB".
  c.Remove(Variant("keyb"));
  EXPECT_EQ(Items(c), (QStringList{"2.5"}));
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST(Collection, KeysIgnoreCaseAndOccurOnce) {
  Collection c;
  c.Add(Variant("x"), "Row");
  EXPECT_EQ(c.Item(Variant("ROW")), Variant("x"));
  EXPECT_EQ(c.Item(Variant("row")), Variant("x"));

  // The key check ignores case, so "rOW" clashes with "Row".
  EXPECT_EQ(ErrorOf([&] { c.Add(Variant("y"), "rOW"); }), errc::DuplicateKey);
  EXPECT_EQ(Items(c), (QStringList{"x"}));  // the refused item is not added

  c.Add(Variant("z"));  // items without a key never clash
  c.Add(Variant("w"));
  c.Remove(Variant("Row"));
  c.Add(Variant("again"), "ROW");  // a removed key is free again
  EXPECT_EQ(c.Item(Variant("row")), Variant("again"));
}

TEST(Collection, BadIndexesRaise) {
  Collection c;
  c.Add(Variant("a"), "A");
  c.Add(Variant("b"));
  struct Case {
    Variant index;
    long expected;
  };
  // Numbers outside 1..Count raise SubscriptOutOfRange. A text that is no key, an empty text,
  // Missing and Empty raise InvalidProcedureCall instead. Item and Remove are both checked with
  // each case.
  for (const Case& k :
       {Case{Variant(0), errc::SubscriptOutOfRange}, Case{Variant(3), errc::SubscriptOutOfRange},
        Case{Variant(-1), errc::SubscriptOutOfRange},
        Case{Variant(true), errc::SubscriptOutOfRange},  // True is -1
        Case{Variant("B"), errc::InvalidProcedureCall}, Case{Variant(""), errc::InvalidProcedureCall},
        Case{Variant::Missing(), errc::InvalidProcedureCall}, Case{Variant(), errc::InvalidProcedureCall}}) {
    EXPECT_EQ(ErrorOf([&] { c.Item(k.index); }), k.expected) << k.index.TypeName().toStdString();
    EXPECT_EQ(ErrorOf([&] { c.Remove(k.index); }), k.expected) << k.index.TypeName().toStdString();
  }
  // None of the failed Removes took anything away.
  EXPECT_EQ(c.Count(), 2);
}

TEST(Collection, AddBeforeOrAfterAnItem) {
  struct Case {
    Variant before;
    Variant after;
    QStringList expected;
  };
  const Variant none = Variant::Missing();
  // With a, b (key "KB") and c: Before 3 puts new ahead of c, After 1 puts it behind a. A key as
  // Before or After stands for that item's position.
  const Case cases[] = {
      {Variant(1), none, {"new", "a", "b", "c"}},    {Variant(3), none, {"a", "b", "new", "c"}},
      {Variant("KB"), none, {"a", "new", "b", "c"}}, {none, Variant(3), {"a", "b", "c", "new"}},
      {none, Variant(1), {"a", "new", "b", "c"}},    {none, Variant("kb"), {"a", "b", "new", "c"}},
  };
  for (const Case& k : cases) {
    Collection c;
    c.Add(Variant("a"));
    c.Add(Variant("b"), "KB");
    c.Add(Variant("c"));
    c.Add(Variant("new"), {}, k.before, k.after);
    EXPECT_EQ(Items(c), k.expected);
  }

  Collection c;
  c.Add(Variant("a"));
  // On a one-item collection, Before 2 names no item and After 0 lies below 1.
  EXPECT_EQ(ErrorOf([&] { c.Add(Variant("x"), {}, Variant(2)); }), errc::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { c.Add(Variant("x"), {}, none, Variant(0)); }), errc::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { c.Add(Variant("x"), {}, Variant("nokey")); }), errc::InvalidProcedureCall);
  // Before and after at once name no single place.
  EXPECT_EQ(ErrorOf([&] { c.Add(Variant("x"), {}, Variant(1), Variant(1)); }), errc::InvalidProcedureCall);
  EXPECT_EQ(Items(c), (QStringList{"a"}));
}

TEST(Collection, CallableByName) {
  const auto c = std::make_shared<Collection>();
  Call(c, "Add", {Variant("a"), Variant("KA")});
  Call(c, "add", {Variant("c")});
  // The contents build up as a; a, c; then b before position 2 gives a, b, c; then d after key
  // "ka" gives a, d, b, c. Missing or Empty leaves out the key.
  Call(c, "ADD", {Variant("b"), Variant::Missing(), Variant(2)});                // before 2
  Call(c, "Add", {Variant("d"), Variant(), Variant::Missing(), Variant("ka")});  // after "ka", no key
  EXPECT_EQ(Items(*c), (QStringList{"a", "d", "b", "c"}));
  EXPECT_EQ(Call(c, "Count"), Variant(4));
  EXPECT_EQ(Call(c, "Item", {Variant("Ka")}), Variant("a"));
  EXPECT_EQ(Call(c, "item", {Variant(std::int16_t{4})}), Variant("c"));
  Call(c, "Remove", {Variant(1)});
  EXPECT_EQ(Call(c, "Count"), Variant(3));

  // Empty Before and After count as not given, so this Add with key "b" succeeds, and the next one
  // with "B" clashes with it.
  EXPECT_EQ(ErrorOf([&] { Call(c, "Add", {Variant("x"), Variant("b"), Variant(), Variant()}); }), 0);
  EXPECT_EQ(ErrorOf([&] { Call(c, "Add", {Variant("y"), Variant("B")}); }), errc::DuplicateKey);
  EXPECT_EQ(ErrorOf([&] { Call(c, "Item", {Variant(9)}); }), errc::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Call(c, "Item", {Variant("nokey")}); }), errc::InvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { Call(c, "Remove"); }), errc::InvalidProcedureCall);
  // Keys is not one of the four members.
  EXPECT_EQ(ErrorOf([&] { Call(c, "Keys"); }), errc::NoSuchMember);

  const QStringList members{"Add", "Count", "Item", "Remove"};
  EXPECT_EQ(Collection::Members().Names(), members);
}
