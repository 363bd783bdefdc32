/*
 * Wraps the host's command executor. Each command goes to the rule first; a returned status is
 * stored in the core data as a 16-bit value and returned without running the command, while
 * nullopt hands the command to the inner executor.
 */
#include "support/scripted_machine.h"

namespace corvimo::test {

ScriptedMachine::ScriptedMachine(host::SimulatedHost& host, Rule rule)
    : inner_(host.Cmm()), store_(host.Store()), rule_(std::move(rule)) {}

int ScriptedMachine::Execute(const QString& command) {
  if (const std::optional<int> status = rule_(command)) {
    store_->SetStatus(static_cast<std::int16_t>(*status));
    return *status;
  }
  return inner_.Execute(command);
}

ScriptedMachine::Rule FailNth(const QString& prefix, int occurrence, int status) {
  // The counter is shared, so copies of the rule count together. With occurrence 3, the third
  // matching command brings it to 0 and fails; later matches go negative and run.
  auto left = std::make_shared<int>(occurrence);
  return [prefix, left, status](const QString& command) -> std::optional<int> {
    if (command.startsWith(prefix) && --*left == 0) return status;
    return std::nullopt;
  };
}

ScriptedMachine::Rule Refuse(const QStringList& commands) {
  return [commands](const QString& command) -> std::optional<int> {
    if (commands.contains(command)) return 2;
    return std::nullopt;
  };
}

}  // namespace corvimo::test
