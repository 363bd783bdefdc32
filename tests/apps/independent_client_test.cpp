// A host in another language drives the agent program: the Python client
// knows nothing but the bus protocol, and serves the agent's calls on its own
// context object while its calls wait.
#include "agent_program_fixture.h"

#include <QProcess>

#include <gtest/gtest.h>

using corvimo::apps_test::AgentProgramTest;

namespace {

TEST_F(AgentProgramTest, APythonHostCreatesAndUsesTheAgent) {
  QProcess python;
  python.setProcessChannelMode(QProcess::MergedChannels);
  python.start(QStringLiteral(CORVIMO_PYTHON3),
               {QStringLiteral(CORVIMO_PYTHON_CLIENT), bus_->Address(), install_->registryFile});
  ASSERT_TRUE(python.waitForStarted()) << python.errorString().toStdString();
  // The client blocks on its calls; the agent is a process of its own.
  ASSERT_TRUE(python.waitForFinished(60000)) << "the client did not finish";
  const QString output = QString::fromUtf8(python.readAll());
  EXPECT_EQ(python.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("11 passed, 0 failed"))) << output.toStdString();
}

}  // namespace
