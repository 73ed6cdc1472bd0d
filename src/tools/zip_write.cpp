/*
 * Builds a zip archive wholly in memory and then hands the finished bytes to an atomic file write,
 * so a failure while building leaves the target path untouched.
 */
#include "tools/zip_write.h"

#include <zip.h>

#include "platform/engine/file_utils.h"

namespace startline::tools {

namespace {

// The archive built in memory: libzip writes into a buffer source, which is
// read back once the archive is closed.
bool build_zip(const std::vector<ZipEntry>& entries, std::string& bytes, std::string& why) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  if (!z) {
    why = zip_error_strerror(&error);
    zip_error_fini(&error);
    // libzip takes over the source only when the open succeeds.
    if (buffer) zip_source_free(buffer);
    return false;
  }
  zip_error_fini(&error);
  zip_source_keep(buffer);  // outlives the archive, to be read back
  for (const auto& e : entries) {
    // The bytes are borrowed, not copied, and are read in zip_close, so the entries must stay
    // unchanged until then.
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    // With ZIP_FL_OVERWRITE a later entry replaces an earlier one of the same name.
    zip_int64_t index = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      why = "cannot add " + e.name + ": " + zip_strerror(z);
      zip_discard(z);
      zip_source_free(buffer);
      return false;
    }
    // Zip keeps the Unix mode in the upper 16 bits: 0100644 (0x81A4) is stored as 0x81A40000.
    if (e.unix_mode)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(*e.unix_mode) << 16);
  }
  if (zip_close(z) != 0) {
    why = zip_strerror(z);
    // A failed close leaves the archive open, so it still has to be discarded.
    zip_discard(z);
    zip_source_free(buffer);
    return false;
  }
  bool ok = zip_source_open(buffer) == 0;
  char chunk[64 * 1024];
  zip_int64_t n = 0;
  while (ok && (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  // n is 0 at the end of the data and negative on a read error.
  if (!ok || n < 0) why = "cannot read the archive back";
  if (ok) zip_source_close(buffer);
  zip_source_free(buffer);
  return ok && n == 0;
}

}  // namespace

bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error) {
  std::string bytes, why;
  if (!build_zip(entries, bytes, why)) {
    if (error) *error = "cannot build " + path + ": " + why;
    return false;
  }
  return engine::FileUtils::write_file_atomic(path, bytes, error);
}

}  // namespace startline::tools
