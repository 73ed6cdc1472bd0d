#include "platform/native/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/engine/file_utils.h"

namespace fs = std::filesystem;

namespace startline::native {

bool write_stream_atomic(const std::string& target, const std::function<long long(char*, std::size_t)>& read,
                         std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  fs::path path(target);
  std::error_code ec;
  if (path.has_parent_path() && !fs::is_directory(path.parent_path(), ec)) {
    fs::create_directories(path.parent_path(), ec);
    if (!fs::is_directory(path.parent_path(), ec)) return fail("cannot create folder " + path.parent_path().string());
  }
  std::string temp = engine::FileUtils::temporary_sibling(target);
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) return fail("cannot write " + temp + ": " + std::strerror(errno));
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  std::string why;
  while (true) {
    long long n = read(buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      why = "cannot read the source";
      break;
    }
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
      ok = false;
      why = "cannot write " + temp + ": " + std::strerror(errno);
      break;
    }
  }
  if (ok && (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0)) {
    ok = false;
    why = "cannot write " + temp + ": " + std::strerror(errno);
  }
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = "cannot write " + temp + ": " + std::strerror(errno);
  }
  if (ok) {
    fs::rename(temp, path, ec);
    if (ec) {
      ok = false;
      why = "cannot rename into " + target + ": " + ec.message();
    }
  }
  if (!ok) {
    std::remove(temp.c_str());
    return fail(why);
  }
  return true;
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
        if (n == 0 && std::ferror(in)) return -1;
        return static_cast<long long>(n);
      },
      error);
  std::fclose(in);
  if (!ok && error && error->rfind("cannot read the source", 0) == 0) *error = "cannot read " + source;
  return ok;
}

}  // namespace startline::native
