/*
 * Drives one agent through a measuring job. Start creates the agent, hands it to the context and
 * calls Initialize. The context's agentCompleted signal records the flag and queues End, which
 * clears agent_ before calling the agent's Terminate. Running and WaitForEnd both watch agent_
 * becoming null.
 */
#include "host/agent_job.h"

#include <QMetaObject>

#include <utility>

#include "automation/class_registry.h"
#include "automation/error.h"
#include "forms/event_loop.h"

namespace corvimo::host {

using automation::ByRef;
using automation::Variant;

AgentJob::AgentJob(std::shared_ptr<host::Context> context, QString progId)
    : context_(std::move(context)), progId_(std::move(progId)) {
  connect(context_.get(), &Context::agentCompleted, this, &AgentJob::OnAgentCompleted);
}

AgentJob::~AgentJob() {
  // End may raise from the agent, and nothing may escape a destructor.
  try {
    End();
  } catch (...) {
  }
}

bool AgentJob::Start(const QString& command, QString* error) {
  // A new run starts with no completion flag.
  completion_.reset();
  try {
    agent_ = automation::CreateObject(progId_);
    // The context holds the agent before Initialize, so an AgentComplete during Initialize is
    // already seen.
    context_->SetAgent(agent_);
    Variant contextArg{automation::ObjectRef(context_)};
    Variant commandArg(command);
    const bool ready =
        automation::Call(agent_, QStringLiteral("Initialize"), {ByRef(contextArg), ByRef(commandArg)}).ToBool();
    if (ready) return true;
    if (error != nullptr) *error = QStringLiteral("the agent could not start (see its error events)");
  } catch (const automation::AutomationError& e) {
    if (error != nullptr) *error = QStringLiteral("%1 (%2): %3").arg(e.Number()).arg(e.Source(), e.Description());
  }
  // A refused or failed start drops the agent, so Running() is false.
  End();
  return false;
}

void AgentJob::ShowSelf() {
  if (agent_) automation::Call(agent_, QStringLiteral("ShowSelf"));
}

void AgentJob::PostEnable() {
  if (agent_) automation::Call(agent_, QStringLiteral("PostEnable"));
}

void AgentJob::PostDisable() {
  if (agent_) automation::Call(agent_, QStringLiteral("PostDisable"));
}

void AgentJob::Cancel() {
  if (agent_) automation::Let(agent_, QStringLiteral("Cancel"), Variant(true));
}

void AgentJob::Terminate() { End(); }

void AgentJob::AgentGone() {
  // Only a job with a live agent counts as vanished.
  if (agent_) vanished_ = true;
  OnAgentCompleted(true);
}

bool AgentJob::WaitForEnd(int timeoutMs) {
  return forms::WaitUntil([this] { return agent_ == nullptr; }, timeoutMs);
}

void AgentJob::OnAgentCompleted(bool cancelledOrFailed) {
  if (!agent_) return;
  completion_ = cancelledOrFailed;
  // The agent is still inside its AgentComplete call; the job ends once that
  // call and the agent's own frames have returned.
  QMetaObject::invokeMethod(this, &AgentJob::End, Qt::QueuedConnection);
}

void AgentJob::End() {
  // agent_ is emptied before Terminate, so nested calls return early and WaitForEnd sees the end.
  automation::ObjectRef agent = std::move(agent_);
  if (!agent) return;
  context_->SetAgent(nullptr);
  try {
    automation::Call(agent, QStringLiteral("Terminate"));
  } catch (const automation::AutomationError&) {
    // An agent that fails to terminate is dropped all the same.
  }
}

}  // namespace corvimo::host
