// links: corvimo_host
// What a long host session costs the context: commands posted and completed
// one after the other, as a job of many holes posts them, with the context's
// log bounded (the default) and unbounded (logLimit 0). The counters show how
// many calls and commands the context still holds afterwards and how much
// the process's resident memory grew.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <memory>

#include "host/context.h"

using namespace corvimo;
using namespace corvimo::host;

namespace {

// A machine that does nothing: only the context's own cost is measured.
class IdleMachine : public CommandExecutor {
 public:
  int Execute(const QString&) override { return 0; }
};

// Resident set size in kilobytes (Linux).
double ResidentKb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4 : 0;  // pages of 4 kB
}

void PostCommands(benchmark::State& state) {
  const auto limit = static_cast<std::size_t>(state.range(0));
  const int commands = static_cast<int>(state.range(1));
  std::size_t calls = 0, kept = 0;
  double grown = 0;
  for (auto _ : state) {
    ContextSettings settings;
    settings.logLimit = limit;
    settings.completeInsidePost = true;
    const double before = ResidentKb();
    auto context = Context::Create(settings, std::make_shared<IdleMachine>());
    const automation::ObjectRef object = context;
    for (int i = 0; i < commands; ++i) {
      automation::Call(object, QStringLiteral("CommandPost"),
                       {automation::Variant(QStringLiteral("PT 50,0,-10,1,0,0,2")), false, false});
    }
    grown = ResidentKb() - before;
    calls = context->CallLog().size();
    kept = context->Commands().size();
  }
  state.counters["calls kept"] = static_cast<double>(calls);
  state.counters["commands kept"] = static_cast<double>(kept);
  state.counters["resident kB grown"] = grown;
  state.counters["per command"] =
      benchmark::Counter(static_cast<double>(commands),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A session of 200 000 commands, with the default bound and without one.
BENCHMARK(PostCommands)
    ->Args({4096, 200000})
    ->Args({0, 200000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
