// A client for tests of the start-up: its own resources root (a copy of the
// packaged files, or files a test writes), its own writable directory, the
// game stand-ins and the entry script installed, and both prints captured.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"
#include "support/files.h"

namespace startline::test_start {

using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

// Copies the packaged resources (res/) into `dir`.
void copy_packaged_resources(const std::filesystem::path& dir);

struct Line {
  enum Sink { Plain, Release } sink;
  std::string text;
};

// A downloader and resource manager that do nothing on their own: the test
// sees each request and answers it.
struct FakeNatives {
  struct Download {
    std::string url;
    std::string path;
  };
  std::vector<Download> downloads;
  script::Value delegate;
  int retains = 0;
  int releases = 0;
  struct Unzip {
    std::string archive;
    std::string folder;
    script::Value callback;
  };
  std::vector<Unzip> unzips;
  std::vector<std::vector<std::string>> copies;  // source, folder, name
  int resets = 0;
};

struct ClientOptions {
  engine::Platform platform = engine::Platform::Linux;
  std::optional<engine::Size> screen = std::nullopt;
  bool crash_reporter = false;
  // Installs FakeNatives instead of the real downloader and resource manager.
  bool fake_natives = true;
};

class TestClient {
 public:
  // `resources`: the resources root (a test fills it); the writable directory
  // is a fresh one unless given.
  TestClient(const std::filesystem::path& resources, ClientOptions options = {},
             std::optional<std::filesystem::path> writable = std::nullopt);
  ~TestClient();

  engine::Runtime& runtime() { return *runtime_; }
  script::Host& host() { return runtime_->host(); }
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> texts() const;
  // How many events of this kind the runtime reported.
  int count_events(const std::string& kind) const;
  void clear_lines() { lines_.clear(); }
  FakeNatives& fakes() { return *fakes_; }
  const std::filesystem::path& writable() const { return writable_; }

  // Runs the entry script as the host does at launch; returns the error it
  // raised again, or nil.
  script::Value launch();

 private:
  std::unique_ptr<ScratchDir> own_writable_;
  std::filesystem::path writable_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::shared_ptr<FakeNatives> fakes_;
  std::vector<Line> lines_;
};

}  // namespace startline::test_start
