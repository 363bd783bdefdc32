#pragma once

#include "agent/agent_windows.h"
#include "agent/measure.h"
#include "automation/dispatch.h"
#include "host/cmm_executor.h"
#include "host/core_data_store.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "support/host_installation.h"
#include "support/modal_answers.h"
#include "support/scoped_class.h"
#include "support/scoped_window_factory.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An agent on the simulated host with scripted windows in place of the
// wizard and the report: the script plays the operator at the level the
// windows talk to the agent, by member name (Advance, Back, Cancel, the
// values a page stores). The real windows are driven in whole_job_test.cpp.
namespace corvimo::agent::testing {

using Action = std::function<void(const automation::ObjectRef& agent)>;

// What the scripted windows did and will do.
struct WindowScript {
  // One action per page shown, run inside the agent's wait for the operator.
  std::deque<Action> pageActions;
  // Runs at each PageLoad, before the page counts as shown; may raise.
  std::function<void(std::int16_t step)> onPageLoad;
  // A job that outlasts its script is cancelled, so nothing waits for ever;
  // it also fails the test unless the test says it wants the job to end so.
  // A test that expects a cancelled job would otherwise pass whichever page
  // or window the agent went on to.
  bool cancelWhenScriptEnds = false;
  bool initializeResult = true;
  // False keeps the wizard's timer from starting MainThread, for tests that
  // call the agent's members themselves.
  bool startMainThread = true;

  // Report windows: each Invoke runs its action (inside the modal wait) and
  // returns its result; Unload ends the wait with Cancel.
  struct ReportAnswer {
    std::int16_t result = report_result::Ok;
    Action action;
  };
  std::deque<ReportAnswer> reports;

  // What happened.
  std::vector<std::int16_t> pagesShown;
  QStringList wizardCalls;  // "Show", "Hide", "DisableAll(true)", "Unload", ...
  int reportsShown = 0;
  QString lastFeatureName;
  bool mainThreadStarted = false;
  bool mainThreadReturned = false;
  bool scriptRanOut = false;
  int wizardsAlive = 0;
};

// Installs scripted windows as the agent's window factory for its lifetime.
class ScriptedWindows {
 public:
  ScriptedWindows();
  ~ScriptedWindows();
  WindowScript& Script() { return *script_; }
  const std::shared_ptr<WindowScript>& Shared() const { return script_; }

 private:
  std::shared_ptr<WindowScript> script_;
  test::ScopedWindowFactory factory_;  // after script_, which its windows share
};

// Operator actions by member name.
Action Next();
Action Back();
Action CancelJob();
Action TerminateAgent();
// Sets the agent's members as a page would, then presses Next.
Action SetThenNext(std::function<void(const automation::ObjectRef&)> set);

// The host's feature command library behind a hook that sees every call
// before the library does: to record what the library is given at a call,
// or to raise in the library's place. Installed as the library's ProgID
// while it lives (create it after the simulated host, which registers its
// own classes); the class that was there before comes back afterwards.
class LibraryHook {
 public:
  // Runs before each call on the library; may raise.
  using Hook = std::function<void(const QString& member, automation::CallKind kind,
                                  const automation::ObjectRef& library)>;
  explicit LibraryHook(Hook hook);
  ~LibraryHook();
  LibraryHook(const LibraryHook&) = delete;
  LibraryHook& operator=(const LibraryHook&) = delete;

 private:
  std::shared_ptr<Hook> hook_;
  test::ScopedClass library_;
};

// A host installation, the simulated host on it and a Measure the test owns.
struct AgentOnHost {
  explicit AgentOnHost(const host::InstallationOptions& install = {}, host::SimulatedHostOptions options = {});
  ~AgentOnHost();

  // Initialize by member name, as the host calls it.
  bool Initialize(const QString& command);
  // Lets the wizard's timer start MainThread and waits until it returns.
  bool RunToEnd(int timeoutMs = 20000);

  QStringList PostedCommands() const;  // texts of CommandPost, in order
  QStringList CallLog() const { return host->Context()->CallLogText(); }

  test::HostInstallation installation;
  std::unique_ptr<host::SimulatedHost> host;
  ScriptedWindows windows;
  std::shared_ptr<Measure> measure;
  automation::ObjectRef agent;  // the same object as the host sees it
};

// A simulated host with the default part of the pattern a command string
// names: the six-hole bolt circle, or the 3 x 2 grid for "RECTANGLE".
host::SimulatedHostOptions HostFor(const QString& command);

// Values of a bolt circle that the default part on the simulated host has,
// as the wizard's pages store them.
void EnterDefaultBoltCircle(const automation::ObjectRef& agent);
// And of the default part's 3 x 2 grid.
void EnterDefaultRectangle(const automation::ObjectRef& agent);

}  // namespace corvimo::agent::testing
