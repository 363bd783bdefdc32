#pragma once

#include "agent/agent_windows.h"
#include "agent/measure.h"
#include "automation/dispatch.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "support/host_installation.h"
#include "support/modal_answers.h"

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
  bool initializeResult = true;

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
};

// Operator actions by member name.
Action Next();
Action Back();
Action CancelJob();
Action TerminateAgent();
// Sets the agent's members as a page would, then presses Next.
Action SetThenNext(std::function<void(const automation::ObjectRef&)> set);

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

  test_support::HostInstallation installation;
  std::unique_ptr<host::SimulatedHost> host;
  ScriptedWindows windows;
  std::shared_ptr<Measure> measure;
  automation::ObjectRef agent;  // the same object as the host sees it
};

// Values of a bolt circle that the default part on the simulated host has,
// as the wizard's pages store them.
void EnterDefaultBoltCircle(const automation::ObjectRef& agent);
// And of the default part's 3 x 2 grid.
void EnterDefaultRectangle(const automation::ObjectRef& agent);

// Answers the next message box by clicking its button number `button` (1 is
// the first: OK, Yes; 2 the second: Cancel, No) and keeps its text.
struct MessageSeen {
  QString text;
  QString title;
};
void AnswerMessage(test::ModalAnswers& answers, int button, MessageSeen* seen = nullptr);

}  // namespace corvimo::agent::testing
