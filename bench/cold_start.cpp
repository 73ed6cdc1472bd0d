// A cold start with nothing to update: from process start to `startUI`, the
// client fetching and unzipping the manifest archive from a loopback server.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "start_file_batch.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  fs::path work = startline::bench::bench_scratch("cold-start");
  startline::bench::ServedStartFiles served{work};
  ~Setup() {
    served.server.reset();
    fs::remove_all(work);
  }
};

void BM_ColdStartToStartUI(benchmark::State& state) {
  static Setup setup;
  int n = 0;
  for (auto _ : state) {
    fs::path data = setup.work / ("data-" + std::to_string(n++));
    auto run = startline::testing_support::run_program(
        STARTLINE_CLI, {"boot", "--resources", setup.served.resources.string(), "--data", data.string()});
    if (run.exit_code != 0) state.SkipWithError(("boot failed: " + run.err).c_str());
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdStartToStartUI)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
