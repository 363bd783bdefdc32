// links: corvimo_report corvimo_agent corvimo_host
// The inspection report window after a bolt circle of 24 holes, measured by a
// real agent on the simulated host (each command completes at the next turn
// of the event loop): opening the window (Invoke until the window shows,
// with the host evaluating every row and taking the report format), and one
// correction in the grid (a nominal sent to the host, the row and the
// position evaluated again, the grid and the graph redrawn), and the window
// left open with nobody at it (the processor time it takes meanwhile).
#include "agent/agent_windows.h"
#include "agent/idle_wizard.h"
#include "agent/measure.h"
#include "automation/dispatch.h"
#include "forms/forms.h"
#include "host/installation.h"
#include "host/part.h"
#include "host/simulated_host.h"
#include "report/report_window.h"
#include "sys/program_folder.h"
#include "sys/runtime_folder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

using namespace corvimo;
using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;

namespace {

constexpr int kHoles = 24;

// A host with a 24-hole bolt circle on its table, and an agent that has
// measured it.
class Job {
 public:
  Job() {
    host::InstallationOptions options;
    QString error;
    installation_ = host::LayOutInstallation(folder_.path(), options, &error);
    if (!installation_) qFatal("no host installation: %s", qPrintable(error));
    qputenv("CORVIMO_REGISTRY", installation_->registryFile.toLocal8Bit());
    host::SimulatedHostOptions hostOptions;
    hostOptions.context = installation_->MakeContextSettings();
    hostOptions.part =
        *host::ParsePart(QStringLiteral("corvimo-part 1\nthickness 20\nnoise 0.0005\n"
                                        "boltcircle 0 0 200 24 10\ndeviate 5 0.02 -0.01 0.01\n"))
             .part;
    host_ = std::make_unique<host::SimulatedHost>(&*installation_, hostOptions);
    agent::WindowFactory factory;
    factory.wizard = [] { return std::make_unique<agent::IdleWizard>(); };
    agent::SetWindowFactory(factory);
    measure_ = std::make_shared<agent::Measure>();
    agentRef_ = measure_;
    host_->Context()->SetAgent(agentRef_);
    Call(agentRef_, QStringLiteral("Initialize"), {Variant(host_->ContextObject()), Variant("CIRCLE")});
    Measure();
  }
  ~Job() {
    Call(agentRef_, QStringLiteral("Terminate"));
    agentRef_.reset();
    measure_.reset();
    host_.reset();
  }

  // Opens a report window; `whileShown` runs once it is the active window,
  // then the window is cancelled.
  std::int16_t Report(const std::function<void(report::FormInspectionRpt&)>& whileShown) {
    report::FormInspectionRpt window;
    const int observer = forms::AddModalObserver([&](forms::Form& form) {
      if (&form != &window) return;
      forms::WaitUntil([&] { return QApplication::activeWindow() == window.Widget(); }, 2000);
      whileShown(window);
      window.Unload();
    });
    std::int16_t mode = 0;
    QString name;
    bool touch = false, large = false;
    const std::int16_t result =
        window.Invoke(mode, agentRef_, name, touch, large, *measure_->SavedRows(), *measure_->SavedColumns());
    forms::RemoveModalObserver(observer);
    return result;
  }

 private:
  double Value(int row, int column) const { return host_->Store()->Value(row, column); }

  void Measure() {
    const automation::ObjectRef library = Get(agentRef_, QStringLiteral("Kestor")).ToObject();
    const automation::ObjectRef core = Get(agentRef_, QStringLiteral("Dravel")).ToObject();
    Let(library, QStringLiteral("ActivePlane"), Variant("XY"));
    Let(library, QStringLiteral("ProbeCompType"), Variant("INT"));
    Variant x(Value(2, 1)), y(Value(3, 1)), z(Value(4, 1));
    Call(library, QStringLiteral("SetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
    Let(library, QStringLiteral("AutoMode"), Variant(true));
    Let(library, QStringLiteral("BCCircleCount"), Variant(static_cast<std::int16_t>(kHoles)));
    Let(library, QStringLiteral("Offset"), Variant(Value(1, 1)));
    Let(library, QStringLiteral("Diameter"), Variant(Value(5, 1)));
    Let(library, QStringLiteral("Diameter2"), Variant(2 * Value(0, 1)));
    Let(library, QStringLiteral("Clearance"), Get(core, QStringLiteral("Clearance")));
    Let(library, QStringLiteral("FeatureNamePrefix"), Variant("BC"));
    Variant touches(static_cast<std::int16_t>(4));
    if (Call(library, QStringLiteral("MakeCommandList"), {ByRef(touches)}).ToLong() != 0) {
      qFatal("no command list: %s", qPrintable(Get(library, QStringLiteral("LastError")).ToString()));
    }
    Call(library, QStringLiteral("ResetCommandList"));
    Variant record;
    while (Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
      const automation::SafeArray& r = record.ToArray();
      if ((r.At(0).ToLong() & 1) == 0 || (r.At(0).ToLong() & 4) != 0) continue;
      Call(agentRef_, QStringLiteral("InternalSendCommand"), {r.At(1), Variant(false)});
      if (Get(core, QStringLiteral("S0")).ToLong() != 0) qFatal("%s failed", qPrintable(r.At(1).ToString()));
    }
    Let(library, QStringLiteral("Diameter"), Get(library, QStringLiteral("Diameter2")));
  }

  QTemporaryDir folder_;
  std::optional<host::Installation> installation_;
  std::unique_ptr<host::SimulatedHost> host_;
  std::shared_ptr<agent::Measure> measure_;
  automation::ObjectRef agentRef_;
};

Job& TheJob() {
  static Job job;
  return job;
}

void OpenReport(benchmark::State& state) {
  Job& job = TheJob();
  for (auto _ : state) {
    const std::int16_t result = job.Report([](report::FormInspectionRpt&) {});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(OpenReport)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The window open for 10 s while nobody types or clicks: an open window
// waits for the operator and should take no processor time. The counter
// cpu_percent is the share of one core the process used meanwhile.
void IdleReport(benchmark::State& state) {
  Job& job = TheJob();
  job.Report([&state](report::FormInspectionRpt&) {
    // The window has shown and drawn itself before the measurement starts.
    forms::WaitUntil([] { return false; }, 500);
    for (auto _ : state) {
      const double cpuBefore = ProcessCpuSeconds();
      const auto wallBefore = std::chrono::steady_clock::now();
      forms::WaitUntil([] { return false; }, 10000);
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
      state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - cpuBefore) / wall.count();
    }
  });
}
BENCHMARK(IdleReport)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void GridCorrection(benchmark::State& state) {
  Job& job = TheJob();
  job.Report([&state](report::FormInspectionRpt& window) {
    // X's nominal, corrected back and forth; leaving the box sends it.
    auto* nominal = dynamic_cast<forms::TextBox*>(window.FindControl(QStringLiteral("txtData"), 1));
    auto* plus = dynamic_cast<forms::TextBox*>(window.FindControl(QStringLiteral("txtData"), 2));
    bool odd = false;
    for (auto _ : state) {
      nominal->SetFocus();
      nominal->SetText(odd ? QStringLiteral("0.0100") : QStringLiteral("0.0200"));
      plus->SetFocus();
      odd = !odd;
    }
  });
}
BENCHMARK(GridCorrection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  corvimo::sys::UsePrivateRuntimeFolder();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The string tables and the graphics library live in the build's program
  // folder, beside the test programs.
  if (qEnvironmentVariableIsEmpty("CORVIMO_PROGRAM_DIR")) {
    sys::SetProgramFolderForTesting(
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath());
  }
  forms::Screen::SetForTesting(1024, 768, 15);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
