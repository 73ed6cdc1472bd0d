// Checking every shipped sprite-sheet table module against its catalogue
// entry, as `startline atlas check` does (making them is in bench_atlas).
#include <benchmark/benchmark.h>

#include "atlas/catalogue.h"
#include "atlas/checker.h"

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

}  // namespace

BENCHMARK_MAIN();
