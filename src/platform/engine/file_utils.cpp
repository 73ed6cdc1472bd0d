/*
 * Resolves file names through an ordered list of folders and wraps the file operations around it.
 * Folder strings are stored absolute and with a closing slash, so a lookup is plain concatenation
 * followed by a check on disk. Whole-file writes go through AtomicFile, which in turn takes its
 * temporary names from temporary_sibling; is_abandoned_temporary parses those same names, so the
 * two must change together. Errors come back as return values, mostly by way of std::error_code.
 */
#include "platform/engine/file_utils.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/engine/atomic_file.h"

namespace fs = std::filesystem;

namespace startline::engine {

namespace {
std::string with_slash(std::string p) {
  // Makes "/a" and "/a/" the same string, which the duplicate check in add_search_path relies on.
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}
std::string absolute_of(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  // The normalisation works on the text alone: "/a/../b" becomes "/b" without following symbolic
  // links.
  return (ec ? p : abs).lexically_normal().string();
}
}  // namespace

FileUtils::FileUtils(fs::path resources_root, fs::path writable_path)
    : resources_(with_slash(absolute_of(resources_root))), writable_(with_slash(absolute_of(writable_path))) {
  search_paths_.push_back(resources_);
}

void FileUtils::add_search_path(const std::string& path, bool front) {
  // The empty test also guards front(); an empty path yields the resources root itself.
  std::string full = path.empty() || path.front() != '/' ? resources_ + path : path;
  full = with_slash(full);
  // A folder already listed keeps its place, even when front is set.
  if (std::find(search_paths_.begin(), search_paths_.end(), full) != search_paths_.end()) return;
  if (front) {
    search_paths_.insert(search_paths_.begin(), full);
  } else {
    search_paths_.push_back(full);
  }
}

std::optional<std::string> FileUtils::full_path_for(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/') {
    if (is_file(name)) return name;
    return std::nullopt;
  }
  // A hit is returned without looking at the disk or the search order again, so changes to either
  // show up only after a purge. Misses are not stored, so a file created later is found.
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  for (const auto& dir : search_paths_) {
    std::string candidate = dir + name;
    if (is_file(candidate)) {
      cache_.emplace(name, candidate);
      return candidate;
    }
  }
  return std::nullopt;
}

bool FileUtils::is_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool FileUtils::is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileUtils::create_directories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Judged by what is there, not by ec, so a folder that already existed counts as success.
  return is_directory(path);
}

bool FileUtils::remove_file(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // symlink_status does not follow links, so a dangling link still counts as present. A file that
  // was missing from the start counts as removed.
  return !fs::exists(fs::symlink_status(path, ec));
}

std::optional<std::string> FileUtils::read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file sets failbit on buf, not badbit on in, so it comes back as an empty string and
  // not as nullopt.
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

namespace {
constexpr std::string_view kTemporaryMark = ".part-";
}  // namespace

std::string FileUtils::temporary_sibling(const std::string& path) {
  // The counter separates threads and repeated writes within a process, the PID separates
  // processes: "a.txt" in process 4321 first gives "a.txt.part-4321-0". Atomic, since calls may
  // come from several threads.
  static std::atomic<unsigned> counter{0};
  return std::string(path).append(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool FileUtils::is_abandoned_temporary(std::string_view file_name) {
  // Takes the last mark, because the target's own name may contain one: "x.part-1-2.part-77-0"
  // belongs to process 77.
  std::size_t mark = file_name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) return false;
  // Exactly "PID-N" after the mark, as temporary_sibling makes it: a start
  // file that merely has ".part-" in its name is never taken for one.
  std::string_view rest = file_name.substr(mark + kTemporaryMark.size());
  std::size_t dash = rest.find('-');
  auto digits = [](std::string_view s) {
    // At most nine digits, so the largest value, 999999999, fits a 32-bit pid_t in the loop below.
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return false;
  pid_t pid = 0;
  for (char c : rest.substr(0, dash)) pid = pid * 10 + (c - '0');
  // kill with PID 0 would address the whole process group, so 0 is ruled out first. Signal 0 below
  // delivers nothing and only tests whether the process exists.
  if (pid <= 0 || pid == ::getpid()) return false;
  // A process that still runs (or that we may not signal) may still be writing.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void FileUtils::remove_leftovers(const std::string& dir, bool whole_files_too, bool in_folders) {
  // Each increment overwrites ec, so a file that cannot be removed does not end the sweep, while a
  // failing walk does.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The iterator forgets this request when it advances, so it is repeated for every entry.
    if (!in_folders) it.disable_recursion_pending();
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    bool temporary = name.find(kTemporaryMark) != std::string::npos;
    // A temporary of a running process stays, even with whole_files_too.
    if (temporary ? is_abandoned_temporary(name) : whole_files_too) fs::remove(it->path(), ec);
  }
}

FileUtils::Move FileUtils::move_file(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return Move::Moved;
  // EXDEV is kept apart because a caller can still copy the bytes in that case.
  return errno == EXDEV ? Move::OtherFileSystem : Move::Failed;
}

bool FileUtils::flush_file_system(const std::string& path) {
  // syncfs accepts any descriptor on the file system, so opening for reading is enough.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::syncfs(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool FileUtils::write_file_atomic(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file(path);
  // Empty bytes still produce an empty file, since write opens before it looks at the size.
  if (file.write(bytes.data(), bytes.size()) && file.commit(AtomicFile::Durability::OnDisk)) return true;
  if (error) *error = file.error();
  return false;
}

}  // namespace startline::engine
