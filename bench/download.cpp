// One start-file batch from a loopback server, side by side: our downloader
// (libcurl multi on one worker thread, reports through the main-thread loop)
// against the curl tool fetching the same addresses with 16 in parallel.
// Prints both times and the ratio ours / curl.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/native/download_service.h"
#include "platform/native/install.h"
#include "platform/script/make.h"
#include "start_file_batch.h"
#include "tools/cdn_server.h"

namespace fs = std::filesystem;
using startline::script::Host;
using startline::script::Value;

namespace {

using startline::bench::kLargeFiles;
using startline::bench::kSmallFiles;

// Members are initialised in the order they stand, so the files are written under root/tree before
// the constructor body builds a server over that folder. Keep `root` first, as `paths` is made
// from it.
struct Batch {
  fs::path root = startline::bench::bench_scratch("download");  // tree/, ours/, curl/
  std::vector<std::string> paths = startline::bench::write_start_file_batch(root / "tree");
  std::unique_ptr<startline::tools::CdnServer> server;

  Batch() {
    server = std::make_unique<startline::tools::CdnServer>(root / "tree");
    server->start();
  }
  // The server stops before the folder it serves is removed.
  ~Batch() {
    server->stop();
    fs::remove_all(root);
  }
  std::string url(const std::string& rel) const { return server->base_url() + rel; }
};

// Built on the first call and kept until the program exits, so every run of both benchmarks
// fetches the same files from the same server.
Batch& batch() {
  static Batch b;
  return b;
}

// Seconds per iteration, read by main after the runs. Runs with syncing go to their own list, so
// they don't shift the main ratio.
std::vector<double> ours_seconds, synced_seconds, curl_seconds;

// Checks by name that each file of the batch exists under `dir`. The first one missing marks the
// run as failed, and the rest are not looked at.
void check_complete(benchmark::State& state, const fs::path& dir) {
  for (const auto& rel : batch().paths)
    if (!fs::exists(dir / rel)) {
      state.SkipWithError(("missing " + (dir / rel).string()).c_str());
      return;
    }
}

// Each iteration builds a new runtime and an empty output folder, then drives the downloader
// through script calls as a script would. The setup stays outside the measured time.
void BM_Downloader(benchmark::State& state) {
  Batch& b = batch();
  for (auto _ : state) {
    fs::path out = b.root / "ours";
    fs::remove_all(out);
    startline::engine::RuntimeSettings s;
    s.resources_root = b.root / "tree";
    s.writable_path = b.root / "data";
    startline::engine::Runtime runtime(s);
    startline::native::install(runtime);
    bool synced = state.range(0) != 0;
    if (synced) {
      auto* service = runtime.service<startline::native::DownloadService>();
      // The options are read, changed in one field and set again, so the others keep their values.
      auto o = service->options();
      o.sync_files = true;
      service->set_options(o);
    }
    Host& host = runtime.host();
    Value d = host.call_method(host.global("PAssetsManager"), "new");
    // Paired with the `release` after the clock has stopped.
    host.call_method(d, "retain");
    host.call_method(d, "setConnectionTimeout", {Value(3)});
    // `done` counts every report and `failed` those with a nonzero first argument. If 3 of the 520
    // files fail, `done` still reaches 520 and the wait below ends, with `failed` at 3.
    int done = 0, failed = 0;
    host.call_method(d, "setDelegateCall", {startline::script::function("delegate", [&](Host&, std::span<const Value> a) {
                       ++done;
                       if (a[0].as_number() != 0) ++failed;
                       return Value();
                     })});
    // The clock covers queueing the files as well as waiting for them.
    auto start = std::chrono::steady_clock::now();
    for (const auto& rel : b.paths) host.call_method(d, "DownloadFile", {Value(b.url(rel)), Value((out / rel).string())});
    // The wait gives up after 120 seconds. Files that haven't arrived by then are caught by
    // `check_complete`.
    runtime.run_until([&] { return done == static_cast<int>(b.paths.size()); }, std::chrono::seconds(120));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed) state.SkipWithError("some downloads failed");
    host.call_method(d, "release");
    check_complete(state, out);
    (synced ? synced_seconds : ours_seconds).push_back(seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["files"] = static_cast<double>(b.paths.size());
}

void BM_CurlTool(benchmark::State& state) {
  Batch& b = batch();
  // The list is the same for each iteration, so it is built once, outside the loop.
  std::vector<std::pair<std::string, fs::path>> fetches;
  for (const auto& rel : b.paths) fetches.emplace_back(b.url(rel), b.root / "curl" / rel);
  for (auto _ : state) {
    // Without this, files left by the previous iteration would satisfy `check_complete` even if
    // curl fetched nothing.
    fs::remove_all(b.root / "curl");
    std::string error;
    double seconds = startline::bench::curl_parallel(fetches, b.root / "curl.cfg", error);
    if (!error.empty()) state.SkipWithError(error.c_str());
    check_complete(state, b.root / "curl");
    curl_seconds.push_back(seconds);
    state.SetIterationTime(seconds);
  }
}

using startline::bench::median;

}  // namespace

// Argument 1: every file flushed to the disk before its rename (off by default).
BENCHMARK(BM_Downloader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_CurlTool)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Writes the files and starts the server before any benchmark runs, and only once the arguments
  // are accepted.
  batch();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Setting SAMPLES to anything prints the single times in milliseconds to stderr, apart from the
  // results on stdout.
  if (std::getenv("SAMPLES")) {
    for (double x : ours_seconds) std::fprintf(stderr, "ours %.1f\n", x * 1000);
    for (double x : curl_seconds) std::fprintf(stderr, "curl %.1f\n", x * 1000);
  }
  // `median` gives 0 for an empty list, so the comparison is left out when a filter kept either
  // side from running. With seven samples it takes index 3, the fourth smallest.
  double ours = median(ours_seconds), curl = median(curl_seconds);
  if (ours > 0 && curl > 0)
    std::printf("batch of %d small files and %d of 2 MB: ours %.1f ms, curl %.1f ms, ratio %.2f\n", kSmallFiles,
                kLargeFiles, ours * 1000, curl * 1000, ours / curl);
  if (!synced_seconds.empty())
    std::printf("with an fsync per file: ours %.1f ms, ratio %.2f\n", median(synced_seconds) * 1000,
                median(synced_seconds) / curl);
  return 0;
}
