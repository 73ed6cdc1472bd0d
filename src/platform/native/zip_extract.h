// Extracting a zip archive into a folder without letting any entry land
// outside it. Every entry is checked before anything is written: an absolute
// name, a ".." piece, a backslash, a symbolic link, a special file, or more
// entries or bytes than the limits allow refuses the whole archive. Each file
// is written atomically; an entry that inflates to more than its directory
// says, or past the limit, is cut off and refuses the archive too.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace startline::native {

struct ExtractResult {
  bool ok = false;
  std::string error;
  std::size_t files = 0;
};

// What one archive may write. The start-manifest archive holds one small
// module; these leave it room a thousand times over.
struct ExtractLimits {
  std::uint64_t max_total_bytes = 64ull << 20;
  std::size_t max_entries = 4096;
};

ExtractResult extract_zip(const std::string& archive, const std::string& target_folder,
                          const ExtractLimits& limits = {}, const std::atomic<bool>* stop = nullptr);

}  // namespace startline::native
