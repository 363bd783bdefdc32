// links: corvimo_agent
//
// Feeds arbitrary command strings to CommandParser::Parse and checks what a
// caller relies on: nothing crashes, every stored item can be read back by
// position, lookups outside the lists give "" or false, Parse through the
// automation interface answers the same and leaves the caller's text alone,
// and parsing is repeatable.
#include "agent/command_parser.h"
#include "automation/dispatch.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

using corvimo::agent::CommandParser;
using corvimo::automation::Variant;

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Indexes that name nothing in any parser, whatever it parsed.
void CheckOutOfRangeLookups(const CommandParser& parser) {
  const std::int32_t arguments = parser.ArgumentCount();
  const std::int32_t parameters = parser.ParameterCount();
  const Variant nothing[] = {Variant(),
                             Variant::Null(),
                             Variant::Missing(),
                             Variant(std::int32_t{0}),
                             Variant(std::int32_t{-1}),
                             Variant(std::numeric_limits<double>::quiet_NaN()),
                             Variant(1e300),
                             Variant(-1e300),
                             Variant(std::shared_ptr<CommandParser>())};
  for (const Variant& index : nothing) {
    Check(parser.Argument(index).isEmpty(), "argument outside the list");
    Check(parser.Parameter(index).isEmpty(), "parameter outside the list");
    Check(!parser.ParameterExists(index), "exists outside the list");
    Check(!parser.ParameterTest(index), "test outside the list");
  }
  Check(parser.Argument(Variant(arguments + 1)).isEmpty(), "argument after the last");
  Check(parser.Parameter(Variant(parameters + 1)).isEmpty(), "parameter after the last");
  Check(!parser.ParameterExists(Variant(parameters + 1)), "exists after the last");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString command =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  auto parser = std::make_shared<CommandParser>();
  const bool accepted = parser->Parse(command);

  const std::int32_t arguments = parser->ArgumentCount();
  const std::int32_t parameters = parser->ParameterCount();
  Check(arguments >= 0 && parameters >= 0, "negative count");
  Check(arguments + parameters <= command.size() + 1, "more items than characters");

  if (accepted) {
    for (std::int32_t i = 1; i <= arguments; ++i) {
      const QString byLong = parser->Argument(Variant(i));
      Check(byLong == parser->Argument(Variant(static_cast<double>(i))),
            "argument by Long and Double differ");
      Check(byLong.size() <= command.size(), "argument longer than the command");
    }
    for (std::int32_t i = 1; i <= parameters; ++i) {
      const Variant position(i);
      const QString value = parser->Parameter(position);
      Check(value.size() <= command.size(), "value longer than the command");
      Check(parser->ParameterExists(position), "stored parameter not found");
    }
  }
  CheckOutOfRangeLookups(*parser);

  // The same through the automation interface: same answer, the caller's
  // text unchanged, the same lists.
  Variant text(command);
  const Variant viaDispatch =
      corvimo::automation::Call(parser, QStringLiteral("parse"), {corvimo::automation::ByRef(text)});
  Check(viaDispatch == Variant(accepted), "Parse through Dispatch answers differently");
  Check(text == Variant(command), "Parse changed the caller's text");
  Check(parser->ArgumentCount() == arguments && parser->ParameterCount() == parameters,
        "a second Parse stored a different number of items");
  return 0;
}
