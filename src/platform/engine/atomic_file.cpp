/*
 * Gathers bytes in a temporary file and swaps it in for the target on commit. Both write and
 * commit go through open, which creates the file on first use and refuses once error_ is set.
 * Failures pass through fail, which records the reason and lets discard close and remove what was
 * begun.
 */
#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/file_utils.h"

namespace startline::engine {

bool AtomicFile::fail(std::string why) {
  error_ = std::move(why);
  discard();
  return false;
}

bool AtomicFile::open() {
  if (file_) return true;
  if (!error_.empty()) return false;
  std::filesystem::path parent = std::filesystem::path(target_).parent_path();
  if (!parent.empty() && !FileUtils::create_directories(parent.string()))
    return fail("cannot create folder " + parent.string());
  temporary_ = FileUtils::temporary_sibling(target_);
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (!file_) return fail("cannot write " + temporary_ + ": " + std::strerror(errno));
  return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (!open()) return false;
  // A size of 0 skips fwrite, so data may then be null; the file has still been opened.
  if (size > 0 && std::fwrite(data, 1, size, file_) != size)
    return fail("cannot write " + temporary_ + ": " + std::strerror(errno));
  return true;
}

bool AtomicFile::commit(Durability durability) {
  if (!open()) return false;
  // fsync covers only what the kernel has received, so the stdio buffer must be emptied first.
  bool ok = std::fflush(file_) == 0;
  if (ok && durability == Durability::OnDisk) ok = ::fsync(::fileno(file_)) == 0;
  // Only a hint: the write-out starts and nothing waits for it.
  if (ok && durability == Durability::WriteBack) ::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
  // fclose stands left of && so that it runs even after an earlier step failed.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) return fail("cannot write " + temporary_ + ": " + std::strerror(errno));
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
    return fail("cannot rename into " + target_ + ": " + std::strerror(errno));
  // With the name cleared, the discard in the destructor has nothing to remove.
  temporary_.clear();
  return true;
}

void AtomicFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

}  // namespace startline::engine
