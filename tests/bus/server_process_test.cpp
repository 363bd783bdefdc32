// The bridge between two processes: the test server is started by the bus
// (activation) when the test creates its class, as a host starts its agent.
#include "automation/class_registry.h"
#include "bus/bridge.h"
#include "bus/bus_errors.h"
#include "bus/bus_names.h"
#include "bus_fixture.h"
#include "support/automation_errors.h"
#include "support/printers.h"
#include "test_objects.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvimo::automation;
using corvimo::bus::Bridge;
using corvimo::bus::testing::BusFixture;
using corvimo::bus::testing::TestObject;
namespace buserr = corvimo::bus::errc;

namespace {

using corvimo::test::ErrorOf;

// Each test starts with remote_ already made in a separate server process: SetUp writes a service
// file into a temporary directory, and creating the class through the client bridge makes the bus
// start the server named by that file.
class ServerProcessTest : public BusFixture {
 protected:
  QStringList ServiceDirs() const override { return {services_.path()}; }

  void SetUp() override {
    QFile service(services_.filePath(QStringLiteral("bustest.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    // The service file maps the bus name derived from the prog id to the server executable, and it
    // is written before BusFixture::SetUp runs so that it already exists when the fixture's bus is
    // set up.
    service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                      .arg(corvimo::bus::BusNameForProgId(QString::fromLatin1(corvimo::bus::testing::kTestProgId)),
                           QStringLiteral(CORVIMO_BUS_TEST_SERVER))
                      .toUtf8());
    service.close();
    BusFixture::SetUp();
    client_ = &NewBridge(QStringLiteral("client"));
    // The resolver makes CreateObject go through this bridge, so creating kTestProgId asks the bus
    // for the service and starts the server.
    client_->InstallClassResolver();
    remote_ = CreateObject(QString::fromLatin1(corvimo::bus::testing::kTestProgId));
  }

  void TearDown() override {
    // Releases the remote object first, while the connection and resolver still exist, so the
    // release reaches the server before the fixture tears the bus down.
    remote_.reset();
    SetClassResolver(nullptr);
    BusFixture::TearDown();
  }

  // The server holds the bus name only while it runs, so asking the bus daemon whether the name is
  // registered tells whether the process is still alive.
  bool ServerRuns() {
    const QString name = corvimo::bus::BusNameForProgId(QString::fromLatin1(corvimo::bus::testing::kTestProgId));
    return client_->Connection().interface()->isServiceRegistered(name).value();
  }

  QTemporaryDir services_;
  Bridge* client_ = nullptr;
  ObjectRef remote_;
};

TEST_F(ServerProcessTest, TheBusStartsTheServerAndCallsGoBothWays) {
  ASSERT_TRUE(remote_);
  // A process id that differs from this one shows that the object lives in the other process.
  EXPECT_NE(Get(remote_, "ProcessId").ToLong(), static_cast<std::int32_t>(::getpid()));

  // Bounds 0..17 and 0..5 give an 18 by 6 grid; one set cell is enough to show that a
  // two-dimensional array survives the round trip.
  SafeArray grid = SafeArray::TwoDim(0, 17, 0, 5);
  grid.At(5, 1) = Variant(10.0);
  EXPECT_EQ(Call(remote_, "Echo", {Variant(grid)}), Variant(grid));
  Variant counter(std::int32_t{1});
  Call(remote_, "Bump", {ByRef(counter)});
  EXPECT_EQ(counter, Variant(std::int32_t{2}));

  // The server calls back into this process while this process waits.
  auto local = std::make_shared<TestObject>();
  // The server keeps a reference to an object of this process; CallBack with an empty first
  // argument then calls Bump on it, so 10 becomes 11 and is written back across both hops before
  // Forget drops the reference.
  Call(remote_, "Keep", {Variant(local)});
  Variant byRef(std::int32_t{10});
  Call(remote_, "CallBack", {Variant(), "Bump", ByRef(byRef)});
  EXPECT_EQ(byRef, Variant(std::int32_t{11}));
  Call(remote_, "Forget");
}

TEST_F(ServerProcessTest, WaitingForAnAnswerKeepsTheEventLoopRunning) {
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  // A 20 ms timer against a 400 ms stall could tick about 20 times; any tick at all shows this
  // process's loop kept running.
  ticker.start(20);
  Call(remote_, "Stall", {std::int32_t{400}});
  EXPECT_GT(ticks, 0) << "a timer of this process ran while it waited";
}

TEST_F(ServerProcessTest, ACallThatGetsNoAnswerInTimeEndsWithAnErrorAndTheNextOneWorks) {
  // A 200 ms limit against a 3000 ms stall forces the timeout; the limit is raised again so the
  // next call is not cut short.
  client_->SetCallTimeout(200);
  EXPECT_EQ(ErrorOf([&] { Call(remote_, "Stall", {std::int32_t{3000}}); }), buserr::AutomationError);
  client_->SetCallTimeout(10000);
  // The server is still stalling; its wait serves this call meanwhile.
  EXPECT_EQ(Call(remote_, "Echo", {"still there"}), Variant("still there"));
}

TEST_F(ServerProcessTest, AServerThatDiesWhileACallWaitsEndsTheWaitAtOnce) {
  const pid_t server = Get(remote_, "ProcessId").ToLong();
  client_->SetCallTimeout(60000);  // a missed death would hang the test till its fallback
  // The kill lands 200 ms into a 30000 ms stall, so only noticing the death, and not the timeout,
  // can end the wait this quickly.
  QTimer::singleShot(200, [server] { ::kill(server, SIGKILL); });
  EXPECT_EQ(ErrorOf([&] { Call(remote_, "Stall", {std::int32_t{30000}}); }), buserr::ServerUnavailable);
  EXPECT_EQ(ErrorOf([&] { Get(remote_, "Value"); }), buserr::ServerUnavailable);
}

TEST_F(ServerProcessTest, TheServerDropsTheObjectsOfAClientThatLeavesAndEnds) {
  ASSERT_TRUE(ServerRuns());
  // A second client, whose leaving must not end the server while we stay.
  Bridge& other = NewBridge(QStringLiteral("other"));
  ObjectRef second = other.CreateRemote(QString::fromLatin1(corvimo::bus::testing::kTestProgId));
  ASSERT_TRUE(second);
  EXPECT_EQ(Get(second, "ProcessId"), Get(remote_, "ProcessId"));
  second.reset();
  // Dropping the other bridge and disconnecting it makes the server see that peer leave; the
  // server then drops that peer's object but keeps running, since ours is still exported.
  bridges_.pop_back();
  Disconnect(QStringLiteral("other"));
  EXPECT_EQ(Get(remote_, "Alive"), Variant(std::int32_t{1})) << "the other client's object is gone, ours stays";

  // With no exports left, the server quits on its own, and SpinUntil waits until its bus name is
  // gone.
  remote_.reset();  // releases our object: the server has no client left
  EXPECT_TRUE(SpinUntil([&] { return !ServerRuns(); }));
}

}  // namespace
