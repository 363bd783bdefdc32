/*
 * Tests member dispatch through Counter, whose MemberTable declares methods, the get and let
 * halves of properties, and an indexed property. The tests cover ByRef write-back, names that
 * ignore case, and the id each declared half takes. They also cover the errors of calls that
 * cannot be made, and CreateObject's lookup in the class registry and then the resolver.
 * ScopedClass and ScopedClassResolver restore what they changed when their scope ends.
 */
#include "automation/dispatch.h"

#include "automation/class_registry.h"
#include "support/automation_errors.h"
#include "support/printers.h"
#include "support/scoped_class.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace corvimo::automation;
using corvimo::test::ErrorOf;
using corvimo::test::ScopedClass;
using corvimo::test::ScopedClassResolver;

namespace {

// A small class with every kind of member: methods that write back through
// their arguments, a read-write property, a read-only one, a write-only one
// and an indexed property.
class Counter : public DispatchObject<Counter> {
 public:
  static const MemberTable<Counter>& Members() {
    static const MemberTable<Counter> table = [] {
      MemberTable<Counter> t;
      t.Method("Bump",
               [](Counter&, Args& a) {
                 // ArgRef is a writable slot in the argument vector; what it holds after the
                 // member returns is what a ByRef caller gets back.
                 Variant& v = ArgRef(a, 0);
                 v = Variant(v.ToLong() + 1);
                 return Variant();
               })
          .Method("BumpThenFail",
                  [](Counter&, Args& a) -> Variant {
                    // The argument is changed before the raise, so the test can show that a
                    // raising call copies nothing back.
                    ArgRef(a, 0) = Variant(ArgRef(a, 0).ToLong() + 1);
                    Raise(errc::InvalidProcedureCall, "Counter");
                  })
          .Method("Shrink",
                  [](Counter&, Args& a) {
                    // Leaves no slot to copy from.
                    a.clear();
                    return Variant();
                  })
          .Method("Swap",
                  [](Counter&, Args& a) {
                    std::swap(ArgRef(a, 0), ArgRef(a, 1));
                    return Variant();
                  })
          .Get("Value", [](Counter& c, Args&) { return Variant(c.value); })
          .Let("Value",
               [](Counter& c, Args& a) {
                 c.value = ArgAt(a, 0).ToLong();
                 return Variant();
               })
          .Get("Name", [](Counter&, Args&) { return Variant("counter"); })
          .Let("Secret",
               [](Counter& c, Args& a) {
                 c.secret = ArgAt(a, 0).ToString();
                 return Variant();
               })
          .Get("Cell", [](Counter& c, Args& a) { return c.cells.at(ArgAt(a, 0).ToLong()); })
          .Let("Cell", [](Counter& c, Args& a) {
            // In a let of an indexed property the index comes first and the new value after it.
            c.cells.at(ArgAt(a, 0).ToLong()) = ArgAt(a, 1);
            return Variant();
          });
      return t;
    }();
    return table;
  }

  std::int32_t value = 0;
  QString secret;
  std::array<Variant, 3> cells;
};

}  // namespace

TEST(Dispatch, ByReferenceArgumentsComeBackChanged) {
  const auto counter = std::make_shared<Counter>();
  Variant byRef(41);
  Variant byValue(41);
  // Only byRef becomes 42; the plain argument is copied in and never written back.
  Call(counter, "Bump", {ByRef(byRef)});
  Call(counter, "Bump", {byValue});
  EXPECT_EQ(byRef, Variant(42));
  EXPECT_EQ(byValue, Variant(41));

  // Only the arguments marked ByRef are written back, each into its own slot.
  Variant a("a");
  Variant b("b");
  // Swap puts "b" in slot 0 and "a" in slot 1, but only slot 0 is ByRef, so b keeps "b" and a
  // becomes "b".
  Call(counter, "Swap", {ByRef(a), b});
  EXPECT_EQ(a, Variant("b"));
  EXPECT_EQ(b, Variant("b"));

  // A call that raises writes nothing back; neither does a member that
  // dropped the arguments.
  EXPECT_EQ(ErrorOf([&] { Call(counter, "BumpThenFail", {ByRef(byRef)}); }), errc::InvalidProcedureCall);
  // byRef stays 42 after both calls: the raise dropped the bump to 43, and Shrink left no slot to
  // copy from.
  Call(counter, "Shrink", {ByRef(byRef)});
  EXPECT_EQ(byRef, Variant(42));

  // The raw Invoke leaves the new value in the argument vector.
  Args args{Variant(std::int16_t{1})};
  // The lower-case name still reaches Bump. The Integer 1 comes back as the Long 2, because Bump
  // stores ToLong() + 1.
  counter->Invoke("bump", CallKind::Method, args);
  EXPECT_EQ(args[0], Variant(2));
}

TEST(Dispatch, MemberNamesIgnoreCase) {
  const auto counter = std::make_shared<Counter>();
  Let(counter, "VALUE", Variant(7));
  EXPECT_EQ(Get(counter, "value"), Variant(7));
  EXPECT_EQ(Get(counter, "vAlUe"), Variant(7));
  EXPECT_EQ(counter->DispId("NAME", CallKind::PropertyGet), counter->DispId("name", CallKind::PropertyGet));
}

TEST(Dispatch, IndexedPropertyTakesTheValueLast) {
  const auto counter = std::make_shared<Counter>();
  // {2} is the index and the value goes last, so this is Cell(2) = "x".
  Let(counter, "Cell", Variant("x"), {2});
  EXPECT_EQ(counter->cells[2], Variant("x"));
  EXPECT_EQ(Get(counter, "Cell", {2}), Variant("x"));
}

TEST(Dispatch, CallsThatCannotBeMadeRaise) {
  const auto counter = std::make_shared<Counter>();
  const ObjectRef nothing;
  Variant v(1);
  struct Case {
    const char* what;
    std::function<void()> call;
    long expected;
  };
  // Get of Bump reaches the method and fails only for its missing argument. Calls through an empty
  // reference raise ObjectNotSet before any member runs.
  const Case cases[] = {
      {"unknown member", [&] { Call(counter, "Launch"); }, errc::NoSuchMember},
      {"no member name", [&] { Call(counter, ""); }, errc::NoSuchMember},
      {"let on a get-only property", [&] { Let(counter, "Name", Variant("x")); }, errc::NoSuchMember},
      {"get on a let-only property", [&] { Get(counter, "Secret"); }, errc::NoSuchMember},
      {"let on a method", [&] { Let(counter, "Bump", Variant(1)); }, errc::NoSuchMember},
      {"method read as a property without its argument", [&] { Get(counter, "Bump"); }, errc::WrongArgumentCount},
      {"by-reference argument not given", [&] { Call(counter, "Bump"); }, errc::WrongArgumentCount},
      {"call through an empty reference", [&] { Call(nothing, "Bump", {ByRef(v)}); }, errc::ObjectNotSet},
      {"get through an empty reference", [&] { Get(nothing, "Value"); }, errc::ObjectNotSet},
      {"let through an empty reference", [&] { Let(nothing, "Value", Variant(1)); }, errc::ObjectNotSet},
  };
  // Each error says where it comes from: a host shows its source.
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), c.expected) << c.what;
      EXPECT_FALSE(e.Source().isEmpty()) << c.what;
    }
  }
  // The ObjectNotSet call took v by reference but never ran, so v is still 1.
  EXPECT_EQ(v, Variant(1));  // a call that never ran writes nothing back
}

// Callers that read a value by name may not know whether it is a method or a
// property; either reaches the member, as with automation's combined flags.
TEST(Dispatch, ReadsReachMethodsAndCallsReachPropertyGets) {
  const auto counter = std::make_shared<Counter>();
  Let(counter, "Value", Variant(7));
  // Call of a property name reaches its get half. Get of a method runs the method, bumping v from
  // 1 to 2.
  EXPECT_EQ(Call(counter, "value"), Variant(7));
  Variant v(1);
  Get(counter, "Bump", {ByRef(v)});
  EXPECT_EQ(v, Variant(2));
}

TEST(Dispatch, EachDeclaredHalfTakesTheNextId) {
  const auto counter = std::make_shared<Counter>();
  struct Case {
    const char* name;
    CallKind kind;
    int id;
  };
  // Ids follow declaration order, one per half: Bump 0, BumpThenFail 1, Shrink 2, Swap 3, Value
  // get 4 and let 5, Name 6, Secret 7, Cell 8 and 9. A half never declared gives -1, as does an
  // unknown name.
  for (const Case& c : {Case{"Bump", CallKind::Method, 0}, Case{"Swap", CallKind::Method, 3},
                        Case{"Value", CallKind::PropertyGet, 4}, Case{"Value", CallKind::PropertyLet, 5},
                        Case{"Name", CallKind::PropertyGet, 6}, Case{"Secret", CallKind::PropertyLet, 7},
                        Case{"cell", CallKind::PropertyGet, 8}, Case{"CELL", CallKind::PropertyLet, 9},
                        Case{"Name", CallKind::PropertyLet, -1}, Case{"Nope", CallKind::Method, -1}}) {
    EXPECT_EQ(counter->DispId(c.name, c.kind), c.id) << c.name;
  }
  // Ten entries in all; entry 5 is the let half of Value.
  EXPECT_EQ(Counter::Members().Count(), 10);
  EXPECT_EQ(Counter::Members().Names().at(5), QStringLiteral("Value"));
  EXPECT_EQ(Counter::Members().KindAt(5), CallKind::PropertyLet);
}

TEST(CreateObject, FindsTheClassByProgIdInAnyCase) {
  ScopedClass counter("Test.Counter", [] { return std::make_shared<Counter>(); });
  // ProgIds match in any case, and the last one shows that surrounding spaces are trimmed.
  for (const char* progId : {"Test.Counter", "TEST.COUNTER", "test.counter", " Test.Counter "}) {
    const ObjectRef object = CreateObject(progId);
    ASSERT_NE(object, nullptr) << progId;
    EXPECT_EQ(Get(object, "Name"), Variant("counter"));
  }
  // Each call runs the factory again, so the two references differ.
  EXPECT_NE(CreateObject("Test.Counter"), CreateObject("Test.Counter"));  // a new object each time
}

TEST(CreateObject, UnknownOrFailingClassRaises429) {
  // A factory that returns an empty reference raises the same number as an unknown ProgId.
  ScopedClass broken("Test.Broken", [] { return ObjectRef(); });
  EXPECT_EQ(ErrorOf([] { CreateObject("Test.NoSuchClass"); }), errc::CannotCreateObject);
  EXPECT_EQ(ErrorOf([] { CreateObject(""); }), errc::CannotCreateObject);
  EXPECT_EQ(ErrorOf([] { CreateObject("Test.Broken"); }), errc::CannotCreateObject);
  {
    // Registered only inside this block; its end takes the class out again.
    ScopedClass gone("Test.Gone", [] { return std::make_shared<Counter>(); });
  }
  EXPECT_FALSE(IsClassRegistered("test.gone"));
  EXPECT_EQ(ErrorOf([] { CreateObject("Test.Gone"); }), errc::CannotCreateObject);
}

// A class replaced, taken out or added for a scope is as it was after it,
// also when the scope ends by an exception, and nested guards of one class
// put back in turn.
TEST(ScopedClass, PutsBackWhatWasThereAlsoWhenTheScopeThrows) {
  ScopedClass kept("Test.Kept", [] { return std::make_shared<Counter>(); });
  const auto throwHalfWay = [] {
    // The guards replace Test.Kept with an empty factory, then take it out, add Test.Added and
    // take out Test.NeverThere, which was never there. The throw must undo all of them.
    ScopedClass replaced("TEST.KEPT", [] { return ObjectRef(); });
    ScopedClass again("Test.Kept");
    again.Set(std::nullopt);
    ScopedClass added("Test.Added", [] { return std::make_shared<Counter>(); });
    ScopedClass neverThere("Test.NeverThere", std::nullopt);
    EXPECT_FALSE(IsClassRegistered("Test.Kept"));
    EXPECT_TRUE(IsClassRegistered("Test.Added"));
    throw std::runtime_error("a test that fails half-way");
  };
  EXPECT_THROW(throwHalfWay(), std::runtime_error);
  // The first factory, not the empty one.
  EXPECT_EQ(Get(CreateObject("Test.Kept"), "Name"), Variant("counter"));
  EXPECT_FALSE(IsClassRegistered("Test.Added"));
  EXPECT_FALSE(IsClassRegistered("Test.NeverThere"));
}

TEST(ScopedClassResolver, PutsBackTheResolverThatWasThere) {
  const auto answering = [](std::int32_t value) {
    return [value](const QString&) -> ObjectRef {
      auto counter = std::make_shared<Counter>();
      counter->value = value;
      return counter;
    };
  };
  {
    ScopedClassResolver outer(answering(1));
    {
      ScopedClassResolver inner(answering(2));
      EXPECT_EQ(Get(CreateObject("Test.Remote"), "Value"), Variant(2));
    }
    EXPECT_EQ(Get(CreateObject("Test.Remote"), "Value"), Variant(1));
    // Remembers the resolver in place (outer's), so its end undoes the SetClassResolver(nullptr)
    // below; outer's end then puts back none.
    ScopedClassResolver remembered;
    SetClassResolver(nullptr);  // as code under test may do
  }
  EXPECT_EQ(ErrorOf([] { CreateObject("Test.Remote"); }), errc::CannotCreateObject);
}

TEST(CreateObject, AskTheResolverForUnregisteredClasses) {
  ScopedClass local("Test.Local", [] { return std::make_shared<Counter>(); });
  QStringList asked;
  {
    // Records every ProgId it is asked for and answers only Test.Remote.
    ScopedClassResolver resolver([&](const QString& progId) -> ObjectRef {
      asked << progId;
      return progId == QStringLiteral("Test.Remote") ? std::make_shared<Counter>() : nullptr;
    });
    EXPECT_NE(CreateObject("Test.Remote"), nullptr);
    EXPECT_EQ(ErrorOf([] { CreateObject("Test.Elsewhere"); }), errc::CannotCreateObject);
    EXPECT_NE(CreateObject("Test.Local"), nullptr);
  }
  // Test.Local never reached the resolver.
  EXPECT_EQ(asked, (QStringList{"Test.Remote", "Test.Elsewhere"}));  // registered classes come first
}
