// The agent as its own program: created through the bus, attached to the
// host's data across processes, ended by the host or by the host's death.
#include "agent_program_fixture.h"
#include "automation/dispatch.h"
#include "bus/remote_object.h"
#include "host/core_data_store.h"
#include "support/printers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace corvimo;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;
using corvimo::apps_test::AgentProgramTest;

namespace {

TEST_F(AgentProgramTest, TheBusStartsTheAgentWhichReachesTheHostAcrossProcesses) {
  StartJob(QStringLiteral("rectangle"));
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  EXPECT_NE(agent, ::getpid());
  EXPECT_EQ(Get(job_->Agent(), "Name"), Variant("Corvimo"));
  EXPECT_EQ(Get(job_->Agent(), "Title"), Variant(std::int32_t{119003}));
  // Initialize asked the host's context over the bus.
  EXPECT_TRUE(host_->Context()->CallLogText().join(QLatin1Char('\n')).contains(QLatin1String("SessionProperty")));

  // The core data in the agent's process reads the host's published store:
  // a change the host makes is what the agent reads next.
  host_->Store()->Modify([](host::CoreDataBlock& b) { b.s6a[1] = 3; });
  EXPECT_EQ(Get(job_->Agent(), "Resolution"), Variant(std::int16_t{3}));
  host_->Store()->Modify([](host::CoreDataBlock& b) { b.s6a[1] = 5; });
  EXPECT_EQ(Get(job_->Agent(), "Resolution"), Variant(std::int16_t{5}));
  // The feature command library lives in the agent's process too.
  Let(job_->Agent(), "Offset", Variant(12.5));
  EXPECT_EQ(Get(job_->Agent(), "Offset"), Variant(12.5));
}

TEST_F(AgentProgramTest, TerminateFromTheHostEndsTheAgentProgram) {
  StartJob();
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  job_->Terminate();
  EXPECT_TRUE(SpinUntil([&] { return !ProcessRuns(agent); })) << "the agent program is still running";
  EXPECT_FALSE(job_->Completion().has_value()) << "a terminated agent says nothing more";
}

TEST_F(AgentProgramTest, AHostThatLeavesTheBusEndsItsAgentAndTheSettingsStayWhole) {
  StartJob();
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  const QByteArray settings = Contents(install_->registryFile);
  const QByteArray program = Contents(install_->programInformationFile);
  // The host's connection goes as it goes when the host is killed: the bus
  // tells the agent that its host's name has no owner any more.
  job_.reset();  // nothing said to the agent: its proxy's Terminate fails
  QElapsedTimer clock;
  clock.start();
  agents_.reset();
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
  EXPECT_TRUE(SpinUntil([&] { return !ProcessRuns(agent); })) << "the agent program outlived its host";
  std::printf("agent gone %lld ms after its host\n", static_cast<long long>(clock.elapsed()));
  EXPECT_EQ(Contents(install_->registryFile), settings);
  EXPECT_EQ(Contents(install_->programInformationFile), program);
}

TEST_F(AgentProgramTest, AnAgentThatDiesEndsTheHostsWaitAsAFailedJob) {
  StartJob();
  const qint64 agent = AgentProcess();
  ASSERT_TRUE(ProcessRuns(agent));
  QTimer::singleShot(100, [agent] { ::kill(static_cast<pid_t>(agent), SIGKILL); });
  EXPECT_TRUE(job_->WaitForEnd(20000));
  ASSERT_TRUE(job_->Completion().has_value());
  EXPECT_TRUE(*job_->Completion());
}

TEST_F(AgentProgramTest, ASecondConnectionIsRefusedAndChangesNothing) {
  StartJob();
  Let(job_->Agent(), "Mode", Variant(std::int16_t{1}));
  const auto* proxy = dynamic_cast<const bus::RemoteObject*>(job_->Agent().get());
  ASSERT_NE(proxy, nullptr);
  const QDBusConnection intruder = Connect(QStringLiteral("intruder"));
  QDBusMessage call = QDBusMessage::createMethodCall(proxy->Owner(), proxy->Path(),
                                                     QStringLiteral("org.corvimo.Automation"), QStringLiteral("Invoke"));
  QDBusArgument args;
  args.beginArray(QMetaType::fromType<QDBusVariant>());
  args << QDBusVariant(QVariant::fromValue<short>(0));
  args.endArray();
  call.setArguments({QStringLiteral("Mode"), 4, QVariant::fromValue(args)});
  const QDBusMessage reply = intruder.call(call, QDBus::Block, 10000);  // the agent is another process
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  EXPECT_EQ(Get(job_->Agent(), "Mode"), Variant(std::int16_t{1}));
}

}  // namespace
