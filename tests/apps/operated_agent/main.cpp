// The agent program with a scripted operator, for tests that run host and
// agent in processes of their own: the program is corvimo-measure's, the
// operator reads its script from the file CORVIMO_OPERATOR_SCRIPT names.
#include "agent_program.h"
#include "operator_script.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
  corvimo::operated::OperatorScript* script = nullptr;
  const int code = corvimo::measure_app::RunAgentProgram(argc, argv, [&script] {
    QFile file(qEnvironmentVariable("CORVIMO_OPERATOR_SCRIPT"));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "operator: no script at \"%s\"\n", qPrintable(file.fileName()));
      return;
    }
    script = new corvimo::operated::OperatorScript(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')));
    script->Start();
  });
  delete script;
  return code;
}
