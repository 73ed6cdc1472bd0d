/*
 * Copies a folder of files to an output folder and records a content hash for each in a generated
 * Lua module, which is packed into a zip archive. publish_start_files lists and checks the whole
 * tree first, then copies in sorted order while it gathers the versions, and builds the archive
 * last from that list. A failure ends the run with an error; copies already written stay in the
 * output folder.
 */
#include "tools/cdn_publish.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/engine/file_utils.h"
#include "platform/native/safe_path.h"
#include "tools/zip_write.h"

namespace fs = std::filesystem;

namespace startline::tools {

namespace {

std::string lua_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote or backslash would end or alter the Lua literal, so each gets a backslash before it.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Whether `inner` is `outer` or lies below it.
bool is_within(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
  // Compares whole path components, so /a/bc does not count as inside /a/b, while /a/b itself
  // does.
  auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

std::string content_version(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < 6 && i < size; ++i) {
    // High half of the byte first: 0xA7 gives a, then 7.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

std::string manifest_module(const Versions& versions) {
  std::string out = "return {\n";
  for (const auto& [path, version] : versions) out += "\t[" + lua_string(path) + "] = " + lua_string(version) + ",\n";
  return out + "}\n";
}

PublishResult publish_start_files(const fs::path& source, const fs::path& out) {
  PublishResult result;
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    // A failed result must not pass on a partial list of versions.
    result.versions.clear();
    return result;
  };
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return fail("not a folder: " + source.string());
  if (is_within(out, source)) return fail("the output folder " + out.string() + " lies inside " + source.string());

  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string relative = it->path().lexically_relative(source).generic_string();
    std::string why;
    if (!native::is_safe_relative_path(relative, &why))
      return fail("refusing '" + relative + "': " + why + "; it is not a valid start-file path");
    // The whole relative path is compared, so sub/version_start.lua is still published.
    if (relative == kManifestFile || relative == kManifestArchive) {
      result.skipped.push_back(relative + ": made anew by publishing");
      continue;
    }
    files.push_back(relative);
  }
  // A listing error ends the loop above early and is reported here, before anything is copied.
  if (ec) return fail("cannot list " + source.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());

  // Files first, the manifest last: a client that fetches the archive while
  // this runs finds every file it lists already in place.
  for (const auto& relative : files) {
    auto bytes = engine::FileUtils::read_file((source / relative).string());
    if (!bytes) return fail("cannot read " + (source / relative).string());
    std::string error;
    if (!engine::FileUtils::write_file_atomic((out / relative).string(), *bytes, &error)) return fail(error);
    // Hashes the very bytes just written, so a source that changes meanwhile cannot split copy and
    // version.
    result.versions.emplace_back(relative, content_version(*bytes));
  }
  std::string error;
  if (!write_zip((out / kManifestArchive).string(), {{kManifestFile, manifest_module(result.versions), {}}}, &error))
    return fail(error);
  result.ok = true;
  return result;
}

}  // namespace startline::tools
