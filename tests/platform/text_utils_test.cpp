/*
 * Checks three text helpers against tables of cases: ToBoolean reading host values as flags,
 * DecimalsFormat building a pattern of one zero per decimal, and ReplaceAll replacing left to
 * right; a failing case prints its input.
 */
#include "platform/text_utils.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvimo::automation;
using namespace corvimo::platform;

TEST(ToBoolean, ReadsHostValuesAsFlags) {
  struct Case {
    Variant value;
    bool expected;
  };
  // Zero, empty text, "0", "False", "maybe", objects and arrays read false; "True", "tRUE" and "
  // true " read true whatever their letter case or padding, as do numeric texts such as "-1" and
  // "2.5" and nonzero numbers such as 0.5.
  const Case cases[] = {
      {Variant::Null(), false},
      {Variant(), false},
      {Variant::Missing(), false},
      {Variant("maybe"), false},
      {Variant(""), false},
      {Variant(0), false},
      {Variant(0.0), false},
      {Variant("0"), false},
      {Variant("False"), false},
      {Variant("True"), true},
      {Variant("tRUE"), true},
      {Variant(" true "), true},
      {Variant("1"), true},
      {Variant("-1"), true},
      {Variant("2.5"), true},
      {Variant(-1), true},
      {Variant(std::int16_t{1}), true},
      {Variant(0.5), true},
      {Variant(true), true},
      {Variant(ObjectRef()), false},
      {Variant(MakeArray({1})), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToBoolean(c.value), c.expected) << ::testing::PrintToString(c.value);
  }
}

TEST(DecimalsFormat, OneZeroPerDecimal) {
  struct Case {
    std::int16_t decimals;
    const char* expected;
  };
  // A negative count gives the same "0" as zero, with no decimal point.
  for (const Case& c : {Case{0, "0"}, Case{1, "0.0"}, Case{3, "0.000"}, Case{4, "0.0000"}, Case{-2, "0"}}) {
    EXPECT_EQ(DecimalsFormat(c.decimals), QString::fromLatin1(c.expected)) << c.decimals;
  }
}

TEST(ReplaceAll, LeftToRightWithoutOverlapOrRescan) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
  };
  // In "aaa" with find "aa", the match uses the first two letters and the scan resumes at the
  // third, giving "ba" rather than a second match.
  const Case cases[] = {
      {"1X21", "1", "X", "XX2X"},     {"X DI Y", "PS", "TP", "X DI Y"},
      {"PS,PS", "PS", "TP", "TP,TP"}, {"ps", "PS", "TP", "ps"},  // letters compare exactly
      {"aa", "a", "aa", "aaaa"},                                 // inserted text is not scanned again
      {"aaa", "aa", "b", "ba"},                                  // no overlap
      {"a b c", " ", "", "abc"},      {"", "x", "y", ""},
      {"abc", "", "x", "abc"},  // an empty find finds nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(QString::fromLatin1(c.text), QString::fromLatin1(c.find),
                         QString::fromLatin1(c.replacement)),
              QString::fromLatin1(c.expected))
        << c.text << " / " << c.find;
  }
}
