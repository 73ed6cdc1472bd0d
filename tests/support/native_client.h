// A runtime with the native services installed, in scratch directories of its
// own, and helpers that drive a downloader the way the start-up does.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/native/install.h"
#include "platform/script/make.h"
#include "support/files.h"

namespace startline::test_native {

namespace fs = std::filesystem;
using script::Host;
using script::Value;

using testing_support::leftovers;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

// The client is driven from the test's thread: call a script function, then wait() until its
// effect shows. Downloads and other native work report while the runtime runs inside that wait.
struct NativeClient {
  explicit NativeClient(bool crash_reporter = false)
      : resources(resources_dir.path()), writable(writable_dir.path()) {
    engine::RuntimeSettings s;
    s.resources_root = resources;
    s.writable_path = writable;
    s.crash_reporter = crash_reporter;
    runtime = std::make_unique<engine::Runtime>(std::move(s));
    native::install(*runtime);
  }
  Host& host() { return runtime->host(); }
  bool wait(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return runtime->run_until(done, limit);
  }
  // Returns copies, so the list stays valid while the runtime records further events.
  std::vector<engine::Event> events(const std::string& kind) const {
    std::vector<engine::Event> out;
    for (const auto& e : runtime->events())
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  // The two folders are declared before the paths taken from them, since members are initialised
  // in order of declaration.
  ScratchDir resources_dir{"native-res"};
  ScratchDir writable_dir{"native-data"};
  fs::path resources;
  fs::path writable;
  std::unique_ptr<engine::Runtime> runtime;  // goes before its folders
};

// One downloader object with a delegate that records what it is told.
struct Report {
  int state;
  std::string path;
  // Noted at the moment of the call, so a test can check which thread the delegate was called on.
  bool on_main_thread;
};

// Keeps a reference to the client, which therefore has to outlive it. Set the delegate first, then
// download, then wait for the reports.
struct ScriptDownloader {
  explicit ScriptDownloader(NativeClient& c) : client(c) {
    Host& host = c.host();
    object = host.call_method(host.global("PAssetsManager"), "new");
    host.call_method(object, "retain");
    host.call_method(object, "setConnectionTimeout", {Value(3)});
    // The delegate shares ownership of the list, so a report that arrives after this object is
    // gone still has somewhere to go. The runtime is held as a plain pointer, as the delegate is
    // only called while it runs.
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
    auto log = reports;
    // The count runs from the construction, not from this call: to wait for a second report, ask
    // for 2.
    return client.wait([log, n] { return log->size() >= n; }, limit);
  }

  NativeClient& client;
  Value object;
  std::shared_ptr<std::vector<Report>> reports = std::make_shared<std::vector<Report>>();
};

}  // namespace startline::test_native
