// Scratch folders and whole-file reads and writes for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace startline::testing_support {

// A fresh empty folder under the system's temporary folder
// ("startline-<label>-<pid>-<n>"), removed with everything in it at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& label = "test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// A path named after the running test ("<temp>/<folder>/<suite>.<test>"),
// with nothing at it: what a fixture gives a runtime as its writable folder.
std::filesystem::path path_for_current_test(const std::string& folder);

// Writes `bytes` as the whole file, creating the folders above it; throws when it cannot.
void write_file(const std::filesystem::path& path, const std::string& bytes);
// The whole file; throws when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Files under `dir` (recursively) whose names mark them as half-written
// (".part-" in the name): none may stay once a download or a copy is over.
std::vector<std::string> leftovers(const std::filesystem::path& dir);

}  // namespace startline::testing_support
