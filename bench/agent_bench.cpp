// The agent's costs that an operator or a host could feel:
//   - one InternalSendCommand -> CommandComplete round trip with a host that
//     completes at once (inside CommandPost, and at the next turn of the
//     event loop),
//   - the CPU the agent uses while it waits for the operator and for a
//     command (CORVIMO_BENCH_WAIT_MS each, 10 s by default): the figures are
//     the counters cpu_percent (of one core),
//   - the time from Next on the real wizard to the next page shown,
//   - the CPU of the idle agent with its real wizard open and nobody typing,
//     with the windows on the accessibility bus when one runs (the counter
//     accessibility_bridge is 1 then: run the benchmark on a display with the
//     bus, scripts/headless-session.sh build/bench/agent_bench),
//   - a whole job of corvimo-host (the default bolt circle, machine time 0)
//     worked across processes, the agent program's windows worked by the
//     scripted operator through the accessibility bus, beside the same job
//     worked in one process: wall seconds of each and their ratio (run it in
//     a session with the accessibility bus, as above).
// links: corvimo_agent corvimo_host Qt6::Test Qt6::DBus
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "agent/agent_windows.h"
#include "agent/idle_wizard.h"
#include "agent/measure.h"
#include "automation/dispatch.h"
#include "forms/accessibility.h"
#include "forms/event_loop.h"
#include "forms/forms.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "sys/program_folder.h"
#include "sys/runtime_folder.h"
#include "wizard/form_bolt_hole.h"

namespace {

using corvimo::automation::ObjectRef;
using corvimo::automation::Variant;
namespace agent = corvimo::agent;
namespace host = corvimo::host;
namespace forms = corvimo::forms;

// A wizard that only keeps the page history, so the agent's own costs are
// measured, and that starts MainThread only when asked.
class QuietWizard final : public agent::IdleWizard {
 public:
  bool Initialize(const ObjectRef& a, std::int32_t, bool&, bool&) override {
    agent_ = a;
    return true;
  }
  void PageLoad(std::int16_t& step) override {
    corvimo::automation::Call(agent_.lock(), QStringLiteral("AddHistory"), {Variant(step)});
  }
  QString Caption() const override { return {}; }

 private:
  std::weak_ptr<corvimo::automation::Dispatch> agent_;
};

// A host installation in a temporary folder, with the registry pointed at it.
struct Installation {
  Installation() {
    if (std::getenv("CORVIMO_PROGRAM_DIR") == nullptr) {
      corvimo::sys::SetProgramFolderForTesting(corvimo::sys::ProgramFolder() + "/../bin");
    }
    QString error;
    layout = host::LayOutInstallation(folder.path(), {}, &error);
    if (!layout) std::fprintf(stderr, "installation: %s\n", qPrintable(error));
    qputenv("CORVIMO_REGISTRY", layout->registryFile.toLocal8Bit());
  }
  QTemporaryDir folder;
  std::optional<host::Installation> layout;
};

struct QuietAgent {
  explicit QuietAgent(host::SimulatedHostOptions options, bool realWizard = false) {
    agent::RegisterMeasureClass();
    if (realWizard) {
      agent::SetWindowFactory(agent::DefaultWindowFactory());
    } else {
      agent::SetWindowFactory(
          {[] { return std::unique_ptr<agent::WizardWindow>(std::make_unique<QuietWizard>()); }, {}});
    }
    hostObject = std::make_unique<host::SimulatedHost>(&*installation.layout, std::move(options));
    measure = std::make_shared<agent::Measure>();
    hostObject->Context()->SetAgent(measure);
    ok = measure->Initialize(hostObject->ContextObject(), QStringLiteral("CIRCLE"));
  }
  ~QuietAgent() {
    measure->Terminate();
    forms::DoEvents();
    agent::SetWindowFactory(agent::DefaultWindowFactory());
  }
  Installation installation;
  std::unique_ptr<host::SimulatedHost> hostObject;
  std::shared_ptr<agent::Measure> measure;
  bool ok = false;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int WaitMs() {
  const char* text = std::getenv("CORVIMO_BENCH_WAIT_MS");
  return text != nullptr ? std::atoi(text) : 10000;
}

void BM_SendCommandRoundTrip(benchmark::State& state) {
  host::SimulatedHostOptions options;
  options.context.completeInsidePost = state.range(0) == 1;
  QuietAgent job(options);
  if (!job.ok) state.SkipWithError("the agent did not start");
  const Variant command(QStringLiteral("PR"));
  for (auto _ : state) {
    job.measure->InternalSendCommand(command);
    // The context keeps a record of every command; keep it from growing.
    state.PauseTiming();
    job.hostObject->Context()->ClearCallLog();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SendCommandRoundTrip)->Arg(1)->Arg(0)->ArgName("inside_post")->Unit(benchmark::kMicrosecond);

// One wait of WaitMs(): the operator presses Cancel at its end (arg 0), or
// the machine completes a command that took that long (arg 1).
void BM_CpuWhileWaiting(benchmark::State& state) {
  const bool forCommand = state.range(0) == 1;
  host::SimulatedHostOptions options;
  options.context.machineTimeMs = forCommand ? WaitMs() : 0;
  QuietAgent job(options);
  if (!job.ok) state.SkipWithError("the agent did not start");
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double before = CpuSeconds();
    if (forCommand) {
      job.measure->InternalSendCommand(Variant(QStringLiteral("PR")));
    } else {
      QTimer::singleShot(WaitMs(), [&job] { job.measure->SetCancelFlag(true); });
      job.measure->MainThread();  // step 1 waits until the Cancel
    }
    cpu += CpuSeconds() - before;
    wall += static_cast<double>(clock.elapsed()) / 1000.0;
  }
  state.counters["cpu_seconds"] = cpu;
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
BENCHMARK(BM_CpuWhileWaiting)->Arg(0)->Arg(1)->ArgName("command")->Iterations(1)->Unit(benchmark::kSecond);

// Next and Back on the real wizard, alternately, between pages 1 and 2: the
// time from the click on Next to the next page shown and ready. The whole
// job runs inside the wizard's timer tick, so the operator is a timer that
// looks in at every turn of the agent's wait; the counters give the mean and
// the longest of `transitions` clicks.
void BM_NextToNextPage(benchmark::State& state) {
  forms::Screen::SetForTesting(800, 600, 15);
  QuietAgent job({}, /*realWizard=*/true);
  if (!job.ok) state.SkipWithError("the agent did not start");
  const int transitions = 50;
  double total = 0;
  double longest = 0;
  for (auto _ : state) {
    int done = 0;
    int expectPage = 0;
    QElapsedTimer clock;
    bool timing = false;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
      auto* form = dynamic_cast<corvimo::wizard::FormBoltHole*>(forms::Screen::ActiveForm());
      if (form == nullptr || !form->Visible() || form->CurrentPage() != expectPage ||
          form->MousePointer() != forms::PointerShape::Default) {
        return;
      }
      if (timing) {
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        total += seconds;
        longest = std::max(longest, seconds);
        timing = false;
        ++done;
      }
      if (done >= transitions) {
        operatorTimer.stop();
        job.measure->SetCancelFlag(true);
        return;
      }
      const bool forward = expectPage != 2;
      forms::Control* button =
          form->FindControl(forward ? QStringLiteral("cmdNext") : QStringLiteral("cmdBack"));
      if (forward && expectPage == 1) {
        timing = true;
        clock.start();
      }
      expectPage = forward ? expectPage + 1 : 1;
      QTest::mouseClick(button->Widget(), Qt::LeftButton);
    });
    operatorTimer.start(0);
    forms::WaitUntil([&job] { return job.hostObject->Context()->AgentCompletion().has_value(); }, 60000);
    if (done < transitions) state.SkipWithError("the wizard did not answer");
  }
  state.counters["mean_ms"] = 1000.0 * total / transitions;
  state.counters["max_ms"] = 1000.0 * longest;
  forms::Screen::ResetForTesting();
}
BENCHMARK(BM_NextToNextPage)->Iterations(1)->Unit(benchmark::kSecond);

// The real wizard open on its first page, nobody typing, for WaitMs(): the
// agent waits for the operator and the windows are on the accessibility bus
// (when one runs), where an assistive technology could read them at any time.
// The CPU is counted from the moment the page is shown and ready; the job is
// then cancelled.
void BM_CpuIdleWizard(benchmark::State& state) {
  forms::Screen::SetForTesting(800, 600, 15);
  QuietAgent job({}, /*realWizard=*/true);
  if (!job.ok) state.SkipWithError("the agent did not start");
  double cpu = 0;
  double wall = 0;
  bool bridge = false;
  for (auto _ : state) {
    double before = 0;
    QElapsedTimer clock;
    // Looks in until the first page is up, then leaves the agent alone.
    QTimer lookIn;
    QObject::connect(&lookIn, &QTimer::timeout, [&] {
      auto* form = dynamic_cast<corvimo::wizard::FormBoltHole*>(forms::Screen::ActiveForm());
      if (form == nullptr || !form->Visible() || form->MousePointer() != forms::PointerShape::Default) return;
      lookIn.stop();
      bridge = QAccessible::isActive();
      before = CpuSeconds();
      clock.start();
      QTimer::singleShot(WaitMs(), [&] {
        cpu += CpuSeconds() - before;
        wall += static_cast<double>(clock.elapsed()) / 1000.0;
        job.measure->SetCancelFlag(true);
      });
    });
    lookIn.start(20);
    forms::WaitUntil([&job] { return job.hostObject->Context()->AgentCompletion().has_value(); },
                     WaitMs() + 60000);
    if (wall == 0) state.SkipWithError("the wizard did not show its first page");
  }
  state.counters["cpu_seconds"] = cpu;
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["accessibility_bridge"] = bridge ? 1 : 0;
  forms::Screen::ResetForTesting();
}
BENCHMARK(BM_CpuIdleWizard)->Iterations(1)->Unit(benchmark::kSecond);

// One whole job of corvimo-host, from its start to its exit, with the agent
// in its process (offscreen) or as its own program on the bus; answers the
// wall seconds, or a negative number when the job did not finish.
double WholeJobSeconds(bool acrossProcesses) {
  const QString host =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/corvimo-host"));
  QTemporaryDir out;
  QStringList arguments{QStringLiteral("--out"), out.filePath(QStringLiteral("job"))};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("CORVIMO_REGISTRY"));
  if (acrossProcesses) {
    arguments << QStringLiteral("--agent") << QStringLiteral("bus") << QStringLiteral("--operator")
              << QStringLiteral("scripted");
  } else {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  QProcess job;
  job.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  job.start(host, arguments);
  if (!job.waitForFinished(300000) || job.exitStatus() != QProcess::NormalExit || job.exitCode() != 0) {
    job.kill();
    job.waitForFinished();
    return -1;
  }
  return static_cast<double>(clock.elapsed()) / 1000.0;
}

// Whether this session has the accessibility bus the scripted operator
// works the agent program's windows through.
bool AccessibilityBusRuns() {
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
  return reply.type() == QDBusMessage::ReplyMessage && qgetenv("QT_QPA_PLATFORM") != "offscreen";
}

void BM_WholeJobAcrossProcesses(benchmark::State& state) {
  if (!AccessibilityBusRuns()) {
    state.SkipWithError("no accessibility bus on a display: run in scripts/headless-session.sh");
    return;
  }
  double local = 0;
  double across = 0;
  for (auto _ : state) {
    const double l = WholeJobSeconds(false);
    const double a = WholeJobSeconds(true);
    if (l < 0 || a < 0) {
      state.SkipWithError("a job did not finish");
      return;
    }
    local += l;
    across += a;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["in_process_s"] = local / n;
  state.counters["across_processes_s"] = across / n;
  state.counters["ratio"] = local > 0 ? across / local : 0;
}
BENCHMARK(BM_WholeJobAcrossProcesses)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  corvimo::sys::UsePrivateRuntimeFolder();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // As the agent's programs do: on the accessibility bus when one runs.
  forms::PrepareAccessibilityBridge();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
