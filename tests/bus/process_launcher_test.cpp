// The launcher that starts a process per client: what it leaves behind when
// it ends while a process it started still runs.
#include "bus/process_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusMessage>
#include <QMetaType>
#include <QStringList>

#include "bus/bus_names.h"
#include "bus_fixture.h"

namespace corvimo::bus::testing {
namespace {

QStringList g_messages;
void Record(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages << message; }

class ProcessLauncherTest : public BusFixture {};

TEST_F(ProcessLauncherTest, ALauncherThatEndsEndsAndWaitsForTheProcessesItStarted) {
  // A process that says it is ready and then stays: one that does not notice
  // its bus is gone.
  ProcessLauncher::Options options;
  options.progId = QStringLiteral("Corvimo.LauncherTest");
  options.program = QStringLiteral("/bin/sh");
  options.arguments = {QStringLiteral("-c"), QStringLiteral("echo ready :1.1; exec sleep 600"),
                       QStringLiteral("sh")};
  auto launcher = std::make_unique<ProcessLauncher>(Connect(QStringLiteral("launcher")), options);
  QString error;
  ASSERT_TRUE(launcher->Serve(&error)) << error.toStdString();

  QDBusMessage start =
      QDBusMessage::createMethodCall(BusNameForProgId(options.progId), QString::fromLatin1(kLauncherPath),
                                     QString::fromLatin1(kLauncherInterface), QStringLiteral("Start"));
  start << options.progId << QVariant::fromValue(CreationEnvironment{});
  const QDBusMessage reply = RawCall(Connect(QStringLiteral("client")), start);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  ASSERT_EQ(launcher->Running(), 1);
  const auto started = launcher->findChildren<QProcess*>();
  ASSERT_EQ(started.size(), 1);
  const qint64 pid = started.first()->processId();
  ASSERT_GT(pid, 0);

  const QtMessageHandler previous = qInstallMessageHandler(Record);
  g_messages.clear();
  launcher.reset();
  qInstallMessageHandler(previous);
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the process outlived its launcher";
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace corvimo::bus::testing
