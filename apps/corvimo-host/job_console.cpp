/*
 * Turns a job's progress into console lines, and turns SIGINT and SIGTERM into a cancel.
 * PrintJobOnConsole hooks lambdas to the context's signals, so it must run before the job starts.
 * PrintAgentStart prints the start line before the job begins. PrintJobEnd runs after the wait and
 * gives the exit code. CancelOnStopSignals joins the stop signals, the job and the shared
 * `stopped` text, which also feeds PrintJobEnd.
 */
#include "job_console.h"

#include <QObject>

#include "automation/variant.h"
#include "host/agent_job.h"
#include "host/command_executor.h"

namespace corvimo::host_app {

void PrintJobOnConsole(host::Context& context, QTextStream& out) {
  host::Context* source = &context;
  // The context is also the receiver, so each connection ends with it; `out` is held by reference
  // and must outlive the context.
  QObject::connect(source, &host::Context::commandCompleted, source, [source, &out](qint32 id, int status) {
    // An id the context does not know still prints, with empty text.
    const host::PostedCommand* command = source->Command(id);
    out << "Command " << id << " \"" << (command != nullptr ? command->text : QString()) << "\": status "
        << status;
    // A refused command says what went wrong in the host's words, so the
    // agent's "status 5" has a meaning on the console.
    if (status != 0) {
      const QString reason = command != nullptr ? command->reason : QString();
      out << " (" << host::StatusWord(status)
          << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) << ")";
    }
    out << Qt::endl;
  });
  QObject::connect(source, &host::Context::commandAborted, source, [source, &out](qint32 id) {
    const host::PostedCommand* command = source->Command(id);
    out << "Command " << id << " \"" << (command != nullptr ? command->text : QString()) << "\": aborted"
        << Qt::endl;
  });
  QObject::connect(source, &host::Context::instructionsAccepted, source, [source, &out] {
    // Only the latest accepted array is printed; before any is accepted there is nothing to print.
    if (source->Instructions().empty()) return;
    const automation::SafeArray& instructions = source->Instructions().back();
    out << "Instruction array (" << instructions.LBound() << " to " << instructions.UBound()
        << "):" << Qt::endl;
    // Both bounds are inclusive: LBound 1 and UBound 3 print three lines.
    for (std::int32_t i = instructions.LBound(); i <= instructions.UBound(); ++i) {
      out << "  " << i << ": " << instructions.At(i).ToString() << Qt::endl;
    }
  });
  QObject::connect(source, &host::Context::agentCompleted, source, [source, &out](bool cancelledOrFailed) {
    // Events are printed only at completion, all together, before the AgentComplete line.
    for (const host::MonitorEvent& event : source->MonitorEvents()) {
      QStringList parts;
      for (std::int32_t i = event.data.LBound(); i <= event.data.UBound(); ++i)
        parts << event.data.At(i).ToString();
      out << "Agent event " << event.kind << ": " << parts.join(QStringLiteral(", ")) << Qt::endl;
    }
    out << "AgentComplete(" << (cancelledOrFailed ? "True" : "False") << ")" << Qt::endl;
  });
}

void PrintAgentStart(const QString& command, QTextStream& out) {
  out << "Agent " << host::kAgentProgId << ": Initialize(context, \"" << command << "\")" << Qt::endl;
}

int PrintJobEnd(const host::SimulatedHost& host, bool finished, QTextStream& out, QTextStream& err,
                const QString& stopped) {
  // A host-ended job reports its reason even if the agent said it finished; both paths exit 1.
  if (!stopped.isEmpty()) {
    err << "corvimo-host: " << stopped << Qt::endl;
    return 1;
  }
  if (!finished) {
    err << "corvimo-host: the job was cancelled or failed" << Qt::endl;
    return 1;
  }
  out << "Job finished: " << host.Context()->PostedCount() << " commands posted" << Qt::endl;
  return 0;
}

CancelOnStopSignals::CancelOnStopSignals(StopSignals* signals, host::AgentJob& job, QString& stopped,
                                         std::function<void()> closeWindows)
    : signals_(signals) {
  if (signals_ == nullptr) return;
  grace_.setSingleShot(true);
  grace_.setInterval(kCancelGraceMs);
  // If the agent has not ended the job kCancelGraceMs (5000 ms) after Cancel, it is terminated.
  QObject::connect(&grace_, &QTimer::timeout, [&job] { job.Terminate(); });
  signals_->OnStop([this, &job, &stopped, closeWindows = std::move(closeWindows)](const QString& name) {
    // The first stop wins; a second signal neither rewrites the reason nor restarts the grace
    // timer.
    if (!stopped.isEmpty()) return;
    stopped = QStringLiteral("the job was cancelled: %1 asked the host to stop").arg(name);
    if (closeWindows) closeWindows();
    job.Cancel();
    grace_.start();
  });
}

CancelOnStopSignals::~CancelOnStopSignals() {
  // Unregisters the handler, because it holds `this` and `job`, which die with this object.
  if (signals_ != nullptr) signals_->OnStop(nullptr);
}

}  // namespace corvimo::host_app
