/*
 * Unpacks a zip archive in two passes over one open libzip handle. The first reads the directory
 * only, checks the entries and gathers them in a list; the target folder is not created until the
 * whole list has passed. The second walks that list in archive order, makes the folders and
 * streams each file through write_stream_atomic, counting the bytes that really come out, since
 * the sizes in the directory are only claims. The first problem in either pass ends the work with
 * a reason.
 */
#include "platform/native/zip_extract.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/native/file_copy.h"
#include "platform/native/safe_path.h"

namespace fs = std::filesystem;

namespace startline::native {

namespace {

// What the checking pass hands to the writing pass. `size` is the inflated size the directory
// declares, 0 for a folder, and the writing pass holds the data to it.
struct Entry {
  zip_uint64_t index;
  std::string name;  // relative path without a trailing "/"
  bool folder;
  zip_uint64_t size;
};

// zip_discard closes without writing anything back, and the unique_ptr runs it on each early
// return.
struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

ExtractResult failure(std::string why) {
  ExtractResult r;
  r.error = std::move(why);
  return r;
}

// The text belongs to `e`, so it is copied into a string before zip_error_fini frees it.
std::string open_error(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// The kind of file an entry made on a Unix system says it is (0 when it says nothing).
unsigned unix_file_type(zip_t* z, zip_uint64_t i) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, i, 0, &system, &attributes) != 0) return 0;
  if (system != ZIP_OPSYS_UNIX) return 0;
  // The high 16 bits hold the Unix mode: attributes of 0xA1FF0000 give 0xA1FF, and S_IFMT leaves
  // 0xA000, a symbolic link.
  return (attributes >> 16) & S_IFMT;
}

// Creates the folders of `relative` under `root` one by one, refusing any
// piece that is there but is not a real folder: a symbolic link put there
// earlier must not lead the extraction outside.
bool make_folders(const fs::path& root, const std::string& relative, std::string& error) {
  fs::path at = root;
  for (const auto& piece : fs::path(relative)) {
    at /= piece;
    struct stat st;
    // lstat reports a link itself, where stat would follow it; a link thus fails S_ISDIR even when
    // it points to a folder.
    if (::lstat(at.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      error = at.string() + " is there and is not a folder";
      return false;
    }
    if (errno != ENOENT || (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST)) {
      error = "cannot create folder " + at.string();
      return false;
    }
  }
  return true;
}

}  // namespace

ExtractResult extract_zip(const std::string& archive, const std::string& target_folder, const ExtractLimits& limits,
                          const std::atomic<bool>* stop) {
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> z(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!z) return failure("cannot open " + archive + ": " + open_error(code));

  zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count < 0 || static_cast<zip_uint64_t>(count) > limits.max_entries)
    return failure("refused " + archive + ": it holds " + std::to_string(count) + " entries, more than the " +
                   std::to_string(limits.max_entries) + " allowed");
  std::vector<Entry> entries;
  zip_uint64_t declared = 0;
  for (zip_int64_t n = 0; n < count; ++n) {
    auto i = static_cast<zip_uint64_t>(n);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return failure("cannot read entry " + std::to_string(n) + " of " + archive);
    std::string name = st.name;
    bool folder = !name.empty() && name.back() == '/';
    // The slash goes before the check, which would refuse "docs/" for its empty last piece. A lone
    // "/" becomes empty and is refused for that.
    std::string relative = folder ? name.substr(0, name.size() - 1) : name;
    std::string why;
    if (!is_safe_relative_path(relative, &why))
      return failure("refused entry '" + name + "' of " + archive + ": " + why + ", it would land outside " +
                     target_folder);
    unsigned type = unix_file_type(z.get(), i);
    if (type == S_IFLNK) return failure("refused entry '" + name + "' of " + archive + ": it is a symbolic link");
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
      return failure("refused entry '" + name + "' of " + archive + ": it is not a plain file");
    if (type == S_IFDIR) folder = true;
    if (!folder && !(st.valid & ZIP_STAT_SIZE))
      return failure("refused entry '" + name + "' of " + archive + ": its size is unknown");
    zip_uint64_t size = folder ? 0 : st.size;
    // Capping each size at one past the limit keeps a huge claim from wrapping the sum: with a
    // limit of 100 and 60 counted so far, a claim of 2^64-1 adds 101, and 161 is refused.
    declared += std::min<zip_uint64_t>(size, limits.max_total_bytes + 1);
    if (declared > limits.max_total_bytes)
      return failure("refused " + archive + ": its entries would write more than the " +
                     std::to_string(limits.max_total_bytes) + " bytes allowed");
    entries.push_back({i, relative, folder, size});
  }

  std::error_code ec;
  fs::create_directories(target_folder, ec);
  if (!fs::is_directory(target_folder, ec)) return failure("cannot create folder " + target_folder);
  fs::path root(target_folder);

  ExtractResult result;
  zip_uint64_t written = 0;
  for (const Entry& e : entries) {
    // Looked at between entries, so a file under way is finished first; files already extracted
    // stay in place.
    if (stop && *stop) return failure("stopped");
    std::string error;
    if (e.folder) {
      if (!make_folders(root, e.name, error)) return failure(error);
      continue;
    }
    fs::path parent = fs::path(e.name).parent_path();
    // An archive may list "a/b.txt" with no entry for "a", so the parents are made here as well.
    if (!parent.empty() && !make_folders(root, parent.string(), error)) return failure(error);
    zip_file_t* file = zip_fopen_index(z.get(), e.index, 0);
    if (!file) return failure("cannot read '" + e.name + "' of " + archive + ": " + zip_strerror(z.get()));
    zip_uint64_t total = 0;
    std::string read_error;
    bool ok = write_stream_atomic(
        (root / e.name).string(),
        [&](char* buf, std::size_t size) -> long long {
          zip_int64_t n = zip_fread(file, buf, size);
          if (n < 0) {
            read_error = zip_file_strerror(file);
            return -1;
          }
          // A read of 0 marks the end of the data, the one point where too few bytes can show.
          if (n == 0 && total != e.size) {
            read_error = "the entry is shorter than it says";
            return -1;
          }
          total += static_cast<zip_uint64_t>(n);
          written += static_cast<zip_uint64_t>(n);
          // `total` counts this entry and `written` the whole archive. Both are tested before the
          // chunk is handed over: for a declared size of 10, a chunk that brings total to 12 is
          // refused.
          if (total > e.size || written > limits.max_total_bytes) {
            read_error = "the entry is longer than it says";
            return -1;
          }
          return n;
        },
        &error);
    zip_fclose(file);
    // When the callback above stopped the copy, read_error holds the actual cause, so it goes
    // before the writer's own error.
    if (!ok)
      return failure("cannot extract '" + e.name + "' of " + archive + ": " +
                     (read_error.empty() ? error : read_error));
    ++result.files;
  }
  result.ok = true;
  return result;
}

}  // namespace startline::native
