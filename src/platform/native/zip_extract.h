// Extracting a zip archive into a folder without letting any entry land
// outside it. Every entry is checked before anything is written: an absolute
// name, a ".." piece, a backslash, a symbolic link or a special file refuses
// the whole archive. Each file is written atomically.
#pragma once

#include <atomic>
#include <string>

namespace startline::native {

struct ExtractResult {
  bool ok = false;
  std::string error;
  std::size_t files = 0;
};

ExtractResult extract_zip(const std::string& archive, const std::string& target_folder,
                          const std::atomic<bool>* stop = nullptr);

}  // namespace startline::native
