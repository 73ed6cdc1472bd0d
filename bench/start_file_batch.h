// What the start-up benchmarks share: the start-file batch (500 small modules
// and 20 pages of 2 MB), a client whose packaged files point at a loopback
// server of its start files, and the curl tool fetching a list of addresses
// 16 at a time, the yardstick they are held against.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "tools/cdn_publish.h"
#include "tools/cdn_server.h"

namespace startline::bench {

inline constexpr int kSmallFiles = 500;
inline constexpr int kLargeFiles = 20;
inline constexpr std::size_t kLargeSize = 2 * 1024 * 1024;

// Writes the batch's files under `tree` and returns their relative paths.
inline std::vector<std::string> write_start_file_batch(const std::filesystem::path& tree) {
  std::vector<std::string> paths;
  std::mt19937 rng(7);
  auto put = [&](const std::string& rel, std::size_t size) {
    std::filesystem::path p = tree / rel;
    std::filesystem::create_directories(p.parent_path());
    std::string bytes(size, ' ');
    for (auto& c : bytes) c = static_cast<char>(rng());
    std::ofstream(p, std::ios::binary) << bytes;
    paths.push_back(rel);
  };
  for (int i = 0; i < kSmallFiles; ++i)
    put("scripts/mod" + std::to_string(i % 25) + "/file" + std::to_string(i) + ".lua", 200 + rng() % 4000);
  for (int i = 0; i < kLargeFiles; ++i) put("UI/pages/page" + std::to_string(i) + ".png", kLargeSize);
  return paths;
}

// A scratch folder named after the benchmark and this process.
inline std::filesystem::path bench_scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("startline-bench-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// curl fetching each (address, file) of `fetches`, 16 at a time, into fresh
// files. Seconds taken; `error` says why it failed.
inline double curl_parallel(const std::vector<std::pair<std::string, std::filesystem::path>>& fetches,
                            const std::filesystem::path& config, std::string& error) {
  {
    std::ofstream cfg(config);
    for (const auto& [url, out] : fetches) cfg << "url = \"" << url << "\"\noutput = \"" << out.string() << "\"\n";
  }
  const std::vector<std::string> args{"--parallel", "--parallel-max", "16", "--no-progress-meter", "--silent",
                                      "--show-error", "--fail", "--create-dirs", "-K", config.string()};
  auto start = std::chrono::steady_clock::now();
  auto curl = testing_support::run_program("curl", args);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (curl.exit_code != 0) error = "curl failed: " + curl.err;
  return seconds;
}

// A client's packaged files copied to WORK/res, and a server on loopback of
// what it would fetch: the packaged start files as they are, and what `more`
// writes into the tree, published to WORK/cdn. The copied configuration's
// `Cdn` points at the server.
struct ServedStartFiles {
  std::filesystem::path resources;
  std::unique_ptr<tools::CdnServer> server;

  explicit ServedStartFiles(const std::filesystem::path& work,
                            const std::function<void(const std::filesystem::path& tree)>& more = {})
      : resources(work / "res") {
    namespace fs = std::filesystem;
    fs::copy(STARTLINE_RES_DIR, resources, fs::copy_options::recursive);
    fs::path tree = work / "tree";
    for (const char* p : {"config.lua", "config/ResDownloadVersion.lua", "UI/start/load/bg_in.jpg"}) {
      fs::create_directories((tree / p).parent_path());
      fs::copy_file(resources / p, tree / p);
    }
    if (more) more(tree);
    auto published = tools::publish_start_files(tree, work / "cdn");
    if (!published.ok) throw std::runtime_error(published.error);
    server = std::make_unique<tools::CdnServer>(work / "cdn");
    server->start("127.0.0.1", 0);
    std::ofstream(resources / "config.lua", std::ios::app) << "\nConfig.Cdn = \"" << server->base_url() << "\"\n";
  }
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace startline::bench
