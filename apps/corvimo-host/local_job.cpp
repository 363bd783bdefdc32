#include "local_job.h"

#include <QTimer>
#include <memory>

#include "agent/measure.h"
#include "forms/form.h"
#include "host/agent_job.h"
#include "job_console.h"
#include "operator/scripted_operator.h"

namespace corvimo::host_app {

int RunLocalJob(host::SimulatedHost& host, const LocalJobOptions& options, QTextStream& out,
                QTextStream& err) {
  // The agent's class, served in this process under its ProgID.
  agent::RegisterMeasureClass();
  host::AgentJob job(host.Context());

  // Ends a job that can't go on: the agent's modal windows close and the
  // agent is terminated, so the wait below returns.
  bool stuck = false;
  auto giveUp = [&job, &stuck] {
    stuck = true;
    for (forms::Form* form : forms::ModalForms()) form->Unload();
    job.Terminate();
  };

  std::unique_ptr<scripted::ScriptedOperator> person;
  QTimer afterScript;
  if (options.script) {
    person = std::make_unique<scripted::ScriptedOperator>();
    person->SetStepTimeoutMs(options.stepTimeoutMs);
    person->SetProgress([&out](const QString& step) { out << "Operator: " << step << Qt::endl; });
    QString error;
    if (!person->AddScript(*options.script, &error)) {
      err << "corvimo-host: the operator's script: " << error << Qt::endl;
      return 2;
    }
    QObject::connect(person.get(), &scripted::ScriptedOperator::failed, [&err, &giveUp](const QString& why) {
      err << "corvimo-host: the operator stopped: " << why << Qt::endl;
      giveUp();
    });
    // Once the operator is through, the job ends on its own; one that does
    // not is waiting for an operator who has left.
    afterScript.setSingleShot(true);
    afterScript.setInterval(options.stepTimeoutMs);
    QObject::connect(&afterScript, &QTimer::timeout, [&err, &giveUp] {
      err << "corvimo-host: the job did not end after the operator's last step" << Qt::endl;
      giveUp();
    });
    QObject::connect(person.get(), &scripted::ScriptedOperator::finished, &afterScript,
                     qOverload<>(&QTimer::start));
    // While the machine measures, the operator and the end of the job wait
    // as long as it takes.
    QObject::connect(host.Context().get(), &host::Context::commandCompleted, person.get(),
                     [&person = *person, &afterScript] {
                       person.KeepWaiting();
                       if (afterScript.isActive()) afterScript.start();
                     });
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
  return PrintJobEnd(host, !stuck && job.Completion().has_value() && !*job.Completion(), out, err);
}

}  // namespace corvimo::host_app
