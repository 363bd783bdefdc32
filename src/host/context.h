#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "automation/dispatch.h"
#include "host/command_executor.h"

// The host context: the object a CMM host hands to an agent when it creates
// one. It answers the agent's questions about the session, the machine and the
// installation, and it takes the agent's commands. A posted command goes into
// the machine's queue; the machine (a CommandExecutor, the virtual CMM) runs
// the commands one after the other, each taking the configured machine time,
// and when one is done the context calls the agent's CommandComplete from the
// event loop. Every call the context receives, and every call it makes on the
// agent, is written to a log that tests and the demo read; the log keeps the
// latest ContextSettings::logLimit entries.
namespace corvimo::host {

inline constexpr const char* kContextProgId = "Corvimo.SimHost.Context";

struct ContextSettings {
  // SessionProperty("TOUCHSCREEN") and ("LARGEFORMAT"); no value answers Null,
  // as a host that does not know the property.
  std::optional<bool> touchScreen = false;
  std::optional<bool> largeFormat = false;
  // MachineProperty("DCCAvailable"): the machine moves under computer control.
  std::optional<bool> dccAvailable = true;
  std::int32_t language = 1033;
  // What the core data's Initialize needs to attach to this host's data.
  automation::Variant commonDataProcess;
  automation::Variant commonDataHandle;
  // The part program's information file (INI); empty when there is none.
  QString programInformationFile;
  // The operator's settings key, relative to the settings root.
  QString userKey = QStringLiteral("Quorivant\\Users\\Operator");
  // A number as text; above 0 the host takes feature names of 64 characters.
  QString hostVersion = QStringLiteral("2.5");
  // How long the machine takes for each command; 0 completes it at the next
  // turn of the event loop.
  int machineTimeMs = 0;
  // Runs and completes a posted command before CommandPost returns, as a
  // fast host may do; the agent must cope with a completion that arrives
  // before it has the identifier.
  bool completeInsidePost = false;
  // How many of the latest calls and posted commands the context remembers
  // for tests and the demo; older ones are forgotten (a command still queued
  // never is). A job of a thousand holes posts hundreds of thousands of
  // commands, and a host session runs job after job. 0 remembers everything.
  std::size_t logLimit = 4096;
};

// One call on the context (or, with toAgent, one call the context made on the
// agent), with its arguments as text.
struct CallRecord {
  QString member;
  automation::CallKind kind = automation::CallKind::Method;
  QStringList arguments;
  bool toAgent = false;
  // CommandPost("PR", True, True), Language, InstructionAccumulator = (...),
  // or agent.CommandComplete(1) for a call made on the agent.
  QString Text() const;
};

struct PostedCommand {
  enum class State { Queued, Completed, Aborted };
  std::int32_t id = 0;
  QString text;
  bool notify = false;
  bool report = false;
  State state = State::Queued;
  int status = 0;  // the machine's status once completed
  QString reason;  // why the machine failed it, in its words; empty when it succeeded
};

struct MonitorEvent {
  std::int32_t kind = 0;
  automation::SafeArray data;
};

class Context : public QObject, public automation::DispatchObject<Context> {
  Q_OBJECT

 public:
  static const automation::MemberTable<Context>& Members();

  static std::shared_ptr<Context> Create(ContextSettings settings = {},
                                         std::shared_ptr<CommandExecutor> executor = nullptr);
  Context(ContextSettings settings, std::shared_ptr<CommandExecutor> executor);
  ~Context() override;

  // The agent that this context serves; its CommandComplete is called when a
  // command it posted with notify completes. Held weakly: the host owns the
  // agent, and the agent holds its context.
  void SetAgent(const automation::ObjectRef& agent);
  void SetExecutor(std::shared_ptr<CommandExecutor> executor);
  ContextSettings& Settings() { return settings_; }
  const ContextSettings& Settings() const { return settings_; }

  // The members the agent calls, as C++.
  automation::Variant SessionProperty(const QString& name) const;
  automation::Variant MachineProperty(const QString& name) const;
  std::int32_t CommandPost(const QString& command, bool notify, bool report);
  void CommandAbort(std::int32_t id);
  void CommandPostPriority(const QString& command);
  void AccumulateInstructions(const automation::Variant& instructions);
  void MonitorEventPost(std::int32_t kind, const automation::Variant& data);
  void AgentComplete(bool cancelledOrFailed);

  // What happened lately (at most logLimit entries each), for tests and the
  // demo.
  const std::deque<CallRecord>& CallLog() const { return log_; }
  QStringList CallLogText() const;
  void ClearCallLog() { log_.clear(); }
  const std::deque<PostedCommand>& Commands() const { return commands_; }
  // How many commands were posted in this session, the forgotten ones
  // included.
  std::uint64_t PostedCount() const { return firstSequence_ + commands_.size(); }
  // The command of that identifier; null when it was never posted or has
  // been forgotten.
  const PostedCommand* Command(std::int32_t id) const;
  int QueuedCount() const { return static_cast<int>(queue_.size()); }
  const std::vector<automation::SafeArray>& Instructions() const { return instructions_; }
  const std::vector<MonitorEvent>& MonitorEvents() const { return events_; }
  // The flag of the agent's AgentComplete; none before the agent called it.
  std::optional<bool> AgentCompletion() const { return agentCompletion_; }
  // What the host would have shown its operator: failed commands posted with
  // the report flag, machine faults, errors raised by the agent's callbacks.
  const QStringList& HostMessages() const { return messages_; }

  // Lets the event loop run until no command is queued, or the time is up.
  // True when the queue is empty.
  bool WaitUntilIdle(int timeoutMs);
  // Lets the event loop run until the agent called AgentComplete.
  bool WaitForAgentComplete(int timeoutMs);

 Q_SIGNALS:
  void commandCompleted(qint32 id, int status);
  void commandAborted(qint32 id);
  // The agent handed over its instruction list: the host keeps the feature
  // it measured.
  void instructionsAccepted();
  void agentCompleted(bool cancelledOrFailed);

 private:
  void Log(const QString& member, automation::CallKind kind, const automation::Args& args,
           bool toAgent = false);
  std::int32_t Remember(PostedCommand command);
  void ForgetOldCommands();
  void ScheduleNext();
  void CompleteFront();
  void RunQueueNow();
  void Finish(std::int32_t id);
  PostedCommand* Find(std::int32_t id);
  bool WaitFor(const std::function<bool()>& done, int timeoutMs);

  ContextSettings settings_;
  std::shared_ptr<CommandExecutor> executor_;
  std::weak_ptr<automation::Dispatch> agent_;
  std::deque<CallRecord> log_;
  // Posted commands, oldest first; commandIndex_ maps an identifier to the
  // command's sequence number, and commands_.front() has sequence number
  // firstSequence_.
  std::deque<PostedCommand> commands_;
  QHash<std::int32_t, std::uint64_t> commandIndex_;
  std::uint64_t firstSequence_ = 0;
  std::deque<std::int32_t> queue_;
  std::int32_t lastId_ = 0;
  QTimer machineTimer_;
  bool running_ = false;  // a command is being executed or its agent notified
  std::vector<automation::SafeArray> instructions_;
  std::vector<MonitorEvent> events_;
  std::optional<bool> agentCompletion_;
  QStringList messages_;
};

// Registers "Corvimo.SimHost.Context": each creation makes a new context with
// these settings whose commands go to `executor` (without one, posting a
// command raises). Registering again replaces both.
void RegisterContextClass(ContextSettings settings = {}, std::shared_ptr<CommandExecutor> executor = nullptr);

}  // namespace corvimo::host
