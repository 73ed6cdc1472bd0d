// The start-file batch the update benchmarks fetch: 500 small modules and 20
// pages of 2 MB under a scratch folder, and the curl tool fetching a list of
// addresses 16 at a time, the yardstick they are held against.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/run_program.h"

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

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace startline::bench
