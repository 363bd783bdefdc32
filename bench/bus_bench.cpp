// links: corvimo_host corvimo_bus Qt6::DBus Qt6::Widgets
//
// The agent across a process boundary, side by side in one run on a bus of
// its own:
//   BareCall          a plain QtDBus call, one int32 in, one out, to another
//                     process (this program started as an echo server)
//   BareCallInLoop    the same, waited for in a local event loop as the
//                     bridge waits
//   PropertyRead      a _Measure property read through the bridge, from the
//                     host (this process) to the agent program
//   CommandCycle      InternalSendCommand -> the host's CommandPost -> the
//                     host's CommandComplete -> the answer, across processes
//   AgentCpuWaiting*  CPU time of the agent process while it waits 10 s for
//                     the operator, and 10 s for a command (percent of one
//                     core, counter cpu_percent)
//   ResidentMemory    the agent's resident memory beside a bare Qt Widgets
//                     program (this program started as one), in kB: an
//                     agent in a job (its wizard on the first page), and a
//                     fresh agent process that has only made its object
//   CreateToFirstAnswer  from the host's creation request (the launcher runs
//                     already) to the agent's first answer, the start of the
//                     agent's own process included; then released
//   BareWidgetsStart  the start of a bare Qt Widgets program to its first
//                     window shown (this program started as one)
// Goals: PropertyRead within 1.5x BareCall, CommandCycle within 3x, waiting
// under 0.5 % of a core, CreateToFirstAnswer within 1.5x BareWidgetsStart,
// the agent's resident memory within 1.3x the bare program's.
#include "automation/dispatch.h"
#include "bus/private_bus.h"
#include "bus/remote_object.h"
#include "host/agent_job.h"
#include "host/agents_on_bus.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "sys/runtime_folder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace corvimo;

namespace {

constexpr const char* kEchoName = "org.corvimo.bench.echo";

// ---- the other processes: this program in another role ----

class Echo : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  int Echo1(int value) { return value + 1; }
};

int RunEchoServer(const QString& address) {
  QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("echo"));
  Echo echo;
  if (!connection.registerObject(QStringLiteral("/echo"), &echo, QDBusConnection::ExportAllSlots) ||
      !connection.registerService(QString::fromLatin1(kEchoName))) {
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

int RunBareWidgets() {
  QWidget window;
  window.resize(400, 300);
  window.show();
  std::printf("ready\n");
  std::fflush(stdout);
  return QApplication::exec();
}

// ---- measurements of another process ----

struct ProcessStat {
  double cpuSeconds = 0;
  long residentKb = 0;
};

ProcessStat StatOf(qint64 pid) {
  ProcessStat s;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields after the command: state is 0, utime 11, stime 12.
    if (fields.size() > 12) {
      s.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) s.residentKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
  }
  return s;
}

void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The process that serves a proxy's object.
qint64 ProcessOf(host::AgentsOnBus& agents, const automation::ObjectRef& object) {
  const auto* proxy = dynamic_cast<const bus::RemoteObject*>(object.get());
  if (proxy == nullptr) return 0;
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
  ask << proxy->Owner();
  return agents.Bridge().CallAndWait(ask).arguments().value(0).toLongLong();
}

// ---- the scene: a bus, an echo server, a host with an agent program ----

struct Scene {
  QTemporaryDir folder;
  std::unique_ptr<bus::PrivateBus> bus;
  std::unique_ptr<QProcess> echo;
  QDBusConnection connection{QString()};
  std::optional<host::Installation> installation;
  std::unique_ptr<host::SimulatedHost> host;
  std::unique_ptr<host::AgentsOnBus> agents;
  std::unique_ptr<host::AgentJob> job;
  qint64 agentPid = 0;
  QString error;

  bool Set() {
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    if (!qEnvironmentVariableIsSet("CORVIMO_PROGRAM_DIR")) qputenv("CORVIMO_PROGRAM_DIR", programDir.toUtf8());
    installation = host::LayOutInstallation(folder.path(), {}, &error);
    if (!installation) return false;
    qputenv("CORVIMO_REGISTRY", installation->registryFile.toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bus = std::make_unique<bus::PrivateBus>(
        QStringList{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/dbus-1/services"))},
        environment);
    if (!bus->IsRunning()) return Fail(bus->Error());

    echo = std::make_unique<QProcess>();
    echo->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--echo-server"), bus->Address()});
    if (!echo->waitForReadyRead(10000)) return Fail(QStringLiteral("the echo server did not start"));

    connection = QDBusConnection::connectToBus(bus->Address(), QStringLiteral("host"));
    host::SimulatedHostOptions options;
    host = std::make_unique<host::SimulatedHost>(&*installation, options);
    agents = std::make_unique<host::AgentsOnBus>(connection);
    agents->Bridge().SetActivationFolders(
        {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/dbus-1/services"))});
    if (!agents->Start(installation->registryFile, &error,
                       {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}})) {
      return false;
    }
    job = std::make_unique<host::AgentJob>(host->Context());
    if (!job->Start(QStringLiteral("CIRCLE"), &error)) return false;
    agentPid = ProcessOf(*agents, job->Agent());
    Spin(500);  // the agent has shown its first page and waits for the operator
    return agentPid > 0;
  }

  bool Fail(const QString& why) {
    error = why;
    return false;
  }

  ~Scene() {
    job.reset();
    agents.reset();
    host.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    if (echo) {
      echo->kill();
      echo->waitForFinished();
    }
  }
};

Scene* scene = nullptr;

QDBusMessage EchoCall(int value) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kEchoName), QStringLiteral("/echo"),
                                                     QString(), QStringLiteral("Echo1"));
  call << value;
  return call;
}

void BareCall(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    const QDBusMessage reply = scene->connection.call(EchoCall(value));
    value = reply.arguments().value(0).toInt();
  }
  benchmark::DoNotOptimize(value);
}

void BareCallInLoop(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    QDBusPendingCall pending = scene->connection.asyncCall(EchoCall(value));
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!pending.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    value = pending.reply().arguments().value(0).toInt();
  }
  benchmark::DoNotOptimize(value);
}

void PropertyRead(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(automation::Get(scene->job->Agent(), QStringLiteral("Mode")));
  }
}

void CommandCycle(benchmark::State& state) {
  for (auto _ : state) {
    automation::Variant command(QStringLiteral("PR"));
    automation::Call(scene->job->Agent(), QStringLiteral("InternalSendCommand"),
                     {automation::ByRef(command), automation::Variant(true)});
  }
}

void AgentCpuWaitingForOperator(benchmark::State& state) {
  for (auto _ : state) {
    const ProcessStat before = StatOf(scene->agentPid);
    Spin(10000);
    const ProcessStat after = StatOf(scene->agentPid);
    state.counters["cpu_percent"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / 10.0;
  }
}

void AgentCpuWaitingForCommand(benchmark::State& state) {
  for (auto _ : state) {
    scene->host->Context()->Settings().machineTimeMs = 10000;
    const ProcessStat before = StatOf(scene->agentPid);
    automation::Variant command(QStringLiteral("PR"));
    automation::Call(scene->job->Agent(), QStringLiteral("InternalSendCommand"),
                     {automation::ByRef(command), automation::Variant(true)});
    const ProcessStat after = StatOf(scene->agentPid);
    scene->host->Context()->Settings().machineTimeMs = 0;
    state.counters["cpu_percent"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / 10.0;
  }
}

void CreateToFirstAnswer(benchmark::State& state) {
  for (auto _ : state) {
    automation::ObjectRef agent = automation::CreateObject(QStringLiteral("Corvimo.Measure"));
    benchmark::DoNotOptimize(automation::Get(agent, QStringLiteral("Name")));
    state.PauseTiming();
    agent.reset();  // released: its process ends on its own
    Spin(50);
    state.ResumeTiming();
  }
}

void BareWidgetsStart(benchmark::State& state) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (auto _ : state) {
    QProcess bare;
    bare.setProcessEnvironment(environment);
    bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-widgets")});
    bare.waitForReadyRead(10000);
    state.PauseTiming();
    bare.kill();
    bare.waitForFinished();
    state.ResumeTiming();
  }
}

void ResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    QProcess bare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bare.setProcessEnvironment(environment);
    bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-widgets")});
    bare.waitForReadyRead(10000);
    Spin(300);
    // Where the agent's memory goes: an agent process that has only made
    // its object (libraries, bus, class registry), and one in a job with
    // its wizard on the first page.
    automation::ObjectRef fresh = automation::CreateObject(QStringLiteral("Corvimo.Measure"));
    Spin(300);
    state.counters["agent_created_kB"] = static_cast<double>(StatOf(ProcessOf(*scene->agents, fresh)).residentKb);
    fresh.reset();
    state.counters["agent_kB"] = static_cast<double>(StatOf(scene->agentPid).residentKb);
    state.counters["bare_widgets_kB"] = static_cast<double>(StatOf(bare.processId()).residentKb);
    bare.kill();
    bare.waitForFinished();
  }
}

}  // namespace

int main(int argc, char** argv) {
  sys::UsePrivateRuntimeFolder();
  if (argc >= 2 && QByteArray(argv[1]) == "--bare-widgets") {
    QApplication app(argc, argv);
    return RunBareWidgets();
  }
  if (argc >= 3 && QByteArray(argv[1]) == "--echo-server") {
    QCoreApplication app(argc, argv);
    return RunEchoServer(QString::fromLocal8Bit(argv[2]));
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Scene theScene;
  if (!theScene.Set()) {
    std::fprintf(stderr, "bus_bench: %s\n", qPrintable(theScene.error));
    return 1;
  }
  scene = &theScene;
  benchmark::RegisterBenchmark("BareCall", BareCall);
  benchmark::RegisterBenchmark("BareCallInLoop", BareCallInLoop);
  benchmark::RegisterBenchmark("PropertyRead", PropertyRead);
  benchmark::RegisterBenchmark("CommandCycle", CommandCycle);
  benchmark::RegisterBenchmark("AgentCpuWaitingForOperator", AgentCpuWaitingForOperator)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("AgentCpuWaitingForCommand", AgentCpuWaitingForCommand)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("ResidentMemory", ResidentMemory)->Iterations(1);
  benchmark::RegisterBenchmark("CreateToFirstAnswer", CreateToFirstAnswer)->Iterations(10)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BareWidgetsStart", BareWidgetsStart)->Iterations(10)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  scene = nullptr;
  return 0;
}

#include "bus_bench.moc"
