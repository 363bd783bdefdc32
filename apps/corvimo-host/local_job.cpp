#include "local_job.h"

#include <QTimer>
#include <memory>

#include "agent/measure.h"
#include "automation/class_registry.h"
#include "forms/form.h"
#include "host/agent_job.h"
#include "host/feature_library.h"
#include "host/host_classes.h"
#include "job_console.h"
#include "operator/scripted_operator.h"
#include "operator/window_actions.h"
#include "operator_at_job.h"

namespace corvimo::host_app {

namespace {

// While a job runs, the host's view shows what the operator sees and what
// the host knows that the agent does not pass on: every message box as it
// comes up, and why the feature command library refused a command list.
class HostView {
 public:
  // `lastBox` gets the text of every message box as it comes up.
  HostView(QTextStream& out, QString& lastBox) {
    boxes_ = forms::AddModalObserver([&out, &lastBox](forms::Form& form) {
      if (form.Name() != QLatin1String("frmMessageBox")) return;
      lastBox = scripted::DescribeMessageBox(form);
      out << "Message box: " << lastBox << Qt::endl;
    });
    // The agent creates the library by its ProgID; this host's library tells
    // the console why it refuses a list.
    automation::RegisterClass(QString::fromLatin1(host::kFeatureLibraryProgId), [&out] {
      auto library = std::make_shared<host::KestorLibrary>();
      library->SetRefusalHandler([&out](const QString& why) {
        out << "Feature command library: no command list: " << why << Qt::endl;
      });
      return library;
    });
  }
  ~HostView() {
    forms::RemoveModalObserver(boxes_);
    host::RegisterHostClasses();
  }
  HostView(const HostView&) = delete;
  HostView& operator=(const HostView&) = delete;

 private:
  int boxes_ = 0;
};

}  // namespace

int RunLocalJob(host::SimulatedHost& host, const LocalJobOptions& options, QTextStream& out,
                QTextStream& err) {
  // The agent's class, served in this process under its ProgID.
  agent::RegisterMeasureClass();
  QString lastBox;
  const HostView view(out, lastBox);
  host::AgentJob job(host.Context());

  // Ends a job that can't go on: the agent's modal windows close and the
  // agent is terminated, so the wait below returns. Why is the program's
  // last word.
  QString stopped;
  auto closeWindows = [] {
    for (forms::Form* form : forms::ModalForms()) form->Unload();
  };
  auto giveUp = [&job, &stopped, closeWindows](const QString& why) {
    if (!stopped.isEmpty()) return;
    stopped = why;
    closeWindows();
    job.Terminate();
  };
  const CancelOnStopSignals cancelOnSignals(options.stopSignals, job, stopped, closeWindows);

  std::unique_ptr<scripted::ScriptedOperator> person;
  QTimer afterScript;
  if (options.script) {
    person = std::make_unique<scripted::ScriptedOperator>();
    if (!PutOperatorAtJob(*person, options, *host.Context(), afterScript, giveUp, out, err, &lastBox))
      return 2;
  }

  PrintAgentStart(options.command, out);
  QString error;
  if (!job.Start(options.command, &error)) {
    err << "corvimo-host: the agent did not start: " << error << Qt::endl;
    return 1;
  }
  if (person) person->Start();
  job.WaitForEnd(-1);
  afterScript.stop();
  if (person) person->Stop();
  return PrintJobEnd(host, job.Completion().has_value() && !*job.Completion(), out, err, stopped);
}

}  // namespace corvimo::host_app
