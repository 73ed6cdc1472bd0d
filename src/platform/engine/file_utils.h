// The engine's file utilities: the writable path, the resources root, the
// ordered search paths with a lookup cache, and the file operations the client
// needs (folders, removal, atomic writes).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace startline::engine {

class FileUtils {
 public:
  FileUtils(std::filesystem::path resources_root, std::filesystem::path writable_path);

  // The writable directory, always ending with "/".
  const std::string& writable_path() const { return writable_; }
  // The packaged files, ending with "/".
  const std::string& resources_root() const { return resources_; }

  // The search paths in lookup order; at first only the resources root.
  // A relative path is taken under the resources root. `front` puts the path
  // ahead of every other one (the packaged files included); otherwise it goes
  // last. A path already on the list is not added twice.
  void add_search_path(const std::string& path, bool front = false);
  const std::vector<std::string>& search_paths() const { return search_paths_; }

  // The full path of a file named relative to the search paths, the first
  // search path that has it winning. An absolute path is returned when the
  // file exists. Found lookups are cached until `purge_cached_entries`.
  std::optional<std::string> full_path_for(const std::string& name);
  void purge_cached_entries() { cache_.clear(); }
  std::size_t cached_entries() const { return cache_.size(); }

  static bool is_file(const std::string& path);
  static bool is_directory(const std::string& path);
  // Creates the folder and every missing folder above it; true when it is there.
  static bool create_directories(const std::string& path);
  // True when the file is gone afterwards.
  static bool remove_file(const std::string& path);
  static std::optional<std::string> read_file(const std::string& path);
  // Writes to a temporary file beside `path`, then renames it into place, so a
  // reader never sees half a file. Creates missing folders. On failure returns
  // false with a reason in `error` and leaves `path` as it was.
  static bool write_file_atomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
  // A unique temporary name beside `path` ("path.part-PID-N").
  static std::string temporary_sibling(const std::string& path);
  // Whether a file name is a temporary sibling whose process has ended: what
  // a process killed while writing leaves behind.
  static bool is_abandoned_temporary(std::string_view file_name);
  // Removes in `dir` (and, with `in_folders`, all its folders) the abandoned
  // temporaries and, with `whole_files_too`, every other file; folders stay.
  static void remove_leftovers(const std::string& dir, bool whole_files_too, bool in_folders = true);

  // Renames a file, replacing the target, without copying its bytes; cannot
  // when the two lie on different file systems (OtherFileSystem).
  enum class Move { Moved, OtherFileSystem, Failed };
  static Move move_file(const std::string& from, const std::string& to);
  // Forces everything written to the file system that holds `path` to the
  // disk: one flush for a whole batch of files instead of one per file.
  static bool flush_file_system(const std::string& path);

 private:
  std::string resources_;
  std::string writable_;
  std::vector<std::string> search_paths_;
  std::unordered_map<std::string, std::string> cache_;
};

}  // namespace startline::engine
