#pragma once

#include "host/cmm_executor.h"
#include "host/core_data_store.h"
#include "host/simulated_host.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The simulated host's machine with a rule that sees each command before the
// machine does. A status from the rule fails the command with it (left in
// the core data's S0, as the machine leaves a failure); none lets the machine
// run the command.
//
//   host.Context()->SetExecutor(std::make_shared<test::ScriptedMachine>(host, test::FailNth("PT", 3, 4)));
namespace corvimo::test {

class ScriptedMachine : public host::CommandExecutor {
 public:
  using Rule = std::function<std::optional<int>(const QString& command)>;
  ScriptedMachine(host::SimulatedHost& host, Rule rule);
  int Execute(const QString& command) override;

 private:
  host::CmmExecutor inner_;
  std::shared_ptr<host::CoreDataStore> store_;
  Rule rule_;
};

// Fails the n-th command (1 the first) that starts with `prefix` with `status`.
ScriptedMachine::Rule FailNth(const QString& prefix, int occurrence, int status);
// Refuses the commands of these texts with status 2, as a host that cannot
// evaluate them; runs every other command.
ScriptedMachine::Rule Refuse(const QStringList& commands);

}  // namespace corvimo::test
