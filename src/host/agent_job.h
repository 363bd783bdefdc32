#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "automation/dispatch.h"
#include "host/context.h"

// What a host does with an agent for one measuring job: it creates the agent
// by its ProgID, hands it to the context (so the context can tell it when a
// command completes), initializes it with the context and the command string
// and lets it run. While the job runs the host may bring the agent forward,
// enable or disable it, cancel the job or terminate the agent. When the agent
// calls AgentComplete the host ends the job: once that call has returned, it
// terminates the agent and drops it.
//
//   host::AgentJob job(host.Context());
//   if (!job.Start(QStringLiteral("CIRCLE"), &error)) ...;
//   job.WaitForEnd(60000);
//   job.Completion();   // false: the job finished; true: cancelled or failed
//
// The host knows the agent only as an automation object created by ProgID.
namespace corvimo::host {

inline constexpr const char* kAgentProgId = "Corvimo.Measure";

class AgentJob : public QObject {
  Q_OBJECT

 public:
  explicit AgentJob(std::shared_ptr<host::Context> context, QString progId = QString::fromLatin1(kAgentProgId));
  // Terminates an agent that is still running.
  ~AgentJob() override;
  AgentJob(const AgentJob&) = delete;
  AgentJob& operator=(const AgentJob&) = delete;

  // Creates and initializes the agent. False when the agent can't be created,
  // its Initialize raises or answers False; `error` then says why (the agent
  // has reported its own failures to the context's monitor events as well).
  bool Start(const QString& command, QString* error = nullptr);

  void ShowSelf();
  void PostEnable();
  void PostDisable();
  // Asks the agent to cancel: its Cancel flag, which ends a page or command
  // wait and the job with AgentComplete(True).
  void Cancel();
  // Ends the job at once: the agent is terminated and dropped, and says
  // nothing more.
  void Terminate();
  // The agent is gone without a word (its process ended): the job ends as
  // failed, as after AgentComplete(True).
  void AgentGone();

  // True from a successful Start until the job has ended.
  bool Running() const { return agent_ != nullptr; }
  // Waits, processing events, until the job has ended; false on timeout.
  bool WaitForEnd(int timeoutMs);
  // The flag of the agent's AgentComplete; none when the agent never called
  // it (still running, or terminated).
  std::optional<bool> Completion() const { return completion_; }
  // Whether the job ended because the agent was gone (AgentGone).
  bool AgentVanished() const { return vanished_; }
  const automation::ObjectRef& Agent() const { return agent_; }

 private:
  void OnAgentCompleted(bool cancelledOrFailed);
  void End();

  std::shared_ptr<host::Context> context_;
  QString progId_;
  automation::ObjectRef agent_;
  std::optional<bool> completion_;
  bool vanished_ = false;
};

}  // namespace corvimo::host
