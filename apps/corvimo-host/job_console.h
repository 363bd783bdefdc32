#pragma once

#include <QTextStream>
#include <QTimer>
#include <functional>

#include "host/agent_job.h"
#include "host/context.h"
#include "host/simulated_host.h"
#include "stop_signals.h"

// The host's view of a job on the console: every command the agent posted
// with the machine's status, the instruction array the agent hands over, the
// agent's error events and its AgentComplete.
namespace corvimo::host_app {

// Prints from the context's signals for as long as the context lives.
void PrintJobOnConsole(host::Context& context, QTextStream& out);

// The host's Initialize call, before the job starts.
void PrintAgentStart(const QString& command, QTextStream& out);
// The end of the job: how many commands were posted in all when it
// finished, or that it was cancelled or failed; `stopped`, when given, is the
// closing line of a job the host ended ("the job failed: ...", "the job was
// cancelled: ..."), the program's last word. Answers the program's exit
// code: 0 finished, 1 cancelled or failed.
int PrintJobEnd(const host::SimulatedHost& host, bool finished, QTextStream& out, QTextStream& err,
                const QString& stopped = {});

// While it lives, SIGINT and SIGTERM cancel the job as the operator's Cancel
// does: `stopped` gets the closing line, `closeWindows` closes what would keep
// the agent from seeing the cancel (its modal windows), and the agent's
// Cancel ends the job with AgentComplete(True). An agent that has not ended
// it kCancelGraceMs later is terminated.
class CancelOnStopSignals {
 public:
  CancelOnStopSignals(StopSignals* signals, host::AgentJob& job, QString& stopped,
                      std::function<void()> closeWindows = {});
  ~CancelOnStopSignals();
  CancelOnStopSignals(const CancelOnStopSignals&) = delete;
  CancelOnStopSignals& operator=(const CancelOnStopSignals&) = delete;

  static constexpr int kCancelGraceMs = 5000;

 private:
  StopSignals* signals_;
  QTimer grace_;
};

}  // namespace corvimo::host_app
