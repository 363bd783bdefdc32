/*
 * Parses the agent's command string into arguments and upper-case named parameters, and answers
 * lookups by position or name, also through automation. Parse clears both lists, then feeds each
 * character to a seven-state machine. Its three store helpers append to arguments_ or go through
 * StoreParameter, which refuses a repeated name, and a final switch settles the state at the end
 * of the string. Lookups turn a Variant into a 1-based position with PositionFrom, or, in
 * FindParameter, a String into an upper-case name; Parameter, ParameterExists and ParameterTest
 * all build on FindParameter.
 */
#include "agent/command_parser.h"

#include "automation/error.h"

namespace corvimo::agent {

using automation::ArgAt;
using automation::Args;
using automation::Variant;

namespace {

// The states of Parse. Each character moves the machine by its class: slash,
// double quote, equals sign, blank or any other character.
enum class State {
  BetweenItems,    // 0
  InArgument,      // 1
  InName,          // 2
  AfterEquals,     // 3
  InValue,         // 4
  InQuotes,        // 5
  AfterQuoteSlash  // 6: the next character is literal
};

constexpr QChar kSlash = QLatin1Char('/');
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kEquals = QLatin1Char('=');
constexpr QChar kBlank = QLatin1Char(' ');

// A 1-based position from a numeric index, 0 when the index is not a number
// or cannot be made a whole 32-bit number.
long PositionFrom(const Variant& index) {
  if (!index.IsNumber()) return 0;
  // ToLong throws AutomationError when the number cannot become a 32-bit whole number; that
  // becomes 0, which every caller treats as out of range.
  try {
    return index.ToLong();
  } catch (const automation::AutomationError&) {
    return 0;
  }
}

bool IsTruthWord(const QString& value) {
  const QString upper = value.toUpper();
  // Compared after upper-casing, so "yes" and "Yes" count; a switch's empty value matches none.
  for (const char* word : {"1", "T", "TRUE", "Y", "YES"}) {
    if (upper == QLatin1String(word)) return true;
  }
  return false;
}

}  // namespace

const automation::MemberTable<CommandParser>& CommandParser::Members() {
  // Built once on the first call; the lambdas unwrap the automation arguments and wrap each result
  // in a Variant.
  static const automation::MemberTable<CommandParser> table = [] {
    automation::MemberTable<CommandParser> t;
    // sCmd is by reference for the caller's sake; Parse never changes it, so
    // the caller's variable comes back as it went in.
    t.Method("Parse", [](CommandParser& p, Args& a) { return Variant(p.Parse(ArgAt(a, 0).ToString())); })
        .Method("Argument", [](CommandParser& p, Args& a) { return Variant(p.Argument(ArgAt(a, 0))); })
        .Method("ArgumentCount", [](CommandParser& p, Args&) { return Variant(p.ArgumentCount()); })
        .Method("Parameter", [](CommandParser& p, Args& a) { return Variant(p.Parameter(ArgAt(a, 0))); })
        .Method("ParameterCount", [](CommandParser& p, Args&) { return Variant(p.ParameterCount()); })
        .Method("ParameterExists",
                [](CommandParser& p, Args& a) { return Variant(p.ParameterExists(ArgAt(a, 0))); })
        .Method("ParameterTest",
                [](CommandParser& p, Args& a) { return Variant(p.ParameterTest(ArgAt(a, 0))); });
    return t;
  }();
  return table;
}

bool CommandParser::StoreParameter(const QString& name, const QString& value) {
  // A linear scan; names arrive already upper-cased, so "/a /A" is a duplicate and the second
  // store fails.
  for (const NamedValue& p : parameters_) {
    if (p.name == name) return false;
  }
  parameters_.push_back({name, value});
  return true;
}

bool CommandParser::Parse(const QString& sCmd) {
  arguments_.clear();
  parameters_.clear();

  State state = State::BetweenItems;
  QString buffer;
  QString pendingName;

  // The stores of the table; each empties the buffer and the pending name.
  const auto storeArgument = [&] {
    arguments_.append(buffer);
    buffer.clear();
    pendingName.clear();
  };
  const auto storeParameter = [&] {
    const bool stored = StoreParameter(pendingName, buffer);
    buffer.clear();
    pendingName.clear();
    return stored;
  };
  const auto storeSwitch = [&] {
    const bool stored = StoreParameter(buffer.toUpper(), QString());
    buffer.clear();
    pendingName.clear();
    return stored;
  };

  for (const QChar c : sCmd) {
    switch (state) {
      case State::BetweenItems:
        if (c == kSlash) {
          state = State::InName;
        } else if (c == kQuote) {
          state = State::InQuotes;
        } else if (c == kEquals) {
          return false;
        } else if (c != kBlank) {
          buffer = c;
          state = State::InArgument;
        }
        break;

      case State::InArgument:
        if (c == kSlash) {
          storeArgument();
          state = State::InName;
        } else if (c == kQuote || c == kEquals) {
          return false;
        } else if (c == kBlank) {
          storeArgument();
          state = State::BetweenItems;
        } else {
          buffer += c;
        }
        break;

      case State::InName:
        if (c == kSlash || c == kQuote) {
          return false;
        } else if (c == kEquals) {
          // A "/=" with no name fails; the name waits upper-cased in pendingName while the value
          // is read.
          if (buffer.isEmpty()) return false;
          pendingName = buffer.toUpper();
          buffer.clear();
          state = State::AfterEquals;
        } else if (c == kBlank) {
          if (buffer.isEmpty() || !storeSwitch()) return false;
          state = State::BetweenItems;
        } else {
          buffer += c;
        }
        break;

      case State::AfterEquals:
        if (c == kSlash) {
          // An "=" followed directly by "/" or a blank stores an empty value, so "/N= /M" gives N
          // the value "" and then reads M.
          if (!storeParameter()) return false;
          state = State::InName;
        } else if (c == kQuote) {
          state = State::InQuotes;
        } else if (c == kEquals) {
          return false;
        } else if (c == kBlank) {
          if (!storeParameter()) return false;
          state = State::BetweenItems;
        } else {
          buffer = c;
          state = State::InValue;
        }
        break;

      case State::InValue:
        if (c == kSlash) {
          if (!storeParameter()) return false;
          state = State::InName;
        } else if (c == kQuote || c == kEquals) {
          return false;
        } else if (c == kBlank) {
          if (!storeParameter()) return false;
          state = State::BetweenItems;
        } else {
          buffer += c;
        }
        break;

      case State::InQuotes:
        if (c == kSlash) {
          state = State::AfterQuoteSlash;
        } else if (c == kQuote) {
          // Only the "=" step sets pendingName, so a quote opened there ends as a parameter value
          // and one opened between items as an argument; a pair of quotes between items stores an
          // empty argument.
          if (!pendingName.isEmpty()) {
            if (!storeParameter()) return false;
          } else {
            storeArgument();
          }
          state = State::BetweenItems;
        } else {
          buffer += c;
        }
        break;

      case State::AfterQuoteSlash:
        // Any character after a slash in quotes is kept, a quote or another slash included; the
        // slash itself is dropped.
        buffer += c;
        state = State::InQuotes;
        break;
    }
  }

  switch (state) {
    case State::BetweenItems:
      return true;
    case State::InArgument:
      storeArgument();
      return true;
    // A dangling "/" at the end has no name: fail, as "/" before a blank does.
    case State::InName:
      // A string ending inside a name stores it as a switch; "/A=1 /a" stores A with "1" and then
      // fails here, because the switch's upper-case name A is already present.
      return !buffer.isEmpty() && storeSwitch();
    // A string ending right after "=" stores an empty value; one ending inside an unquoted value
    // stores what was read.
    case State::AfterEquals:
    case State::InValue:
      return storeParameter();
    case State::InQuotes:
    case State::AfterQuoteSlash:
      return false;  // unclosed quote
  }
  return false;
}

QString CommandParser::Argument(const Variant& index) const {
  const long position = PositionFrom(index);
  // A String index gives position 0 here, so arguments can be looked up only by number.
  if (position < 1 || position > arguments_.size()) return {};
  return arguments_.at(position - 1);
}

std::int32_t CommandParser::ArgumentCount() const { return static_cast<std::int32_t>(arguments_.size()); }

int CommandParser::FindParameter(const Variant& index) const {
  // A String is always a name, even one holding digits: "1" looks for a parameter named 1, not the
  // first one.
  if (index.IsString()) {
    const QString name = index.ToString().toUpper();
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
      if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }
  const long position = PositionFrom(index);
  if (position < 1 || position > static_cast<long>(parameters_.size())) return -1;
  return static_cast<int>(position - 1);
}

QString CommandParser::Parameter(const Variant& index) const {
  const int i = FindParameter(index);
  // A missing parameter and a switch both give an empty string, so ParameterExists is the way to
  // tell them apart.
  return i < 0 ? QString() : parameters_[static_cast<std::size_t>(i)].value;
}

std::int32_t CommandParser::ParameterCount() const { return static_cast<std::int32_t>(parameters_.size()); }

bool CommandParser::ParameterExists(const Variant& index) const { return FindParameter(index) >= 0; }

bool CommandParser::ParameterTest(const Variant& index) const { return IsTruthWord(Parameter(index)); }

}  // namespace corvimo::agent
