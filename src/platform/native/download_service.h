// The downloader's engine: libcurl's multi interface on one worker thread,
// several transfers at once over reused connections. Each body goes to a
// temporary file beside its target and is renamed into place only when the
// transfer succeeded (a 2xx answer, the whole body), so a failed transfer
// never leaves a partial file and never replaces what was there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/runtime_fwd.h"
#include "platform/native/completions.h"

namespace startline::native {

struct DownloadOptions {
  // A transfer slower than `stall_bytes_per_second` for `stall_time` fails,
  // as one that stalls: a trickle of a few bytes a second is no progress.
  std::chrono::seconds stall_time{10};
  long stall_bytes_per_second = 1024;
  // Transfers running at once; the rest wait their turn.
  int max_parallel = 16;
  int max_redirects = 5;
  // Flush each finished file to the disk before it is renamed into place.
  // Off by default: the rename already keeps a half-written file from ever
  // being read, and the start-up flushes a whole batch at once before its
  // manifest commits it; each file's write-out is started as it completes,
  // so that the flush finds less left to write. An fsync per file costs a
  // batch of small files several times its network time.
  bool sync_files = false;
};

struct DownloadRequest {
  std::string url;   // already percent-encoded
  std::string path;  // local target
  // Connection time-out; zero or less leaves libcurl's default.
  std::chrono::milliseconds connect_timeout{0};
};

struct DownloadResult {
  bool ok = false;
  long status = 0;      // HTTP status, 0 when there was no answer
  std::string error;    // why it failed
};

class DownloadService {
 public:
  using Done = std::function<void(const DownloadResult&)>;

  explicit DownloadService(engine::Runtime& runtime, DownloadOptions options = {});
  // Stops the worker: running transfers are abandoned (their temporary files
  // removed) and no `done` runs afterwards.
  ~DownloadService();
  DownloadService(const DownloadService&) = delete;
  DownloadService& operator=(const DownloadService&) = delete;

  // Main thread. Options apply to transfers started afterwards.
  void set_options(const DownloadOptions& options) { options_ = options; }
  const DownloadOptions& options() const { return options_; }

  // Main thread. Starts one transfer and returns at once; `done` runs on the
  // main thread, through the runtime's task queue, when it ends.
  void start(DownloadRequest request, Done done);
  // Main thread: transfers started whose `done` has not run yet.
  std::size_t running() const { return completions_.pending(); }

 private:
  struct Worker;
  engine::Runtime& runtime_;
  DownloadOptions options_;
  Completions<DownloadResult> completions_;
  std::unique_ptr<Worker> worker_;  // started with the first transfer
};

// Percent-encodes the bytes a URL cannot carry as they are (blanks, control
// characters, bytes above 127, "\"<>\\^`{|}" and a "%" that begins no
// escape), keeping everything else, "/" and existing "%XX" escapes included.
std::string percent_encode_url(std::string_view url);
// Percent-encodes every byte of a relative path but the unreserved ones
// (letters, digits, "-", ".", "_", "~") and the "/" between folders: a "%",
// "#", "?" or blank is a byte of the name.
std::string percent_encode_path(std::string_view path);

}  // namespace startline::native
