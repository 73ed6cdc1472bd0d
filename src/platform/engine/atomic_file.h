// Writing a file so that no reader ever sees half of it: the bytes go to a
// temporary file beside the target (FileUtils::temporary_sibling), which is
// renamed into place only once complete. Dropped without `commit`, it removes
// the temporary file and leaves the target as it was. A step that fails fails
// every later one with the same error: bytes after a lost write never reach
// the target. Every write of a whole file in the client goes through it.
#pragma once

#include <cstdio>
#include <string>

namespace startline::engine {

class AtomicFile {
 public:
  explicit AtomicFile(std::string target) : target_(std::move(target)) {}
  ~AtomicFile() { discard(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the target's missing folders and opens the temporary file.
  bool open();
  bool is_open() const { return file_ != nullptr; }
  // Appends; opens first when not open yet.
  bool write(const void* data, std::size_t size);
  // How far the bytes go before the rename: to the operating system only; on
  // their way to the disk, so that a flush of the file system later finds
  // little left to write; or on the disk.
  enum class Durability { Cached, WriteBack, OnDisk };
  // Flushes, closes and renames into place, replacing what is there. Opens
  // first when not open yet (an empty file). On failure the target is left as
  // it was.
  bool commit(Durability durability);
  // Closes and removes the temporary file; the target is left as it was.
  void discard();

  const std::string& target() const { return target_; }
  // Why a step failed; empty while none has.
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string why);

  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace startline::engine
