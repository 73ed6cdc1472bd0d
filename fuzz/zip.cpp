// Any bytes as a start-manifest archive: extraction succeeds or refuses, and
// nothing is ever written outside the target folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/native/zip_extract.h"

namespace fs = std::filesystem;

namespace {

const fs::path& work() {
  static const fs::path dir = fs::temp_directory_path() / ("startline-fuzz-zip-" + std::to_string(::getpid()));
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fs::remove_all(work());
  fs::create_directories(work() / "target");
  fs::path archive = work() / "archive.zip";
  std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  startline::native::extract_zip(archive.string(), (work() / "target").string() + "/");
  // Only the archive and the target folder may be in the work folder.
  for (const auto& entry : fs::directory_iterator(work())) {
    auto name = entry.path().filename();
    if (name != "archive.zip" && name != "target") std::abort();
  }
  return 0;
}
