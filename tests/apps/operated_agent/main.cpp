// The agent program with a scripted operator, for tests that run host and
// agent in processes of their own: the program is corvimo-measure's, the
// operator (operator/scripted_operator.h) reads its script from the file
// CORVIMO_OPERATOR_SCRIPT names, which a host may hand over with its other
// settings, and tells each step on stderr.
#include <QFile>
#include <cstdio>
#include <memory>

#include "agent_program.h"
#include "operator/scripted_operator.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvimo::scripted::ScriptedOperator> script;
  corvimo::measure_app::ProgramOptions options;
  options.extraVariables << QStringLiteral("CORVIMO_OPERATOR_SCRIPT");
  options.started = [&script] {
    if (!qEnvironmentVariableIsSet("CORVIMO_OPERATOR_SCRIPT")) return;  // a person, or no operator
    QFile file(qEnvironmentVariable("CORVIMO_OPERATOR_SCRIPT"));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "operator: no script at \"%s\"\n", qPrintable(file.fileName()));
      return;
    }
    script = std::make_unique<corvimo::scripted::ScriptedOperator>();
    script->SetProgress(
        [](const QString& line) { std::fprintf(stderr, "Operator: %s\n", qPrintable(line)); });
    QString error;
    if (!script->AddScript(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')), &error)) {
      std::fprintf(stderr, "operator: %s\n", qPrintable(error));
      return;
    }
    script->Start();
  };
  const int code = corvimo::measure_app::RunAgentProgram(argc, argv, options);
  script.reset();
  return code;
}
