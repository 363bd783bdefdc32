#pragma once

#include "automation/dispatch.h"
#include "automation/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

// Splits the command string a host starts the agent with into positional
// arguments and named parameters:
//
//   RECTANGLE "two words" /FAST /POINTS=5 /NAME="a /"quoted/" text"
//
// - An argument is a run of characters other than blank, "/", "=" and '"', or
//   a text in double quotes.
// - A parameter is "/" and a name: alone it is a switch (value ""), followed by
//   "=" and a value (a run, a quoted text, or nothing) it is a named value.
//   Names are stored in upper case and looked up in any case; a name may occur
//   only once.
// - Items are separated by blanks (the space character; a tab is an ordinary
//   character). A "/" also ends an unquoted argument or value and starts the
//   next parameter at once.
// - Inside quotes everything is literal except '"', which ends the text, and
//   "/", which takes the next character literally ('/"' is a quote, "//" a
//   slash).
//
// Parse is a state machine (the states are listed in command_parser.cpp). It
// returns false at the first syntax error, at a name given twice, or at an
// unclosed quote; what was stored before the error stays readable, so a caller
// that ignores the result still gets the leading items.
//
// A string that ends in "/" with no name after it fails, like "/" followed by a
// blank or by "=": a parameter always has a name, and accepting the dangling
// slash would hide a truncated command string.
//
// Lookups take a Variant index and never fail: a number is a 1-based position
// (rounded half to even, as automation makes a number whole), a String is a
// name. Arguments have no names, so a String finds no argument. Anything that
// finds nothing, including an index of another kind, gives "" (or false).
//
// The class is also an automation object with the members Parse, Argument,
// ArgumentCount, Parameter, ParameterCount, ParameterExists and ParameterTest
// (all methods, in that order).
namespace corvimo::agent {

class CommandParser : public automation::DispatchObject<CommandParser> {
 public:
  static const automation::MemberTable<CommandParser>& Members();

  // Empties both lists and parses sCmd; true when the whole string was
  // accepted. sCmd is taken by reference, as callers pass it, and not changed.
  bool Parse(const QString& sCmd);

  // The argument at a 1-based position; "" when there is none.
  QString Argument(const automation::Variant& index) const;
  std::int32_t ArgumentCount() const;

  // A parameter's value by name (any case) or by 1-based position; "" when
  // there is no such parameter. A switch's value is "".
  QString Parameter(const automation::Variant& index) const;
  std::int32_t ParameterCount() const;

  // True when a parameter of that name (or at that position) was given, a
  // switch or a named value.
  bool ParameterExists(const automation::Variant& index) const;

  // True when the parameter's value, in upper case, is "1", "T", "TRUE", "Y"
  // or "YES"; false otherwise, also for an absent parameter and a switch.
  bool ParameterTest(const automation::Variant& index) const;

 private:
  struct NamedValue {
    QString name;  // upper case
    QString value;
  };

  // Index of the parameter an index names, -1 when none.
  int FindParameter(const automation::Variant& index) const;
  // Adds a parameter; false when the name is already there.
  bool StoreParameter(const QString& name, const QString& value);

  QStringList arguments_;
  std::vector<NamedValue> parameters_;
};

}  // namespace corvimo::agent
