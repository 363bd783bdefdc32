/*
 * Tests the automation Variant and SafeArray. Making a value whole rounds half to even and raises
 * Overflow out of range. Null and wrong kinds raise their error numbers, and text converts to
 * numbers by the user locale. Booleans and numbers have fixed texts, and types are kept apart.
 * Arrays check their bounds and cap their size. LocaleGuard sets a test locale for a scope and
 * resets it in its destructor.
 */
#include "automation/error.h"
#include "automation/variant.h"
#include "support/automation_errors.h"
#include "sys/locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

using namespace corvimo::automation;

namespace {

using corvimo::test::ErrorOf;

class LocaleGuard {
 public:
  LocaleGuard(long lcid, QChar separator) { corvimo::sys::SetUserLocaleForTesting(lcid, separator); }
  // Passing 0 and an empty QChar undoes the test locale, so it cannot leak into later tests.
  ~LocaleGuard() { corvimo::sys::SetUserLocaleForTesting(0, QChar()); }
};

}  // namespace

TEST(Variant, RoundsHalfToEvenWhenMadeWhole) {
  struct Case {
    double in;
    int expected;
  };
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. Other values go to the
  // nearest whole, so -0.6 gives -1. Integer and Long conversions round alike.
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0}, Case{1.5, 2},
                        Case{2.4999, 2}, Case{-0.6, -1}, Case{32767.4, 32767}}) {
    EXPECT_EQ(Variant(c.in).ToInteger(), c.expected) << c.in;
    EXPECT_EQ(Variant(c.in).ToLong(), c.expected) << c.in;
  }
}

TEST(Variant, RaisesOverflowOutsideTheTargetRange) {
  EXPECT_EQ(ErrorOf([] { Variant(40000).ToInteger(); }), errc::Overflow);
  // The range is checked after rounding: 32767.5 rounds to the even 32768, one past the Integer
  // maximum. -32768.5 rounds to -32768, which fits.
  EXPECT_EQ(ErrorOf([] { Variant(32767.5).ToInteger(); }), errc::Overflow);  // rounds to 32768
  EXPECT_EQ(ErrorOf([] { Variant(-32768.5).ToInteger(); }), 0);              // rounds to -32768
  EXPECT_EQ(ErrorOf([] { Variant(3e9).ToLong(); }), errc::Overflow);
  // A text is parsed first and its number then checked against the Integer range.
  EXPECT_EQ(ErrorOf([] { Variant("70000").ToInteger(); }), errc::Overflow);
  EXPECT_EQ(ErrorOf([] { Variant::FromInteger(32768); }), errc::Overflow);
}

TEST(Variant, NullAndWrongKindsRaiseTheirNumbers) {
  // Null raises InvalidUseOfNull for every conversion, text included. A text that is not wholly a
  // number, an empty text, an array or Missing raises TypeMismatch.
  const Variant null = Variant::Null();
  EXPECT_EQ(ErrorOf([&] { null.ToDouble(); }), errc::InvalidUseOfNull);
  EXPECT_EQ(ErrorOf([&] { null.ToInteger(); }), errc::InvalidUseOfNull);
  EXPECT_EQ(ErrorOf([&] { null.ToBool(); }), errc::InvalidUseOfNull);
  EXPECT_EQ(ErrorOf([&] { null.ToString(); }), errc::InvalidUseOfNull);
  EXPECT_EQ(ErrorOf([] { Variant("abc").ToDouble(); }), errc::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant("").ToLong(); }), errc::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant("1.5x").ToDouble(); }), errc::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant(MakeArray({1, 2})).ToDouble(); }), errc::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant::Missing().ToString(); }), errc::TypeMismatch);
}

TEST(Variant, TextToNumberUsesTheLocaleSeparator) {
  EXPECT_DOUBLE_EQ(Variant(" -1.25 ").ToDouble(), -1.25);
  EXPECT_DOUBLE_EQ(Variant("1e3").ToDouble(), 1000);
  // "2.5" is parsed as a number and then rounded half to even, giving 2.
  EXPECT_EQ(Variant("2.5").ToInteger(), 2);
  {
    // With a comma separator, "1.25" no longer parses and 1.5 prints as "1,5"; once the guard
    // ends, the period is back.
    LocaleGuard german(1031, QLatin1Char(','));
    EXPECT_DOUBLE_EQ(Variant("-1,25").ToDouble(), -1.25);
    EXPECT_EQ(ErrorOf([] { Variant("1.25").ToDouble(); }), errc::TypeMismatch);
    EXPECT_EQ(Variant(1.5).ToString(), QStringLiteral("1,5"));
  }
  EXPECT_EQ(Variant(1.5).ToString(), QStringLiteral("1.5"));
}

TEST(Variant, BooleanTextsAndNumbers) {
  struct Case {
    Variant in;
    bool expected;
  };
  // A text is True or False in any case, or a number. Any number other than zero is True, so "-1"
  // and 0.1 are True, and Empty is False.
  for (const Case& c : {Case{"True", true}, Case{"tRUE", true}, Case{"FALSE", false}, Case{"1", true},
                        Case{"0", false}, Case{"-1", true}, Case{0.0, false}, Case{0.1, true},
                        Case{Variant(std::int16_t{0}), false}, Case{Variant(), false}}) {
    EXPECT_EQ(c.in.ToBool(), c.expected) << c.in.TypeName().toStdString();
  }
  EXPECT_EQ(ErrorOf([] { Variant("yes").ToBool(); }), errc::TypeMismatch);
  EXPECT_EQ(Variant(true).ToString(), QStringLiteral("True"));
  EXPECT_EQ(Variant(false).ToString(), QStringLiteral("False"));
  // True made whole is -1.
  EXPECT_EQ(Variant(true).ToInteger(), -1);
}

TEST(Variant, NumberToTextHasNoGroupingAndFifteenDigits) {
  EXPECT_EQ(Variant(1234567.0).ToString(), QStringLiteral("1234567"));
  // 0.1 + 0.2 is not exactly 0.3 as a double, yet prints as "0.3" at fifteen significant digits.
  EXPECT_EQ(Variant(0.1 + 0.2).ToString(), QStringLiteral("0.3"));
  EXPECT_EQ(Variant(1e20).ToString(), QStringLiteral("1E+20"));
  EXPECT_EQ(Variant(-0.0).ToString(), QStringLiteral("0"));
  EXPECT_EQ(Variant(std::int32_t{-42}).ToString(), QStringLiteral("-42"));
}

TEST(Variant, ArraysHaveBoundsAndValueSemantics) {
  // OneDim(0, 3) holds four elements, indexes 0 to 3.
  SafeArray errors = SafeArray::OneDim(0, 3);
  errors.At(0) = Variant(std::int32_t{5000});
  errors.At(1) = "Corvimo.Measure";
  Variant a(errors);
  Variant b = a;
  // Copying the Variant copied the array, so changing b's element leaves a's as it was.
  b.MutableArray().At(1) = "changed";
  EXPECT_EQ(a.ToArray().At(1).ToString(), QStringLiteral("Corvimo.Measure"));
  EXPECT_EQ(a.ToArray().UBound(), 3);
  EXPECT_EQ(ErrorOf([&] { a.ToArray().At(4); }), errc::SubscriptOutOfRange);

  // Rows 1 to 2 and columns 0 to 1. (0, 0) lies outside the first dimension, and there is no third
  // dimension to ask about.
  SafeArray table = SafeArray::TwoDim(1, 2, 0, 1);
  table.At(2, 1) = 7;
  EXPECT_EQ(table.At(2, 1).ToLong(), 7);
  EXPECT_EQ(table.LBound(2), 0);
  EXPECT_EQ(ErrorOf([&] { table.At(0, 0); }), errc::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { table.UBound(3); }), errc::SubscriptOutOfRange);
}

TEST(Variant, KeepsTheAutomationTypesApart) {
  EXPECT_EQ(Variant(std::int16_t{1}).Type(), VarType::Integer);
  EXPECT_EQ(Variant(1).Type(), VarType::Long);
  EXPECT_EQ(Variant(1.0f).Type(), VarType::Single);
  // Integer 1 and Long 1 compare unequal: the type counts as well as the value.
  EXPECT_FALSE(Variant(std::int16_t{1}) == Variant(1));
  EXPECT_EQ(Variant().ToObject(), nullptr);
  EXPECT_EQ(Variant(ObjectRef()).TypeName(), QStringLiteral("Nothing"));
}

// Bounds may arrive from another process: whatever they are, making the array
// either works or raises an automation error; nothing overflows, and nothing
// asks for more memory than the cap allows.
TEST(SafeArray, BoundsFromOutsideGiveAnArrayOrAnAutomationError) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The cases around this cap must raise OutOfMemory, not overflow a count or allocate.
  const auto cap = static_cast<std::int32_t>(SafeArray::kMaxElements);
  struct Case {
    const char* what;
    std::function<SafeArray()> make;
    long error;  // 0: made
  };
  // A dimension has upper - lower + 1 elements. kMin..kMax is 2^32 elements; kMax..kMax - 1 is
  // empty and allowed. An upper more than one below lower raises SubscriptOutOfRange. TwoDim(kMin,
  // kMax, 0, -1) raises OutOfMemory even though its second dimension is empty.
  const Case cases[] = {
      {"every Long", [&] { return SafeArray::OneDim(kMin, kMax); }, errc::OutOfMemory},
      {"from 0 to the largest Long", [&] { return SafeArray::OneDim(0, kMax); }, errc::OutOfMemory},
      {"one past the cap", [&] { return SafeArray::OneDim(1, cap + 1); }, errc::OutOfMemory},
      {"upper below lower - 1", [&] { return SafeArray::OneDim(kMax, kMin); }, errc::SubscriptOutOfRange},
      {"lowest Long alone", [&] { return SafeArray::OneDim(kMin, kMin); }, 0},
      {"largest Long alone", [&] { return SafeArray::OneDim(kMax, kMax); }, 0},
      {"empty just below the largest Long", [&] { return SafeArray::OneDim(kMax, kMax - 1); }, 0},
      {"65536 by 65536", [&] { return SafeArray::TwoDim(0, 65535, 1, 65536); }, errc::OutOfMemory},
      {"4096 by 4097", [&] { return SafeArray::TwoDim(0, 4095, 0, 4096); }, errc::OutOfMemory},
      {"every Long by none", [&] { return SafeArray::TwoDim(kMin, kMax, 0, -1); }, errc::OutOfMemory},
      {"second dimension backwards", [&] { return SafeArray::TwoDim(0, 1, 0, -2); },
       errc::SubscriptOutOfRange},
      {"corners of the Long range", [&] { return SafeArray::TwoDim(kMax - 1, kMax, kMin, kMin + 2); }, 0},
  };
  for (const Case& c : cases) {
    SafeArray made;
    EXPECT_EQ(ErrorOf([&] { made = c.make(); }), c.error) << c.what;
  }

  const SafeArray top = SafeArray::OneDim(kMax, kMax);
  EXPECT_EQ(top.LBound(), kMax);
  EXPECT_EQ(top.UBound(), kMax);
  const SafeArray corners = SafeArray::TwoDim(kMax - 1, kMax, kMin, kMin + 2);
  // Two by three elements: kMax - 1..kMax and kMin..kMin + 2.
  EXPECT_EQ(corners.Size(), 6u);
  EXPECT_EQ(corners.UBound(1), kMax);
  EXPECT_EQ(corners.UBound(2), kMin + 2);
  EXPECT_EQ(ErrorOf([&] { corners.At(kMax, kMin + 2); }), 0);
}

TEST(SafeArray, ARedimThatCannotBeMadeLeavesTheArrayAsItWas) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  SafeArray list = SafeArray::OneDim(1, 2);
  list.At(2) = "kept";
  SafeArray low = SafeArray::OneDim(kMin, kMin);
  // For list (1..2), an upper of kMax is too many elements and -1 lies below lower - 1. For low
  // (kMin..kMin), kMax would span the whole Long range.
  for (const auto& [array, upper, error] :
       {std::tuple{&list, kMax, errc::OutOfMemory}, std::tuple{&list, -1, errc::SubscriptOutOfRange},
        std::tuple{&low, kMax, errc::OutOfMemory}}) {
    // Copied first so bounds and contents can both be compared after the failed RedimPreserve.
    const SafeArray before = *array;
    EXPECT_EQ(ErrorOf([&] { array->RedimPreserve(upper); }), error) << upper;
    EXPECT_TRUE(*array == before) << upper;
  }
  list.RedimPreserve(3);
  EXPECT_EQ(list.At(2), Variant("kept"));
  EXPECT_EQ(list.UBound(), 3);
  // An upper of 0 with lower 1 is lower - 1: an empty array whose UBound reads 0.
  list.RedimPreserve(0);
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.UBound(), 0);
}
