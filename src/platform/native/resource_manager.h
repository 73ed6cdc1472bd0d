// `ResManager`: the game's resource manager. `CopyFileToPath(source, folder,
// name)` copies a file atomically and has finished when it returns;
// `UnzipFile(archive, folder, callback)` extracts on a worker thread and calls
// back on the main thread; `ResetScript()` resets the script-side state.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/runtime_fwd.h"
#include "platform/native/completions.h"
#include "platform/native/job_thread.h"
#include "platform/native/zip_extract.h"

namespace startline::native {

class ResourceManager {
 public:
  explicit ResourceManager(engine::Runtime& runtime) : runtime_(runtime) {}
  // Joins the worker; an unzip that has not reported never will.
  ~ResourceManager() { worker_.reset(); }

  // Main thread. `source` is absolute, or relative and then found through the
  // search paths (download directory first). The target is `folder` followed
  // by `name`, a doubled "/" read as one. False with the reason in `error`.
  bool copy_file(const std::string& source, const std::string& folder, const std::string& name, std::string* error);

  // Main thread. Extracts the archive (an absolute path) under `folder`;
  // `done` runs on the main thread.
  using UnzipDone = std::function<void(const ExtractResult&)>;
  void unzip(const std::string& archive, const std::string& folder, UnzipDone done);
  // Main thread: `done` runs on the main thread, later, with this failure.
  void fail_later(std::string error, UnzipDone done);

  // Main thread. Limits apply to unzips started afterwards.
  void set_extract_limits(const ExtractLimits& limits) { limits_ = limits; }

  // Main thread: unzips started whose `done` has not run yet.
  std::size_t running() const { return completions_.pending(); }

  void reset_script() { ++resets_; }
  int resets() const { return resets_; }

 private:
  engine::Runtime& runtime_;
  Completions<ExtractResult> completions_;
  std::unique_ptr<JobThread> worker_ = std::make_unique<JobThread>();
  int resets_ = 0;
  ExtractLimits limits_;
};

// "a//b" and "a///b" as "a/b".
std::string collapse_slashes(std::string path);

void install_resource_manager(engine::Runtime& runtime, const std::shared_ptr<ResourceManager>& manager);

}  // namespace startline::native
