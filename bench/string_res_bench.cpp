// The cost of a string lookup on a loaded library (every caption and message
// goes through it; texts are read from the library again each time), of a
// formatted message, and of parsing a whole block's table at load.
// links: corvimo_text corvimo_sys
#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdlib>

#include "sys/program_folder.h"
#include "sys/string_table.h"
#include "text/string_res.h"

namespace {

void UseShippedEnglish() {
  if (std::getenv("CORVIMO_PROGRAM_DIR") == nullptr) {
    // The benchmarks live in build/bench; the tables in build/bin.
    corvimo::sys::SetProgramFolderForTesting(corvimo::sys::ProgramFolder() + "/../bin");
  }
  corvimo::text::InitStringRes();
  std::int32_t english = 1033;
  corvimo::text::SetResLanguage(english);
}

void BM_GetResString(benchmark::State& state) {
  UseShippedEnglish();
  for (auto _ : state) benchmark::DoNotOptimize(corvimo::text::GetResString(119024));
}
BENCHMARK(BM_GetResString);

void BM_FormatResString(benchmark::State& state) {
  UseShippedEnglish();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        corvimo::text::FormatResString(119047, "91: \"Object not set\"", std::int16_t{6}));
  }
}
BENCHMARK(BM_FormatResString);

void BM_MissingNumberFallsBackToBase(benchmark::State& state) {
  UseShippedEnglish();
  for (auto _ : state) benchmark::DoNotOptimize(corvimo::text::GetResString(119999));
}
BENCHMARK(BM_MissingNumberFallsBackToBase);

void BM_ParseBlock(benchmark::State& state) {
  UseShippedEnglish();
  QFile file(corvimo::sys::ProgramFolder() + "/ENU110000.DLL");
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("ENU110000.DLL not found");
    return;
  }
  const QByteArray bytes = file.readAll();
  for (auto _ : state) benchmark::DoNotOptimize(corvimo::sys::StringTable::Parse(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ParseBlock);

}  // namespace

BENCHMARK_MAIN();
