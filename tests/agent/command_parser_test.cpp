#include "agent/command_parser.h"

#include "automation/dispatch.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

using corvimo::agent::CommandParser;
using namespace corvimo::automation;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

struct Expected {
  bool ok;
  std::vector<const char*> arguments;
  std::vector<std::pair<const char*, const char*>> parameters;  // upper-case name, value
};

struct Case {
  const char* command;
  Expected expected;
};

// Checks everything a caller can read after Parse: the result, every argument
// by position, every parameter by position and by its name in two cases.
void ExpectParsed(const Case& c) {
  SCOPED_TRACE(std::string("command: [") + c.command + "]");
  CommandParser parser;
  EXPECT_EQ(parser.Parse(Q(c.command)), c.expected.ok);

  ASSERT_EQ(parser.ArgumentCount(), static_cast<int>(c.expected.arguments.size()));
  for (std::size_t i = 0; i < c.expected.arguments.size(); ++i) {
    EXPECT_EQ(parser.Argument(Variant(static_cast<std::int32_t>(i + 1))), Q(c.expected.arguments[i]))
        << i + 1;
  }
  ASSERT_EQ(parser.ParameterCount(), static_cast<int>(c.expected.parameters.size()));
  for (std::size_t i = 0; i < c.expected.parameters.size(); ++i) {
    const auto& [name, value] = c.expected.parameters[i];
    EXPECT_EQ(parser.Parameter(Variant(static_cast<std::int32_t>(i + 1))), Q(value)) << i + 1;
    EXPECT_EQ(parser.Parameter(Variant(Q(name))), Q(value)) << name;
    EXPECT_EQ(parser.Parameter(Variant(Q(name).toLower())), Q(value)) << name;
    EXPECT_TRUE(parser.ParameterExists(Variant(Q(name)))) << name;
  }
}

const Expected kFail{false, {}, {}};

}  // namespace

// Every cell of the state table: a prefix that brings the machine into the
// state, then one character of each class, then (where the cell continues) a
// few characters whose result shows where the machine went.
TEST(CommandParser, StateTable) {
  const Case cases[] = {
      // 0 between items (after "a ")
      {"a /s", {true, {"a"}, {{"S", ""}}}},
      {"a \"q\"", {true, {"a", "q"}, {}}},
      {"a =", {false, {"a"}, {}}},
      {"a  b", {true, {"a", "b"}, {}}},
      {"a x", {true, {"a", "x"}, {}}},
      // 1 in an argument
      {"ab/s", {true, {"ab"}, {{"S", ""}}}},
      {"ab\"", kFail},
      {"ab=c", kFail},
      {"ab c", {true, {"ab", "c"}, {}}},
      {"abx", {true, {"abx"}, {}}},
      // 2 in a name; "=" and blank depend on whether the name is empty
      {"/n/m", kFail},
      {"/n\"", kFail},
      {"/n=v", {true, {}, {{"N", "v"}}}},
      {"/=v", kFail},
      {"/n a", {true, {"a"}, {{"N", ""}}}},
      {"/ a", kFail},
      {"/nx", {true, {}, {{"NX", ""}}}},
      // 3 after the equals sign
      {"/n=/m", {true, {}, {{"N", ""}, {"M", ""}}}},
      {"/n=\"v w\"", {true, {}, {{"N", "v w"}}}},
      {"/n==", kFail},
      {"/n= a", {true, {"a"}, {{"N", ""}}}},
      {"/n=x", {true, {}, {{"N", "x"}}}},
      // 4 in a value
      {"/n=v/m", {true, {}, {{"N", "v"}, {"M", ""}}}},
      {"/n=v\"", kFail},
      {"/n=v=w", kFail},
      {"/n=v a", {true, {"a"}, {{"N", "v"}}}},
      {"/n=vx", {true, {}, {{"N", "vx"}}}},
      // 5 in quotes; the closing quote stores a parameter when a name is pending
      {"\"q/x\"", {true, {"qx"}, {}}},
      {"\"q\" a", {true, {"q", "a"}, {}}},
      {"/n=\"q\" a", {true, {"a"}, {{"N", "q"}}}},
      {"\"q=\"", {true, {"q="}, {}}},
      {"\"q r\"", {true, {"q r"}, {}}},
      {"\"qx\"", {true, {"qx"}, {}}},
      // 6 after a slash in quotes: every character is literal
      {"\"q//\"", {true, {"q/"}, {}}},
      {"\"q/\"\"", {true, {"q\""}, {}}},
      {"\"q/=\"", {true, {"q="}, {}}},
      {"\"q/ \"", {true, {"q "}, {}}},
      {"\"q/x\"", {true, {"qx"}, {}}},
  };
  for (const Case& c : cases) ExpectParsed(c);
}

// What each state stores when the string ends in it.
TEST(CommandParser, EndOfString) {
  const Case cases[] = {
      {"", {true, {}, {}}},
      {"   ", {true, {}, {}}},
      {"a ", {true, {"a"}, {}}},             // 0
      {"a", {true, {"a"}, {}}},              // 1
      {"/s", {true, {}, {{"S", ""}}}},       // 2
      {"/n=", {true, {}, {{"N", ""}}}},      // 3
      {"/n=v", {true, {}, {{"N", "v"}}}},    // 4
      {"a \"q r", {false, {"a"}, {}}},       // 5: unclosed quote
      {"a /n=\"q", {false, {"a"}, {}}},      // 5 with a pending name
      {"a \"q/", {false, {"a"}, {}}},        // 6
      {"\"\"", {true, {""}, {}}},            // an empty quoted argument is an argument
      {"/n=\"\"", {true, {}, {{"N", ""}}}},  // and an empty quoted value a value
  };
  for (const Case& c : cases) ExpectParsed(c);
}

// A dangling slash has no name: it fails like "/" before a blank, and what
// came before it stays readable.
TEST(CommandParser, TrailingSlashFails) {
  const Case cases[] = {
      {"/", kFail},
      {"a /", {false, {"a"}, {}}},
      {"a/", {false, {"a"}, {}}},
      {"/n=v /", {false, {}, {{"N", "v"}}}},
      {"/n=v/", {false, {}, {{"N", "v"}}}},
      {"/n=/", {false, {}, {{"N", ""}}}},
  };
  for (const Case& c : cases) ExpectParsed(c);
}

// A name occurs once, whatever its case and whichever store adds it the
// second time; the first one stays.
TEST(CommandParser, NameGivenTwiceFails) {
  const Case cases[] = {
      {"/a /A", {false, {}, {{"A", ""}}}},
      {"/a=1 /A=2", {false, {}, {{"A", "1"}}}},
      {"/a=1 /a", {false, {}, {{"A", "1"}}}},
      {"/a /a=\"x\"", {false, {}, {{"A", ""}}}},
      {"/a=1/a=", {false, {}, {{"A", "1"}}}},
      {"/a=1 /a= b", {false, {}, {{"A", "1"}}}},
      {"/a=1 /b=2 /A=3 c", {false, {}, {{"A", "1"}, {"B", "2"}}}},
  };
  for (const Case& c : cases) ExpectParsed(c);
}

TEST(CommandParser, TypicalCommands) {
  const Case cases[] = {
      {"RECTANGLE /POINTS=5 /FAST", {true, {"RECTANGLE"}, {{"POINTS", "5"}, {"FAST", ""}}}},
      {"/A=/B", {true, {}, {{"A", ""}, {"B", ""}}}},
      {"CIRCLE \"two  words\" /Name=\"say /\"hi/\" //\" x",
       {true, {"CIRCLE", "two  words", "x"}, {{"NAME", "say \"hi\" /"}}}},
      {"/poInts=MiXed", {true, {}, {{"POINTS", "MiXed"}}}},
      {"a\tb", {true, {"a\tb"}, {}}},  // only the space separates
      {"\"ab\"cd", {true, {"ab", "cd"}, {}}},
  };
  for (const Case& c : cases) ExpectParsed(c);
}

TEST(CommandParser, SwitchExistsButDoesNotTestTrue) {
  CommandParser parser;
  ASSERT_TRUE(parser.Parse(Q("RECTANGLE /POINTS=5 /FAST")));
  EXPECT_TRUE(parser.ParameterExists(Variant(Q("fast"))));
  EXPECT_FALSE(parser.ParameterTest(Variant(Q("FAST"))));
  EXPECT_FALSE(parser.ParameterExists(Variant(Q("SLOW"))));
  EXPECT_EQ(parser.Argument(Variant(std::int32_t{2})), QString());
}

TEST(CommandParser, ParameterTestAcceptsTheTruthWordsInAnyCase) {
  struct TestCase {
    const char* value;
    bool expected;
  };
  for (const TestCase& c :
       {TestCase{"1", true}, TestCase{"t", true}, TestCase{"True", true}, TestCase{"y", true},
        TestCase{"YES", true}, TestCase{"yes", true}, TestCase{"0", false}, TestCase{"-1", false},
        TestCase{"no", false}, TestCase{"TRUEX", false}, TestCase{"\" yes\"", false}, TestCase{"", false}}) {
    CommandParser parser;
    ASSERT_TRUE(parser.Parse(Q("/v=") + Q(c.value))) << c.value;
    EXPECT_EQ(parser.ParameterTest(Variant(Q("V"))), c.expected) << c.value;
    EXPECT_EQ(parser.ParameterTest(Variant(std::int32_t{1})), c.expected) << c.value;
  }
  CommandParser parser;
  EXPECT_FALSE(parser.ParameterTest(Variant(Q("V"))));  // absent
}

// Lookups take any variant and never raise: numbers are positions (made whole
// half to even), texts are names, everything else finds nothing.
TEST(CommandParser, LookupsNeverFail) {
  CommandParser parser;
  ASSERT_TRUE(parser.Parse(Q("first second /A=1 /B=2 /3=three")));

  struct Lookup {
    Variant index;
    const char* argument;
    const char* parameter;
  };
  const Lookup lookups[] = {
      {Variant(std::int16_t{1}), "first", "1"},
      {Variant(std::int32_t{2}), "second", "2"},
      {Variant(1.5), "second", "2"},
      {Variant(2.5), "second", "2"},
      {Variant(1.4f), "first", "1"},
      {Variant(std::int32_t{3}), "", "three"},
      {Variant(std::int32_t{0}), "", ""},
      {Variant(std::int32_t{-1}), "", ""},
      {Variant(std::int32_t{4}), "", ""},
      {Variant(true), "", ""},  // True is -1
      {Variant(1e12), "", ""},  // beyond a Long
      {Variant(std::numeric_limits<double>::quiet_NaN()), "", ""},
      {Variant(Q("b")), "", "2"},
      {Variant(Q("3")), "", "three"},  // a text is a name, even when it looks like a number
      {Variant(Q("1")), "", ""},
      {Variant(Q("")), "", ""},
      {Variant(), "", ""},
      {Variant::Null(), "", ""},
      {Variant::Missing(), "", ""},
      {Variant(std::make_shared<CommandParser>()), "", ""},
      {Variant(MakeArray({1})), "", ""},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(qPrintable(l.index.TypeName()));
    EXPECT_EQ(parser.Argument(l.index), Q(l.argument));
    EXPECT_EQ(parser.Parameter(l.index), Q(l.parameter));
    EXPECT_EQ(parser.ParameterExists(l.index), *l.parameter != '\0');
  }
}

TEST(CommandParser, EachParseStartsAfresh) {
  CommandParser parser;
  EXPECT_EQ(parser.ArgumentCount(), 0);  // never parsed: as after an empty string
  EXPECT_EQ(parser.Parameter(Variant(std::int32_t{1})), QString());

  ASSERT_TRUE(parser.Parse(Q("a b /c /d=1")));
  ASSERT_TRUE(parser.Parse(Q("/C=2")));
  EXPECT_EQ(parser.ArgumentCount(), 0);
  EXPECT_EQ(parser.ParameterCount(), 1);
  EXPECT_EQ(parser.Parameter(Variant(Q("c"))), Q("2"));
  EXPECT_FALSE(parser.ParameterExists(Variant(Q("D"))));

  EXPECT_FALSE(parser.Parse(Q("x \"open")));
  EXPECT_EQ(parser.ParameterCount(), 0);
  EXPECT_EQ(parser.Argument(Variant(std::int32_t{1})), Q("x"));
}

// The parser is an automation object: callable by name in any case, the
// command passed by reference and left as it was.
TEST(CommandParser, CallableByName) {
  const auto parser = std::make_shared<CommandParser>();
  Variant command(Q("RECTANGLE /points=5 /fast"));
  const Variant before = command;

  EXPECT_EQ(Call(parser, Q("parse"), {ByRef(command)}), Variant(true));
  EXPECT_EQ(command, before);
  EXPECT_EQ(Call(parser, Q("ArgumentCount")), Variant(std::int32_t{1}));
  EXPECT_EQ(Call(parser, Q("ARGUMENT"), {std::int16_t{1}}), Variant(Q("RECTANGLE")));
  EXPECT_EQ(Call(parser, Q("ParameterCount")), Variant(std::int32_t{2}));
  EXPECT_EQ(Call(parser, Q("Parameter"), {Q("Points")}), Variant(Q("5")));
  EXPECT_EQ(Call(parser, Q("Parameter"), {2}), Variant(Q("")));
  EXPECT_EQ(Call(parser, Q("ParameterExists"), {Q("FAST")}), Variant(true));
  EXPECT_EQ(Call(parser, Q("ParameterTest"), {Q("FAST")}), Variant(false));
  EXPECT_EQ(Call(parser, Q("Argument")), Variant(Q("")));  // index not given
  EXPECT_EQ(Call(parser, Q("Parse"), {Q("\"open")}), Variant(false));

  const QStringList members = {Q("Parse"),          Q("Argument"),        Q("ArgumentCount"), Q("Parameter"),
                               Q("ParameterCount"), Q("ParameterExists"), Q("ParameterTest")};
  EXPECT_EQ(CommandParser::Members().Names(), members);
  for (int id = 0; id < members.size(); ++id) {
    EXPECT_EQ(parser->DispId(members[id].toLower(), CallKind::Method), id);
  }
}
