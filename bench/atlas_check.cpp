// The sprite-sheet tools on the whole catalogue: checking every shipped table
// module against its entry, and making every table from the catalogue.
#include <benchmark/benchmark.h>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/synthesizer.h"

namespace {

using namespace startline::atlas;

void BM_CheckAllTables(benchmark::State& state) {
  const Catalogue& catalogue = builtin_catalogue();
  for (auto _ : state) {
    CheckReport report = check_resources(catalogue, STARTLINE_RES_DIR);
    if (!report.ok()) state.SkipWithError("the shipped tables fail their check");
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_CheckAllTables)->Unit(benchmark::kMillisecond);

void BM_SynthesizeAllTables(benchmark::State& state) {
  const Catalogue& catalogue = builtin_catalogue();
  for (auto _ : state) benchmark::DoNotOptimize(synthesize(catalogue));
}
BENCHMARK(BM_SynthesizeAllTables)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
