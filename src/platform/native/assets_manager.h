// `PAssetsManager`: the script side of the downloader. `PAssetsManager:new()`
// gives a downloader object; its methods are `retain`, `release`,
// `setConnectionTimeout`, `setDelegateCall` and `DownloadFile`. The delegate
// is called on the main thread for every download that ends, with 0 (the file
// is complete at its local path) or 1 (the download failed) and the local path.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/runtime_fwd.h"
#include "platform/native/download_service.h"
#include "platform/script/value.h"

namespace startline::native {

inline constexpr int kDownloadComplete = 0;
inline constexpr int kDownloadFailed = 1;

class Downloaders;

class Downloader : public script::Object {
 public:
  Downloader(engine::Runtime& runtime, std::weak_ptr<DownloadService> service, std::weak_ptr<Downloaders> registry);
  const char* kind() const override { return "PAssetsManager"; }
  script::Value field(const std::string& name) const override;

  int retain_count() const { return retains_; }
  // Downloads requested whose report has not been delivered yet.
  int running() const { return running_; }
  std::chrono::milliseconds connect_timeout() const { return connect_timeout_; }

 private:
  friend class Downloaders;
  void retain();
  void release(script::Host& host);
  void download(script::Host& host, const std::string& url, const std::string& path);
  void finished(const std::string& url, const std::string& path, const DownloadResult& result);

  engine::Runtime& runtime_;
  std::weak_ptr<DownloadService> service_;
  std::weak_ptr<Downloaders> registry_;
  std::weak_ptr<Downloader> self_;
  int retains_ = 0;
  int running_ = 0;
  std::chrono::milliseconds connect_timeout_{0};
  script::Value delegate_;
};

// The runtime's downloader objects: holds the retained ones alive, as the
// script's reference counting asks. Attached to the runtime; when the runtime
// ends, every downloader still about lets go of its delegate, so a delegate
// that holds its own downloader does not keep both alive for ever.
class Downloaders {
 public:
  Downloaders() = default;
  ~Downloaders();
  Downloaders(const Downloaders&) = delete;
  Downloaders& operator=(const Downloaders&) = delete;
  std::shared_ptr<Downloader> create(engine::Runtime& runtime, std::weak_ptr<DownloadService> service,
                                     std::weak_ptr<Downloaders> self);
  std::size_t retained() const { return retained_.size(); }

 private:
  friend class Downloader;
  std::unordered_map<const Downloader*, std::shared_ptr<Downloader>> retained_;
  std::vector<std::weak_ptr<Downloader>> created_;
};

void install_assets_manager(engine::Runtime& runtime, const std::shared_ptr<DownloadService>& service);

}  // namespace startline::native
