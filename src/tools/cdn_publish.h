// Publishing a start-file tree for the content-delivery server: every file
// gets a version that is a short hash of its content, the manifest module
// `version_start` lists them, and the manifest goes into the start-manifest
// archive "version_start.ios" beside copies of the files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace startline::tools {

inline constexpr const char* kManifestArchive = "version_start.ios";
inline constexpr const char* kManifestFile = "version_start.lua";

// The first 12 hexadecimal digits of the SHA-256 of the bytes.
std::string content_version(std::string_view bytes);

// path -> version, sorted by path.
using Versions = std::vector<std::pair<std::string, std::string>>;

// The data module `return { ["path"] = "version", ... }`, one entry a line.
std::string manifest_module(const Versions& versions);

struct PublishResult {
  bool ok = false;
  std::string error;
  Versions versions;
  std::vector<std::string> skipped;  // files left out, with the reason
};

// Publishes every file under `source` (recursively) into `out`: the files at
// their relative paths, then OUT/version_start.ios. A path that is not a valid
// start-file path refuses the whole tree before anything is written. A
// manifest or archive at the top of `source` is left out: publishing makes
// them anew.
PublishResult publish_start_files(const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace startline::tools
