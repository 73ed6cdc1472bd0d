#include "tools/zip_write.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>

#include "platform/engine/file_utils.h"

namespace startline::tools {

bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // libzip writes its own temporary file and renames it on close; building
  // under a name of ours as well keeps a half-built archive out of `path`
  // even when the process dies between entries.
  std::string parent = std::filesystem::path(path).parent_path().string();
  if (!parent.empty() && !engine::FileUtils::create_directories(parent)) return fail("cannot create folder " + parent);
  std::string temp = engine::FileUtils::temporary_sibling(path);
  int code = 0;
  zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) return fail("cannot create " + path);
  for (const auto& e : entries) {
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      std::string why = zip_strerror(z);
      zip_discard(z);
      return fail("cannot add " + e.name + " to " + path + ": " + why);
    }
    if (e.unix_mode)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(*e.unix_mode) << 16);
  }
  if (zip_close(z) != 0) {
    std::string why = zip_strerror(z);
    zip_discard(z);
    std::remove(temp.c_str());
    return fail("cannot write " + path + ": " + why);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail("cannot rename into " + path);
  }
  return true;
}

}  // namespace startline::tools
