#pragma once

#include <QString>

// The machine side of the host context: the context queues the commands it is
// posted and hands each one, in turn, to an executor. The virtual CMM is the
// executor of the simulated host; tests may give a scripted one.
namespace corvimo::host {

// The status of a command whose machine failed while running it (the
// executor threw): the context completes the command with it and leaves it in
// the core data's S0, where the agent looks.
inline constexpr int kMachineFaultStatus = 7;

// The word for a status S0 of the host's command language (COMMANDS.md), as
// the host shows it beside a command that failed: "collision" for 5, "no
// material" for 4, ...; "status n" for one the language does not know.
QString StatusWord(int status);

class CommandExecutor {
 public:
  virtual ~CommandExecutor() = default;

  // Runs one command to its end and returns its status, 0 when it succeeded.
  // The executor also leaves that status where the agent reads it (the core
  // data's S0). It should not throw: the context treats an exception as a
  // machine fault, logs it, sets kMachineFaultStatus and still completes the
  // command, so that no agent waits for ever.
  virtual int Execute(const QString& command) = 0;

  // Why the last command failed, in the machine's words; empty when it has
  // nothing to say.
  virtual QString LastMessage() const { return {}; }
};

}  // namespace corvimo::host
