/*
 * Serves the context an agent drives by late binding: the member table maps each member name to a
 * Context call and logs the call first. Posted commands get increasing identifiers and wait in
 * queue_. A single-shot timer, started by ScheduleNext, stands for the machine's running time; on
 * each timeout CompleteFront hands the front command to Finish, which runs the executor, records
 * the status and calls the agent's CommandComplete when asked. Priority commands go straight to
 * Finish, even inside another completion, under the running_ flag. Failures become text in
 * messages_; WaitFor spins a local event loop until a condition holds.
 */
#include "host/context.h"

#include <QEventLoop>
#include <limits>
#include <stdexcept>
#include <utility>

#include "automation/class_registry.h"
#include "automation/error.h"
#include "host/core_data.h"
#include "host/variant_text.h"

namespace corvimo::host {

using automation::ArgAt;
using automation::Args;
using automation::ByRef;
using automation::CallKind;
using automation::HasArg;
using automation::MemberTable;
using automation::Raise;
using automation::Variant;

namespace {

const QString kSource = QString::fromLatin1(kContextProgId);

// An unset setting reads as Null, so the agent can tell "not known" from false.
Variant OptionalBool(const std::optional<bool>& value) { return value ? Variant(*value) : Variant::Null(); }

// A missing argument takes the default: CommandPost notifies nobody and reports failures unless
// told otherwise.
bool FlagArg(const Args& args, std::size_t n, bool byDefault) {
  return HasArg(args, n) ? ArgAt(args, n).ToBool() : byDefault;
}

// Leaves a status in the host's core data, found the way an agent finds it:
// by the context's CommonDataProcess and CommonDataHandle. A context that
// names no core data has nowhere to leave it.
void LeaveStatus(const ContextSettings& settings, int status) {
  // A core data object is set up for this call alone. The status is narrowed to 16 bits for S0,
  // and nothing is stored when Initialize fails.
  DravelCoreData core;
  if (core.Initialize(settings.commonDataProcess, settings.commonDataHandle))
    core.Store()->SetStatus(static_cast<std::int16_t>(status));
}

}  // namespace

// Examples: a PropertyLet gives "InstructionAccumulator = x", a PropertyGet with no arguments
// gives just the name, and a method call gives "CommandPost(a, b)". Calls made to the agent are
// prefixed "agent.".
QString CallRecord::Text() const {
  const QString name = toAgent ? QStringLiteral("agent.") + member : member;
  switch (kind) {
    case CallKind::PropertyLet:
      return name + QStringLiteral(" = ") + arguments.join(QStringLiteral(", "));
    case CallKind::PropertyGet:
      if (arguments.isEmpty()) return name;
      break;
    case CallKind::Method:
      break;
  }
  return name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const MemberTable<Context>& Context::Members() {
  // Built once on first use and shared by every Context. Each entry logs the call before it acts,
  // so the log also shows calls that then raise.
  static const MemberTable<Context> table = [] {
    MemberTable<Context> t;
    // A reader is offered both as a property and as a method: a late-bound
    // caller may ask for either, and the answer is the same.
    auto reader = [&t](const char* name, std::function<Variant(Context&, Args&)> read) {
      const QString member = QString::fromLatin1(name);
      t.Get(name, [member, read](Context& c, Args& a) {
        c.Log(member, CallKind::PropertyGet, a);
        return read(c, a);
      });
      t.Method(name, [member, read](Context& c, Args& a) {
        c.Log(member, CallKind::PropertyGet, a);
        return read(c, a);
      });
    };
    reader("SessionProperty", [](Context& c, Args& a) { return c.SessionProperty(ArgAt(a, 0).ToString()); });
    reader("Language", [](Context& c, Args&) { return Variant::FromLong(c.settings_.language); });
    reader("CommonDataProcess", [](Context& c, Args&) { return c.settings_.commonDataProcess; });
    reader("CommonDataHandle", [](Context& c, Args&) { return c.settings_.commonDataHandle; });
    reader("MachineProperty", [](Context& c, Args& a) { return c.MachineProperty(ArgAt(a, 0).ToString()); });
    reader("ProgramInformationFile",
           [](Context& c, Args&) { return Variant(c.settings_.programInformationFile); });
    reader("UserKey", [](Context& c, Args&) { return Variant(c.settings_.userKey); });
    reader("HostDravelVersion", [](Context& c, Args&) { return Variant(c.settings_.hostVersion); });
    // Arguments are the command text, then the optional notify and report flags; the new command's
    // identifier is returned to the agent.
    t.Method("CommandPost", [](Context& c, Args& a) {
      c.Log(QStringLiteral("CommandPost"), CallKind::Method, a);
      return Variant(c.CommandPost(ArgAt(a, 0).ToString(), FlagArg(a, 1, false), FlagArg(a, 2, true)));
    });
    t.Method("CommandAbort", [](Context& c, Args& a) {
      c.Log(QStringLiteral("CommandAbort"), CallKind::Method, a);
      c.CommandAbort(ArgAt(a, 0).ToLong());
      return Variant();
    });
    t.Method("CommandPostPriority", [](Context& c, Args& a) {
      c.Log(QStringLiteral("CommandPostPriority"), CallKind::Method, a);
      c.CommandPostPriority(ArgAt(a, 0).ToString());
      return Variant();
    });
    // The assigned value is the last argument; with no arguments at all the call raises
    // WrongArgumentCount.
    t.Let("InstructionAccumulator", [](Context& c, Args& a) {
      c.Log(QStringLiteral("InstructionAccumulator"), CallKind::PropertyLet, a);
      if (a.empty()) Raise(automation::errc::WrongArgumentCount, kSource);
      c.AccumulateInstructions(a.back());
      return Variant();
    });
    t.Method("MonitorEventPost", [](Context& c, Args& a) {
      c.Log(QStringLiteral("MonitorEventPost"), CallKind::Method, a);
      c.MonitorEventPost(ArgAt(a, 0).ToLong(), ArgAt(a, 1));
      return Variant();
    });
    t.Method("AgentComplete", [](Context& c, Args& a) {
      c.Log(QStringLiteral("AgentComplete"), CallKind::Method, a);
      c.AgentComplete(ArgAt(a, 0).ToBool());
      return Variant();
    });
    return t;
  }();
  return table;
}

std::shared_ptr<Context> Context::Create(ContextSettings settings,
                                         std::shared_ptr<CommandExecutor> executor) {
  return std::make_shared<Context>(std::move(settings), std::move(executor));
}

Context::Context(ContextSettings settings, std::shared_ptr<CommandExecutor> executor)
    : settings_(std::move(settings)), executor_(std::move(executor)) {
  machineTimer_.setSingleShot(true);
  // Each timeout completes only the command at the front of the queue; ScheduleNext restarts the
  // timer for the next one.
  connect(&machineTimer_, &QTimer::timeout, this, [this] { CompleteFront(); });
}

Context::~Context() = default;

void Context::SetAgent(const automation::ObjectRef& agent) { agent_ = agent; }

void Context::SetExecutor(std::shared_ptr<CommandExecutor> executor) { executor_ = std::move(executor); }

// Names match case-insensitively; any other name reads as Null, as in MachineProperty.
Variant Context::SessionProperty(const QString& name) const {
  if (name.compare(QLatin1String("TOUCHSCREEN"), Qt::CaseInsensitive) == 0)
    return OptionalBool(settings_.touchScreen);
  if (name.compare(QLatin1String("LARGEFORMAT"), Qt::CaseInsensitive) == 0)
    return OptionalBool(settings_.largeFormat);
  return Variant::Null();
}

Variant Context::MachineProperty(const QString& name) const {
  if (name.compare(QLatin1String("DCCAvailable"), Qt::CaseInsensitive) == 0)
    return OptionalBool(settings_.dccAvailable);
  return Variant::Null();
}

std::int32_t Context::CommandPost(const QString& command, bool notify, bool report) {
  if (!executor_)
    Raise(automation::errc::InvalidProcedureCall, kSource, QStringLiteral("No machine is connected."));
  // The record is kept before it is queued, so Finish can look it up by identifier.
  const std::int32_t id =
      Remember(PostedCommand{0, command, notify, report, PostedCommand::State::Queued, 0, {}});
  queue_.push_back(id);
  // With completeInsidePost, the command (and the agent's CommandComplete, if asked for) finishes
  // before CommandPost returns; otherwise completion comes machineTimeMs later, from the event
  // loop.
  if (settings_.completeInsidePost) {
    RunQueueNow();
  } else {
    ScheduleNext();
  }
  return id;
}

// Only a command still in the queue can be aborted: its record stays, marked Aborted, and
// commandAborted is emitted. A command already inside Finish has left the queue and is not
// stopped.
void Context::CommandAbort(std::int32_t id) {
  const auto it = std::find(queue_.begin(), queue_.end(), id);
  if (it == queue_.end()) return;  // already completed, aborted or never posted
  const bool wasFront = it == queue_.begin();
  queue_.erase(it);
  Find(id)->state = PostedCommand::State::Aborted;
  // A front command with a running timer is the one the machine is busy with, so the timer
  // restarts and the next command gets its full machine time.
  if (wasFront && machineTimer_.isActive()) {
    // The machine stops the command it was running and starts the next one
    // from the beginning.
    machineTimer_.stop();
    ScheduleNext();
  }
  Q_EMIT commandAborted(id);
}

void Context::CommandPostPriority(const QString& command) {
  if (!executor_)
    Raise(automation::errc::InvalidProcedureCall, kSource, QStringLiteral("No machine is connected."));
  // A priority command goes to the machine at once, ahead of the queue, and
  // nobody waits for it.
  Finish(Remember(PostedCommand{0, command, false, true, PostedCommand::State::Queued, 0, {}}));
}

void Context::AccumulateInstructions(const Variant& instructions) {
  // Each assignment adds one array; nothing is merged or replaced.
  instructions_.push_back(instructions.ToArray());
  Q_EMIT instructionsAccepted();
}

void Context::MonitorEventPost(std::int32_t kind, const Variant& data) {
  events_.push_back(MonitorEvent{kind, data.ToArray()});
  // Every event is kept; kind 9 also becomes a line of messages_ holding the data's text.
  if (kind == 9) messages_ << QStringLiteral("Agent error: ") + VariantText(data);
}

void Context::AgentComplete(bool cancelledOrFailed) {
  // Stored even when false, so WaitForAgentComplete ends on any completion; the value tells
  // whether the agent cancelled or failed.
  agentCompletion_ = cancelledOrFailed;
  Q_EMIT agentCompleted(cancelledOrFailed);
}

QStringList Context::CallLogText() const {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(log_.size()));
  for (const CallRecord& r : log_) lines << r.Text();
  return lines;
}

// commandIndex_ maps an identifier to a sequence number that never restarts; subtracting
// firstSequence_ gives the position in commands_, so sequence 7 with firstSequence_ 5 is
// commands_[2]. A forgotten or unknown identifier gives null.
const PostedCommand* Context::Command(std::int32_t id) const {
  const auto it = commandIndex_.constFind(id);
  if (it == commandIndex_.constEnd()) return nullptr;
  return &commands_[static_cast<std::size_t>(*it - firstSequence_)];
}

PostedCommand* Context::Find(std::int32_t id) {
  return const_cast<PostedCommand*>(std::as_const(*this).Command(id));
}

// Gives a command the next identifier and keeps it; returns the identifier.
std::int32_t Context::Remember(PostedCommand command) {
  // Identifiers run 1, 2, ... and wrap from the largest int32 back to 1, never reaching 0 or a
  // negative value.
  lastId_ = lastId_ == std::numeric_limits<std::int32_t>::max() ? 1 : lastId_ + 1;
  command.id = lastId_;
  // An identifier that has come round again names the new command only
  // (insert replaces the old command's entry).
  commandIndex_.insert(command.id, firstSequence_ + commands_.size());
  commands_.push_back(std::move(command));
  ForgetOldCommands();
  return lastId_;
}

// Forgets the oldest commands beyond the limit, but only those done with:
// the queue and Finish look queued ones up by identifier.
void Context::ForgetOldCommands() {
  const std::size_t limit = settings_.logLimit;
  // A limit of 0 keeps everything. Forgetting stops at a Queued command at the front, so the list
  // may stay above the limit while old commands wait.
  while (limit > 0 && commands_.size() > limit && commands_.front().state != PostedCommand::State::Queued) {
    const auto it = commandIndex_.constFind(commands_.front().id);
    // The entry is removed only if it still points at this record; after wrap-around, the same
    // identifier may name a newer command.
    if (it != commandIndex_.constEnd() && *it == firstSequence_) commandIndex_.erase(it);
    commands_.pop_front();
    ++firstSequence_;
  }
}

void Context::Log(const QString& member, CallKind kind, const Args& args, bool toAgent) {
  CallRecord record{member, kind, {}, toAgent};
  for (const Variant& a : args) record.arguments << VariantText(a);
  log_.push_back(std::move(record));
  // Uses the same limit as the command list; 0 keeps every call.
  const std::size_t limit = settings_.logLimit;
  while (limit > 0 && log_.size() > limit) log_.pop_front();
}

void Context::ScheduleNext() {
  // At most one timer runs, and none starts while a command is finishing; CompleteFront calls this
  // again after each completion.
  if (running_ || queue_.empty() || machineTimer_.isActive()) return;
  machineTimer_.start(settings_.machineTimeMs);
}

void Context::RunQueueNow() {
  // Stopping the timer first keeps it from completing a command on its own while this loop does
  // the same.
  machineTimer_.stop();
  while (!queue_.empty() && !running_) CompleteFront();
  // Each completion's ScheduleNext restarts the timer while commands remain; once none remain, it
  // is stopped again.
  if (queue_.empty()) machineTimer_.stop();
}

void Context::CompleteFront() {
  // A timeout that arrives during a completion leaves the front command queued.
  if (queue_.empty() || running_) return;
  const std::int32_t id = queue_.front();
  queue_.pop_front();
  Finish(id);
  ScheduleNext();
}

// Runs one command on the machine and tells whoever waits for it. Nested
// calls may post further commands meanwhile, so the record is looked up anew
// after each call that leaves the context.
void Context::Finish(std::int32_t id) {
  // A priority command may run nested inside another command's completion.
  const bool wasRunning = running_;
  // running_ keeps CompleteFront and RunQueueNow from starting another queued command while this
  // one, or the agent's reply to it, is in progress.
  running_ = true;
  const QString text = Find(id)->text;
  int status = 0;
  bool faulted = false;
  QString fault;
  // Held for the call: a nested call may change the context's machine.
  const std::shared_ptr<CommandExecutor> machine = executor_;
  try {
    if (!machine) throw std::runtime_error("no machine is connected");
    // Execute returns 0 on success; whatever status it returns is kept as it is.
    status = machine->Execute(text);
  } catch (const automation::AutomationError& e) {
    faulted = true;
    fault = e.Description();
    messages_ << QStringLiteral("Machine fault in \"%1\": %2").arg(text, fault);
  } catch (const std::exception& e) {
    faulted = true;
    fault = QString::fromLocal8Bit(e.what());
    messages_ << QStringLiteral("Machine fault in \"%1\": %2").arg(text, fault);
  } catch (...) {
    // This runs from the event loop: nothing may escape into it.
    faulted = true;
    messages_ << QStringLiteral("Machine fault in \"%1\".").arg(text);
  }
  // A machine that threw never set S0: the agent would read the status of
  // the command before and carry on as if this one had worked.
  if (faulted) {
    status = kMachineFaultStatus;
    LeaveStatus(settings_, status);
  }
  PostedCommand* command = Find(id);
  command->state = PostedCommand::State::Completed;
  command->status = status;
  // A failed command keeps its reason: the fault text, or else the executor's LastMessage.
  if (status != 0) {
    command->reason = faulted ? fault : (machine ? machine->LastMessage() : QString());
  }
  const bool notify = command->notify;
  // Example message: Command "GO 1,2,3" failed with status 5 (collision), followed by ": " and the
  // machine's message, or by a full stop when it has none.
  if (command->report && status != 0) {
    const QString why = machine ? machine->LastMessage() : QString();
    messages_ << QStringLiteral("Command \"%1\" failed with status %2 (%3)%4")
                     .arg(text)
                     .arg(status)
                     .arg(StatusWord(status))
                     .arg(why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
  }
  if (notify) {
    // The agent is held weakly; once it is gone, the completion is only noted in messages_.
    if (const automation::ObjectRef agent = agent_.lock()) {
      Variant idArg(id);
      // Logged before the call is made, so the log shows it even when the call fails.
      Log(QStringLiteral("CommandComplete"), CallKind::Method, {idArg}, true);
      try {
        // The identifier is passed by reference. An error from the agent becomes a message instead
        // of escaping into the event loop.
        automation::Call(agent, QStringLiteral("CommandComplete"), {ByRef(idArg)});
      } catch (const automation::AutomationError& e) {
        messages_
            << QStringLiteral("The agent's CommandComplete(%1) failed: %2").arg(id).arg(e.Description());
      }
    } else {
      messages_ << QStringLiteral("No agent to tell that command %1 completed.").arg(id);
    }
  }
  // Restored before the signal, so a WaitUntilIdle woken by it sees the context idle.
  running_ = wasRunning;
  Q_EMIT commandCompleted(id, status);
}

// Runs a local event loop, so the machine timer and incoming calls keep being served while it
// waits. The condition is checked on every completion, abort and agent completion, and once more
// at the end, so a timeout returns false unless the condition became true meanwhile.
bool Context::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  auto check = [&] {
    if (done()) loop.quit();
  };
  connect(this, &Context::commandCompleted, &loop, check);
  connect(this, &Context::commandAborted, &loop, check);
  connect(this, &Context::agentCompleted, &loop, check);
  deadline.start(timeoutMs);
  loop.exec();
  return done();
}

bool Context::WaitUntilIdle(int timeoutMs) {
  return WaitFor([this] { return queue_.empty() && !running_; }, timeoutMs);
}

bool Context::WaitForAgentComplete(int timeoutMs) {
  return WaitFor([this] { return agentCompletion_.has_value(); }, timeoutMs);
}

void RegisterContextClass(ContextSettings settings, std::shared_ptr<CommandExecutor> executor) {
  // Each creation gets a new Context with its own copy of the settings; all of them share the one
  // executor.
  automation::RegisterClass(
      QString::fromLatin1(kContextProgId),
      [settings, executor]() -> automation::ObjectRef { return Context::Create(settings, executor); });
}

}  // namespace corvimo::host
