/*
 * Runs the Measure agent against a simulated host, with windows that follow a test's script
 * instead of an operator. The factory gives the agent a ScriptedWizard and a ScriptedReport that
 * share one WindowScript. Each page load or report takes the next queued action, runs it on the
 * event loop after the call, and records what was shown and called. AgentOnHost registers the
 * class, builds the host and initializes the agent, and RunToEnd waits for MainThread to return.
 * HookedLibrary lets a test observe each call into the feature library.
 */
#include "agent_fixture.h"

#include "automation/class_registry.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "host/feature_library.h"
#include "support/modal_fallback.h"
#include "text/frm_message_box.h"
#include "text/message_box.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvimo::agent::testing {

using automation::ObjectRef;
using automation::Variant;

namespace {

// Runs an action once the current handler has returned, inside whatever
// wait the agent is in then.
void Later(std::function<void()> action) {
  // A zero-delay single shot fires once control is back in an event loop, which may be a wait
  // nested inside the agent.
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
}

// Joins page numbers with single spaces for failure messages: {2, 3, 4} gives "2 3 4".
std::string PagesText(const std::vector<std::int16_t>& pages) {
  std::string text;
  for (const std::int16_t page : pages) text += (text.empty() ? "" : " ") + std::to_string(page);
  return text;
}

class ScriptedWizard final : public WizardWindow {
 public:
  // wizardsAlive counts live wizards, so a test can check each one was destroyed.
  explicit ScriptedWizard(std::shared_ptr<WindowScript> script) : script_(std::move(script)) {
    ++script_->wizardsAlive;
  }
  ~ScriptedWizard() override { --script_->wizardsAlive; }

  // Keeps only a weak reference, so the window never keeps the agent alive. When the script says
  // Initialize fails, it returns false before scheduling anything.
  bool Initialize(const ObjectRef& agent, std::int32_t, bool&, bool&) override {
    agent_ = agent;
    if (!script_->initializeResult) return false;
    if (!script_->startMainThread) return true;
    // The real wizard's one-shot timer: MainThread starts once Initialize
    // has returned to the host. The tick touches only what it holds itself,
    // since the window may be gone when MainThread returns.
    std::weak_ptr<automation::Dispatch> weak = agent;
    std::shared_ptr<WindowScript> script = script_;
    Later([weak, script] {
      const ObjectRef target = weak.lock();
      if (!target) return;
      script->mainThreadStarted = true;
      automation::Call(target, QStringLiteral("MainThread"));
      script->mainThreadReturned = true;
    });
    return true;
  }

  // Reports the step to the agent's history and to the script's hook before recording it. It then
  // schedules the next queued action, so the action runs after PageLoad has returned rather than
  // inside it.
  void PageLoad(std::int16_t& iStep) override {
    const ObjectRef agent = agent_.lock();
    automation::Call(agent, QStringLiteral("AddHistory"), {Variant(iStep)});
    if (script_->onPageLoad) script_->onPageLoad(iStep);
    script_->pagesShown.push_back(iStep);
    std::weak_ptr<automation::Dispatch> weak = agent;
    if (script_->pageActions.empty()) {
      // A script that ends before the job does must not leave the agent
      // waiting for ever.
      script_->scriptRanOut = true;
      if (!script_->cancelWhenScriptEnds) {
        ADD_FAILURE() << "the scripted wizard ran out of script on step " << iStep << " (pages shown: "
                      << PagesText(script_->pagesShown) << "); cancelled by the test";
      }
      Later([weak] {
        if (const ObjectRef target = weak.lock()) automation::Let(target, QStringLiteral("Cancel"), Variant(true));
      });
      return;
    }
    // Each action is consumed once, in queue order, one per page load.
    Action action = std::move(script_->pageActions.front());
    script_->pageActions.pop_front();
    Later([weak, action] {
      if (const ObjectRef target = weak.lock()) action(target);
    });
  }

  // These window calls only append their names to wizardCalls, so tests can check the order of
  // calls.
  void ShowSelf() override { script_->wizardCalls << QStringLiteral("ShowSelf"); }
  void PostEnable() override { script_->wizardCalls << QStringLiteral("PostEnable"); }
  void PostDisable() override { script_->wizardCalls << QStringLiteral("PostDisable"); }
  void DisableAll(bool bDisable) override {
    script_->wizardCalls << (bDisable ? QStringLiteral("DisableAll(true)") : QStringLiteral("DisableAll(false)"));
  }
  void Show() override { script_->wizardCalls << QStringLiteral("Show"); }
  void Hide() override { script_->wizardCalls << QStringLiteral("Hide"); }
  QString Caption() const override { return QStringLiteral("Scripted wizard"); }
  void SetMousePointer(forms::PointerShape) override { script_->wizardCalls << QStringLiteral("Pointer"); }
  void Unload() override { script_->wizardCalls << QStringLiteral("Unload"); }

 private:
  std::shared_ptr<WindowScript> script_;
  std::weak_ptr<automation::Dispatch> agent_;
};

class ScriptedReport final : public ReportWindow {
 public:
  explicit ScriptedReport(std::shared_ptr<WindowScript> script) : script_(std::move(script)) {}

  // Takes the next queued answer, or a Cancel answer when the queue is empty. Its action runs on
  // the event loop while this call waits, up to 10000 ms, as a modal window would.
  std::int16_t Invoke(std::int16_t&, const ObjectRef& agent, QString& sFeatureName, bool&, bool&,
                      automation::Collection&, automation::Collection&) override {
    ++script_->reportsShown;
    WindowScript::ReportAnswer answer;
    if (!script_->reports.empty()) {
      answer = std::move(script_->reports.front());
      script_->reports.pop_front();
    } else {
      script_->scriptRanOut = true;
      if (!script_->cancelWhenScriptEnds) {
        ADD_FAILURE() << "the scripted report ran out of script (report " << script_->reportsShown
                      << ", pages shown: " << PagesText(script_->pagesShown) << "); cancelled by the test";
      }
      answer.result = report_result::Cancel;
    }
    bool done = false;
    std::weak_ptr<automation::Dispatch> weak = agent;
    Later([weak, action = answer.action, &done] {
      if (const ObjectRef target = weak.lock(); target && action) action(target);
      // Set even when the agent is gone or the action is empty, so the wait still ends.
      done = true;
    });
    // Modal, like the real window: the action runs inside this wait.
    forms::WaitUntil([&] { return done || unloaded_; }, 10000);
    // Every report names the feature BC7, and the script keeps that name for tests to compare.
    sFeatureName = QStringLiteral("BC7");
    script_->lastFeatureName = sFeatureName;
    // An Unload during the wait turns any answer into Cancel.
    return unloaded_ ? report_result::Cancel : answer.result;
  }
  void SetFocus() override { script_->wizardCalls << QStringLiteral("ReportSetFocus"); }
  void Unload() override { unloaded_ = true; }

 private:
  std::shared_ptr<WindowScript> script_;
  bool unloaded_ = false;
};

// Forwards every member call to a real KestorLibrary it owns. While the hook is set, it first
// calls the hook with the member, the call kind and that library.
class HookedLibrary final : public automation::Dispatch {
 public:
  explicit HookedLibrary(std::shared_ptr<LibraryHook::Hook> hook)
      : hook_(std::move(hook)), library_(std::make_shared<host::KestorLibrary>()) {}
  Variant Invoke(const QString& member, automation::CallKind kind, automation::Args& args) override {
    if (*hook_) (*hook_)(member, kind, library_);
    return library_->Invoke(member, kind, args);
  }

 private:
  std::shared_ptr<LibraryHook::Hook> hook_;
  ObjectRef library_;
};

}  // namespace

// The registered factory captures the shared hook, so every library it creates sees the destructor
// clear it.
LibraryHook::LibraryHook(Hook hook)
    : hook_(std::make_shared<Hook>(std::move(hook))),
      library_(QString::fromLatin1(host::kFeatureLibraryProgId),
               [hook = hook_] { return std::make_shared<HookedLibrary>(hook); }) {}

// A library still held by an agent calls no hook of a test that is over.
LibraryHook::~LibraryHook() { *hook_ = nullptr; }

namespace {

// Both windows share the script, so its queues and records span every window the agent creates.
WindowFactory ScriptedFactory(const std::shared_ptr<WindowScript>& script) {
  return {[script] { return std::unique_ptr<WizardWindow>(std::make_unique<ScriptedWizard>(script)); },
          [script] { return std::unique_ptr<ReportWindow>(std::make_unique<ScriptedReport>(script)); }};
}

}  // namespace

ScriptedWindows::ScriptedWindows()
    : script_(std::make_shared<WindowScript>()), factory_(ScriptedFactory(script_)) {}

ScriptedWindows::~ScriptedWindows() = default;

// Each action sets one agent property or calls one member. The scripted windows run them after the
// page or report call has returned.
Action Next() {
  return [](const ObjectRef& agent) { automation::Let(agent, QStringLiteral("Advance"), Variant(true)); };
}

Action Back() {
  return [](const ObjectRef& agent) { automation::Let(agent, QStringLiteral("Back"), Variant(true)); };
}

Action CancelJob() {
  return [](const ObjectRef& agent) { automation::Let(agent, QStringLiteral("Cancel"), Variant(true)); };
}

Action TerminateAgent() {
  return [](const ObjectRef& agent) { automation::Call(agent, QStringLiteral("Terminate")); };
}

// Runs the setter first, so the values are in the agent before Advance moves on.
Action SetThenNext(std::function<void(const ObjectRef&)> set) {
  return [set = std::move(set)](const ObjectRef& agent) {
    set(agent);
    automation::Let(agent, QStringLiteral("Advance"), Variant(true));
  };
}

// The measure class is registered before the host is built. The same Measure object is kept as
// measure, for direct calls, and as the agent reference handed to the host context.
AgentOnHost::AgentOnHost(const host::InstallationOptions& install, host::SimulatedHostOptions options)
    : installation(install) {
  RegisterMeasureClass();
  host = std::make_unique<host::SimulatedHost>(&installation.Get(), std::move(options));
  measure = std::make_shared<Measure>();
  agent = measure;
  host->Context()->SetAgent(agent);
}

AgentOnHost::~AgentOnHost() {
  // A job a failed test left running ends here, without a word to the host.
  if (measure) measure->Terminate();
  // Waits up to 5000 ms until MainThread either never started or has returned. It then processes
  // pending events, so deferred actions run or find their weak reference empty before the fixture
  // goes.
  forms::WaitUntil([this] { return !windows.Script().mainThreadStarted || windows.Script().mainThreadReturned; },
                   5000);
  forms::DoEvents();
}

bool AgentOnHost::Initialize(const QString& command) {
  Variant context{automation::ObjectRef(host->Context())};
  Variant text(command);
  // Context and command are passed by reference, and the agent's answer is read as a bool.
  return automation::Call(agent, QStringLiteral("Initialize"), {automation::ByRef(context), automation::ByRef(text)})
      .ToBool();
}

// True only when MainThread returned before the timeout. On expiry the fallback terminates the
// agent, and the result stays false even if MainThread then returns.
bool AgentOnHost::RunToEnd(int timeoutMs) {
  WindowScript& script = windows.Script();
  // A modal window nobody answers would hold this wait for ever: past the
  // time every modal window closes and the agent is terminated.
  test::ModalFallback fallback(timeoutMs, [this] { measure->Terminate(); });
  forms::WaitUntil([&script, &fallback] { return script.mainThreadReturned || fallback.Expired(); });
  return script.mainThreadReturned && !fallback.Expired();
}

QStringList AgentOnHost::PostedCommands() const {
  QStringList texts;
  // Only the text of each posted command, in the context's order.
  for (const host::PostedCommand& command : host->Context()->Commands()) texts << command.text;
  return texts;
}

host::SimulatedHostOptions HostFor(const QString& command) {
  host::SimulatedHostOptions options;
  // A command containing RECTANGLE, in any case, gets the default rectangle part; any other
  // command gets default options.
  if (command.contains(QLatin1String("RECTANGLE"), Qt::CaseInsensitive)) options.part = host::Part::DefaultRectangle();
  return options;
}

// Fills the agent in place of the circle pages. It sets plane 0 and probe compensation 0, four
// points per circle and six circles with both angles 0, and pattern diameter 100 with hole
// diameter 10 at (0, 0, -10). Clear direction is the string "1".
void EnterDefaultBoltCircle(const ObjectRef& agent) {
  using automation::Call;
  using automation::Let;
  Variant plane(std::int16_t{0});
  Call(agent, QStringLiteral("SetActivePlane"), {automation::ByRef(plane)});
  Variant comp(std::int16_t{0});
  Call(agent, QStringLiteral("SetProbeCompType"), {automation::ByRef(comp)});
  Let(agent, QStringLiteral("PointsNeeded"), Variant(std::int16_t{4}));
  Let(agent, QStringLiteral("Circles"), Variant(std::int16_t{6}));
  Let(agent, QStringLiteral("Offset"), Variant(0.0));
  Let(agent, QStringLiteral("Offset2"), Variant(0.0));
  Let(agent, QStringLiteral("Diameter2"), Variant(100.0));
  Let(agent, QStringLiteral("Diameter"), Variant(10.0));
  Let(agent, QStringLiteral("X"), Variant(0.0));
  Let(agent, QStringLiteral("Y"), Variant(0.0));
  Let(agent, QStringLiteral("Z"), Variant(-10.0));
  Let(agent, QStringLiteral("ClearDirection"), Variant(QStringLiteral("1")));
}

// The rectangle counterpart sets AxisCount for axes 1 and 2 to 3 and 2, order 0, spacings 40 and
// 30, and hole diameter 8, with the pattern at (20, 20, -10).
void EnterDefaultRectangle(const ObjectRef& agent) {
  using automation::Call;
  using automation::Let;
  Variant plane(std::int16_t{0});
  Call(agent, QStringLiteral("SetActivePlane"), {automation::ByRef(plane)});
  Variant comp(std::int16_t{0});
  Call(agent, QStringLiteral("SetProbeCompType"), {automation::ByRef(comp)});
  Let(agent, QStringLiteral("PointsNeeded"), Variant(std::int16_t{4}));
  Call(agent, QStringLiteral("AxisCount"), {Variant(std::int16_t{1}), Variant(std::int16_t{3})});
  Call(agent, QStringLiteral("AxisCount"), {Variant(std::int16_t{2}), Variant(std::int16_t{2})});
  Call(agent, QStringLiteral("SetOrder"), {Variant(std::int16_t{0})});
  Let(agent, QStringLiteral("Offset"), Variant(40.0));
  Let(agent, QStringLiteral("Offset2"), Variant(30.0));
  Let(agent, QStringLiteral("Diameter"), Variant(8.0));
  Let(agent, QStringLiteral("X"), Variant(20.0));
  Let(agent, QStringLiteral("Y"), Variant(20.0));
  Let(agent, QStringLiteral("Z"), Variant(-10.0));
  Let(agent, QStringLiteral("ClearDirection"), Variant(QStringLiteral("1")));
}

}  // namespace corvimo::agent::testing
