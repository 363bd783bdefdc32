// links: corvimo_host
// Command generation and fitting of the simulated host for a bolt circle of
// 24 holes with 8 touches each.
#include "host/command_list.h"
#include "host/core_data_store.h"
#include "host/fitting.h"
#include "host/virtual_cmm.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace corvimo::host;

namespace {

// kHoles sets the circleCount in Spec and the number of centres in FitPatternCircle; kTouches is
// passed to BuildCommandList and sets the number of synthetic points per hole.
constexpr int kHoles = 24;
constexpr int kTouches = 8;

Part TwentyFourHoles() {
  PartReadResult r =
      ParsePart(QStringLiteral("corvimo-part 1\nthickness 20\nnoise 0.0005\n"
                               "boltcircle 0 0 200 24 10\ndeviate 5 0.02 -0.01 0.01\n"));
  return *r.part;
}

// The diameter, diameter2 and circleCount here give BuildList and MeasureBoltCircle the same
// pattern to work from.
PatternSpec Spec() {
  PatternSpec s;
  s.kind = 14;
  s.planeSet = true;
  s.automatic = true;
  s.compensation = ProbeComp::Internal;
  s.firstPosition = {0, 0, -10};
  s.diameter = 10;
  s.diameter2 = 200;
  s.circleCount = kHoles;
  s.altitudeMm = 20;
  s.clearanceMm = 2;
  s.name = QStringLiteral("BC1");
  s.circleFormat = QStringLiteral("&NPM:DI,X,Y,TP");
  return s;
}

void BuildList(benchmark::State& state) {
  const PatternSpec spec = Spec();
  std::size_t records = 0;
  for (auto _ : state) {
    // The list is rebuilt on every iteration, so the timing includes building all its records;
    // records keeps only the last count.
    CommandListResult list = BuildCommandList(spec, kTouches);
    records = list.records.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BuildList);

void FitOneCircle(benchmark::State& state) {
  // The fixed seed makes every run fit the same eight points.
  std::mt19937_64 rng(1);
  std::normal_distribution<double> noise(0, 0.0005);
  std::vector<Vec2> points;
  for (int k = 0; k < kTouches; ++k) {
    // For k = 2, a is pi/2, which gives the point (100, 5) plus noise; the points circle (100, 0)
    // with radius 5.
    const double a = 2 * kPi * k / kTouches;
    points.push_back({100 + 5 * std::cos(a) + noise(rng), 5 * std::sin(a) + noise(rng)});
  }
  for (auto _ : state) benchmark::DoNotOptimize(FitCircle(points));
}
BENCHMARK(FitOneCircle);

void FitPatternCircle(benchmark::State& state) {
  std::vector<Vec2> centres;
  for (int k = 0; k < kHoles; ++k) {
    const double a = 2 * kPi * k / kHoles;
    // The x offsets are 0, 0.001 and 0.002 for k % 3 = 0, 1 and 2, so the centres do not lie
    // exactly on one circle.
    centres.push_back({100 * std::cos(a) + 0.001 * (k % 3), 100 * std::sin(a)});
  }
  for (auto _ : state) benchmark::DoNotOptimize(FitCircle(centres));
}
BENCHMARK(FitPatternCircle);

// The whole measuring pass on the virtual machine: moves with collision
// checks, simulated touches, 24 circle fits, the pattern fit and the table.
void MeasureBoltCircle(benchmark::State& state) {
  // The command list is built once, outside the timed loop, so only its execution is measured.
  const CommandListResult list = BuildCommandList(Spec(), kTouches);
  auto store = CoreDataStore::Create();
  VirtualCmm cmm(store, TwentyFourHoles());
  for (auto _ : state) {
    cmm.SetPart(cmm.GetPart());  // home the probe, same noise each pass
    for (const CommandRecord& r : list.records) {
      // Only postable records are executed; on the first status other than Ok the benchmark stops,
      // and the commands counter is never set.
      if (IsPostable(r.flags) && cmm.Execute(r.text) != CmmStatus::Ok) {
        state.SkipWithError("a command failed");
        return;
      }
    }
    benchmark::DoNotOptimize(cmm.Pattern());
  }
  state.counters["commands"] = static_cast<double>(list.records.size());
}
BENCHMARK(MeasureBoltCircle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
