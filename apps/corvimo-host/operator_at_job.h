#pragma once

#include <QObject>
#include <QString>
#include <QTextStream>
#include <QTimer>
#include <functional>

#include "host/context.h"
#include "local_job.h"

namespace corvimo::host_app {

// Puts the scripted operator at a job's windows, whichever way it reaches
// them (in this process or through the accessibility bus): its steps go into
// the host's view, a script it cannot follow or a job that outlives the
// script ends the job through `giveUp`, and while the machine measures the
// operator waits as long as it takes. `lastBox`, when given, is where the
// caller notes each message box the agent shows; the operator's every step
// clears it, so what it holds at the end came after the last step, and a job
// that does not end then names it: nobody is left to answer it. Answers false,
// with the message printed, when the script itself is refused (exit code 2).
template <typename Operator>
bool PutOperatorAtJob(Operator& person, const LocalJobOptions& options, host::Context& context,
                      QTimer& afterScript, const std::function<void(const QString&)>& giveUp,
                      QTextStream& out, QTextStream& err, QString* lastBox = nullptr) {
  person.SetStepTimeoutMs(options.stepTimeoutMs);
  // Nobody else is at the windows: a message box the script does not
  // answer would wait for ever.
  person.SetStopAtUnansweredMessageBox(true);
  person.SetProgress([&out, lastBox](const QString& step) {
    out << "Operator: " << step << Qt::endl;
    if (lastBox != nullptr) lastBox->clear();
  });
  QString error;
  if (!person.AddScript(*options.script, &error)) {
    err << "corvimo-host: the operator's script: " << error << Qt::endl;
    return false;
  }
  QObject::connect(&person, &Operator::failed, [giveUp](const QString& why) {
    giveUp(QStringLiteral("the job failed: the operator stopped: ") + why);
  });
  // Once the operator is through, the job ends on its own; one that does
  // not is waiting for an operator who has left.
  afterScript.setSingleShot(true);
  afterScript.setInterval(options.stepTimeoutMs);
  QObject::connect(&afterScript, &QTimer::timeout, [giveUp, lastBox] {
    if (lastBox != nullptr && !lastBox->isEmpty()) {
      giveUp(QStringLiteral("the job failed: the agent showed a message box nobody answers: ") + *lastBox);
    } else {
      giveUp(QStringLiteral("the job failed: the job did not end after the operator's last step"));
    }
  });
  QObject::connect(&person, &Operator::finished, &afterScript, qOverload<>(&QTimer::start));
  QObject::connect(&context, &host::Context::commandCompleted, &person, [&person, &afterScript] {
    person.KeepWaiting();
    if (afterScript.isActive()) afterScript.start();
  });
  return true;
}

}  // namespace corvimo::host_app
