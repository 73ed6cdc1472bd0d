// A runtime with the native services installed, in scratch directories of its
// own, and helpers that drive a downloader the way the start-up does.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/engine/runtime.h"
#include "platform/native/install.h"
#include "platform/script/make.h"

namespace startline::test_native {

namespace fs = std::filesystem;
using script::Host;
using script::Value;

// Each call gives a new folder: the process id keeps parallel test runs apart and the counter
// separates calls within one process, so two clients in one test never share files. Clearing the
// path first matters when an earlier process with the same id left its folder behind.
inline fs::path scratch_dir(const char* what) {
  static std::atomic<int> counter{0};
  fs::path p = fs::temp_directory_path() /
               (std::string("startline-native-") + what + "-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Parent folders are made first because an ofstream creates the file but not its folders. Binary
// mode writes the bytes unchanged, and an existing file is replaced rather than added to.
inline void write_file(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file exists.
inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Names in a folder (recursively) that look like temporary files.
inline std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that was never created counts as having no leftovers; without this test the iterator
  // below would throw.
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".part-") != std::string::npos) out.push_back(e.path().string());
  return out;
}

struct NativeClient {
  explicit NativeClient(bool crash_reporter = false)
      : resources(scratch_dir("res")), writable(scratch_dir("data")) {
    engine::RuntimeSettings s;
    s.resources_root = resources;
    s.writable_path = writable;
    s.crash_reporter = crash_reporter;
    runtime = std::make_unique<engine::Runtime>(std::move(s));
    native::install(*runtime);
  }
  // The runtime goes first, while the folders it was given still exist. The error_code forms keep
  // a failed removal from throwing out of the destructor.
  ~NativeClient() {
    runtime.reset();
    std::error_code ec;
    fs::remove_all(resources, ec);
    fs::remove_all(writable, ec);
  }
  Host& host() { return runtime->host(); }
  bool wait(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return runtime->run_until(done, limit);
  }
  std::vector<engine::Event> events(const std::string& kind) const {
    std::vector<engine::Event> out;
    for (const auto& e : runtime->events())
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  fs::path resources;
  fs::path writable;
  std::unique_ptr<engine::Runtime> runtime;
};

// One downloader object with a delegate that records what it is told.
struct Report {
  int state;
  std::string path;
  bool on_main_thread;
};

// Holds a reference to the client, which must therefore outlive it.
struct ScriptDownloader {
  explicit ScriptDownloader(NativeClient& c) : client(c) {
    Host& host = c.host();
    object = host.call_method(host.global("PAssetsManager"), "new");
    host.call_method(object, "retain");
    host.call_method(object, "setConnectionTimeout", {Value(3)});
    // The delegate gets its own share of the list instead of `this`, so a report that arrives
    // after this object is gone still has a live list to go to.
    auto log = reports;
    engine::Runtime* rt = c.runtime.get();
    host.call_method(object, "setDelegateCall",
                     {script::function("delegate", [log, rt](Host&, std::span<const Value> a) {
                       log->push_back({static_cast<int>(a[0].as_number()), a[1].as_string(), rt->on_main_thread()});
                       return Value();
                     })});
  }
  void download(const std::string& url, const std::string& path) {
    client.host().call_method(object, "DownloadFile", {Value(url), Value(path)});
  }
  // Waits for `n` reports in all.
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    // `n` counts from construction, not from the last wait: after wait_for(1), the next report is
    // awaited with wait_for(2).
    auto log = reports;
    return client.wait([log, n] { return log->size() >= n; }, limit);
  }

  NativeClient& client;
  Value object;
  // This initialiser runs before the constructor body, which relies on it when it copies the
  // pointer into the delegate.
  std::shared_ptr<std::vector<Report>> reports = std::make_shared<std::vector<Report>>();
};

}  // namespace startline::test_native
