/*
 * Gives tests folders of their own and whole-file access that throws on failure, so a broken setup
 * stops a test instead of giving it wrong data. Clean-up and the search for leftovers are more
 * lenient: the first ignores errors and the second takes a missing folder as empty.
 */
#include "support/files.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace startline::testing_support {

ScratchDir::ScratchDir(const std::string& label) {
  static std::atomic<int> counter{0};
  // The process id separates test programs running side by side, and the counter separates folders
  // within one process.
  path_ = fs::temp_directory_path() /
          ("startline-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A crashed earlier process with the same id may have left this folder behind.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The form with an error code is used because a destructor must not throw.
  fs::remove_all(path_, ec);
}

fs::path path_for_current_test(const std::string& folder) {
  // This is null outside a running test, so call it from a test or its fixture only.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path p = fs::path(::testing::TempDir()) / folder / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(p);
  return p;
}

void write_file(const fs::path& path, const std::string& bytes) {
  // A bare file name has an empty parent path, which cannot be created.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buf;
  buf << in.rdbuf();
  return std::move(buf).str();
}

std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".part-") != std::string::npos) out.push_back(e.path().string());
  return out;
}

}  // namespace startline::testing_support
