// Posting commands to the host and waiting for their completion, and the
// other messages the agent sends its host. All of them fall silent once the
// host has terminated the agent.
#include "agent/measure.h"

#include "forms/event_loop.h"

namespace corvimo::agent {

using automation::ByRef;
using automation::ObjectRef;
using automation::Variant;

void Measure::InternalSendCommand(const Variant& v, const Variant& vError) {
  if (terminated_) return;
  advance_ = false;
  back_ = false;
  cancel_ = false;

  Variant report(vError.IsMissing() ? true : vError.ToBool());
  // Pending before the post: a host may complete the command before
  // CommandPost returns, and that completion must end the wait.
  commandPending_ = true;
  const ObjectRef context = hostContext_;
  try {
    commandId_ = automation::Call(context, QStringLiteral("CommandPost"), {v, Variant(true), ByRef(report)}).ToLong();
  } catch (...) {
    commandPending_ = false;
    throw;
  }

  auto flagged = [this] { return advance_ || back_ || cancel_; };
  while (commandPending_) {
    forms::WaitUntil([this, &flagged] { return !commandPending_ || terminated_ || flagged(); });
    if (terminated_) break;
    if (commandPending_ && flagged()) {
      // The flag stays set, so the caller sees why the command ended.
      Variant id(commandId_);
      commandPending_ = false;
      automation::Call(context, QStringLiteral("CommandAbort"), {ByRef(id)});
    }
  }
  commandPending_ = false;
}

void Measure::ReportCompletion(bool bCancelledOrFailed) {
  if (terminated_ || !hostContext_) return;
  const ObjectRef context = hostContext_;
  Variant flag(bCancelledOrFailed);
  automation::Call(context, QStringLiteral("AgentComplete"), {ByRef(flag)});
}

void Measure::PostInstructions(const Variant& instructions) {
  if (terminated_ || !hostContext_) return;
  const ObjectRef context = hostContext_;
  automation::Let(context, QStringLiteral("InstructionAccumulator"), instructions);
}

void Measure::AbortCommand(std::int32_t id) {
  if (terminated_ || !hostContext_) return;
  const ObjectRef context = hostContext_;
  Variant idArg(id);
  automation::Call(context, QStringLiteral("CommandAbort"), {ByRef(idArg)});
}

std::int32_t Measure::PostCommand(const Variant& command, bool& notify) {
  if (terminated_ || !hostContext_) return 0;
  const ObjectRef context = hostContext_;
  Variant notifyArg(notify);
  const std::int32_t id =
      automation::Call(context, QStringLiteral("CommandPost"), {command, ByRef(notifyArg), Variant(true)}).ToLong();
  notify = notifyArg.ToBool();
  return id;
}

void Measure::PostPriorityCommand(const Variant& command) {
  if (terminated_ || !hostContext_) return;
  const ObjectRef context = hostContext_;
  automation::Call(context, QStringLiteral("CommandPostPriority"), {command});
}

}  // namespace corvimo::agent
