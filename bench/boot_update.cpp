// A real update through `startline boot`, the whole process from its start to
// `startUI`: the manifest archive, 500 small start files and 20 of 2 MB from a
// loopback server, the install, the reload and the second check. Side by side
// with the curl tool fetching the same addresses from the same server, 16 at
// a time. Prints both medians and the ratio boot / curl.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "start_file_batch.h"
#include "support/run_program.h"
#include "tools/cdn_publish.h"

namespace fs = std::filesystem;
using startline::bench::median;

namespace {

struct Setup {
  fs::path work = startline::bench::bench_scratch("boot-update");
  std::vector<std::string> paths;
  startline::bench::ServedStartFiles served{
      work, [this](const fs::path& tree) { paths = startline::bench::write_start_file_batch(tree); }};
  ~Setup() {
    served.server.reset();
    fs::remove_all(work);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

std::vector<double> boot_seconds, curl_seconds;

double run_boot(benchmark::State& state, int n) {
  Setup& s = setup();
  fs::path data = s.work / ("data-" + std::to_string(n));
  auto start = std::chrono::steady_clock::now();
  auto run = startline::testing_support::run_program(
      STARTLINE_CLI, {"boot", "--resources", s.served.resources.string(), "--data", data.string()});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.exit_code != 0) state.SkipWithError(("boot failed: " + run.err).c_str());
  for (const auto& rel : s.paths)
    if (!fs::exists(data / "download" / rel)) state.SkipWithError(("not installed: " + rel).c_str());
  fs::remove_all(data);
  return seconds;
}

double run_curl(benchmark::State& state) {
  Setup& s = setup();
  fs::path out = s.work / "curl";
  std::vector<std::pair<std::string, fs::path>> fetches{
      {s.served.server->base_url() + startline::tools::kManifestArchive, out / startline::tools::kManifestArchive}};
  for (const auto& rel : s.paths) fetches.emplace_back(s.served.server->base_url() + rel, out / rel);
  fs::remove_all(out);
  std::string error;
  double seconds = startline::bench::curl_parallel(fetches, s.work / "curl.cfg", error);
  if (!error.empty()) state.SkipWithError(error.c_str());
  fs::remove_all(out);
  return seconds;
}

// Each iteration runs both, one after the other, so that both meet the same
// load on a busy machine; the iteration's time is boot's.
void BM_BootAgainstCurl(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    double boot = run_boot(state, n++);
    double curl = run_curl(state);
    boot_seconds.push_back(boot);
    curl_seconds.push_back(curl);
    state.SetIterationTime(boot);
  }
  state.counters["curl_ms"] = median(curl_seconds) * 1000;
}

}  // namespace

BENCHMARK(BM_BootAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(11)->UseManualTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setup();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double boot = median(boot_seconds), curl = median(curl_seconds);
  if (boot > 0 && curl > 0)
    std::printf("update of %d small files and %d of 2 MB: boot %.1f ms, curl %.1f ms, ratio %.2f\n",
                startline::bench::kSmallFiles, startline::bench::kLargeFiles, boot * 1000, curl * 1000, boot / curl);
  return 0;
}
