// A cold start with nothing to update: from process start to `startUI`, the
// client fetching and unzipping the manifest archive from a loopback server.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "tools/cdn_publish.h"
#include "tools/cdn_server.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  fs::path work = fs::temp_directory_path() / "startline-bench-cold-start";
  fs::path resources = work / "res";
  std::unique_ptr<startline::tools::CdnServer> server;

  Setup() {
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(STARTLINE_RES_DIR, resources, fs::copy_options::recursive);
    // The server offers exactly the packaged start files.
    fs::path tree = work / "tree";
    for (const char* p : {"config.lua", "config/ResDownloadVersion.lua", "UI/start/load/bg_in.jpg"}) {
      fs::create_directories((tree / p).parent_path());
      fs::copy_file(resources / p, tree / p);
    }
    auto published = startline::tools::publish_start_files(tree, work / "cdn");
    if (!published.ok) throw std::runtime_error(published.error);
    server = std::make_unique<startline::tools::CdnServer>(work / "cdn");
    server->start("127.0.0.1", 0);
    std::ofstream(resources / "config.lua", std::ios::app) << "\nConfig.Cdn = \"" << server->base_url() << "\"\n";
  }
  ~Setup() {
    server.reset();
    fs::remove_all(work);
  }
};

void BM_ColdStartToStartUI(benchmark::State& state) {
  static Setup setup;
  int n = 0;
  for (auto _ : state) {
    fs::path data = setup.work / ("data-" + std::to_string(n++));
    auto run = startline::testing_support::run_program(
        STARTLINE_CLI, {"boot", "--resources", setup.resources.string(), "--data", data.string()});
    if (run.exit_code != 0) state.SkipWithError(("boot failed: " + run.err).c_str());
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdStartToStartUI)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
