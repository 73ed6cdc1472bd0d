/*
 * Streams bytes from a reader function into an AtomicFile and commits it to disk once the reader
 * signals the end. Copying a file is the same loop with fread as the reader. Failures come back as
 * false, with the reason in `error` unless that is null.
 */
#include "platform/native/file_copy.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/engine/atomic_file.h"

namespace startline::native {

bool write_stream_atomic(const std::string& target, const std::function<long long(char*, std::size_t)>& read,
                         std::string* error) {
  engine::AtomicFile out(target);
  std::vector<char> buffer(64 * 1024);
  bool ok = out.open();
  while (ok) {
    long long n = read(buffer.data(), buffer.size());
    if (n < 0) {
      out.discard();
      if (error) *error = "cannot read the source";
      return false;
    }
    if (n == 0) break;
    ok = out.write(buffer.data(), static_cast<std::size_t>(n));
  }
  if (ok && out.commit(engine::AtomicFile::Durability::OnDisk)) return true;
  if (error) *error = out.error();
  return false;
}

bool copy_file_atomic(const std::string& source, const std::string& target, std::string* error) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) {
    if (error) *error = "cannot read " + source + ": " + std::strerror(errno);
    return false;
  }
  bool ok = write_stream_atomic(
      target,
      [in](char* buf, std::size_t size) -> long long {
        std::size_t n = std::fread(buf, 1, size, in);
        // fread gives 0 both at the end and on an error, so ferror decides which it was.
        if (n == 0 && std::ferror(in)) return -1;
        return static_cast<long long>(n);
      },
      error);
  std::fclose(in);
  // The prefix must match the text set in write_stream_atomic; write errors keep their own
  // message.
  if (!ok && error && error->rfind("cannot read the source", 0) == 0) *error = "cannot read " + source;
  return ok;
}

}  // namespace startline::native
