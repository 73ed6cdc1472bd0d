// Writing a zip archive from bytes in memory (the start-manifest archive).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace startline::tools {

struct ZipEntry {
  std::string name;   // as stored, "/" between folders
  std::string bytes;
  // Unix file mode to record (type and permissions); nothing recorded when unset.
  std::optional<unsigned> unix_mode;
};

// Writes the archive at `path` (replacing it only when complete), creating
// missing folders. The names
// are stored as given; checking them is the caller's business.
bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error);

}  // namespace startline::tools
