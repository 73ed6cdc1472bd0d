/*
 * Gives the script downloader objects and carries their requests to the download service. A method
 * call goes from field through a bound function to the private method; a finished transfer comes
 * back through finished, which reports it and calls the delegate. Links to the service and the
 * registry are weak, so either may end first. An object lives through script references, a retain
 * or a running transfer.
 */
#include "platform/native/assets_manager.h"

#include <cmath>

#include "platform/engine/runtime.h"
#include "platform/native/args.h"
#include "platform/script/make.h"

namespace startline::native {

using script::Host;
using script::Value;

Downloader::Downloader(engine::Runtime& runtime, std::weak_ptr<DownloadService> service,
                       std::weak_ptr<Downloaders> registry)
    : runtime_(runtime), service_(std::move(service)), registry_(std::move(registry)) {}

// Builds a new function at each read of a method name; an unknown name gives nil.
Value Downloader::field(const std::string& name) const {
  // Weak, so a method value stored by the script does not keep the downloader alive; calling it
  // afterwards raises an error.
  std::weak_ptr<Downloader> weak = self_;
  // Every method is called with the object first; the object bound here is
  // the one whose field was read.
  auto method = [&name, weak](auto body) {
    // `name` is captured by copy here because the caller's string may be gone when the script
    // calls the function.
    return script::function("PAssetsManager:" + name, [weak, body, name](Host& host, std::span<const Value> a) {
      auto self = weak.lock();
      if (!self) host.raise_text("PAssetsManager:" + name + "(): the downloader is gone");
      Args args{host, a, name.c_str(), 1};
      return body(*self, args);
    });
  };
  if (name == "retain") return method([](Downloader& d, const Args&) { return d.retain(), Value(); });
  if (name == "release") return method([](Downloader& d, const Args& a) { return d.release(a.host), Value(); });
  if (name == "setConnectionTimeout")
    return method([](Downloader& d, const Args& a) {
      double seconds = a.number(1);
      // Written as !(seconds >= 0) so that NaN is refused too. The upper bound of a day keeps the
      // conversion below in range: 1.5 seconds become 1500 ms.
      if (!(seconds >= 0) || seconds > 86400) a.host.raise_text("setConnectionTimeout: bad time-out " + a.at(1).to_text());
      d.connect_timeout_ = std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
      return Value();
    });
  if (name == "setDelegateCall")
    return method([](Downloader& d, const Args& a) {
      const Value& fn = a.at(1);
      // nil is allowed and removes the delegate; later downloads are then still reported as
      // events.
      if (!fn.is_function() && !fn.is_nil()) a.bad(1, "function");
      d.delegate_ = fn;
      return Value();
    });
  if (name == "DownloadFile")
    return method([](Downloader& d, const Args& a) {
      std::string url = a.string(1), path = a.string(2);
      d.download(a.host, url, path);
      return Value();
    });
  return {};
}

void Downloader::retain() {
  // Only the step from 0 to 1 enters the registry; further retains just count. Two retains
  // therefore need two releases before the registry lets go.
  if (++retains_ == 1)
    if (auto reg = registry_.lock()) reg->retained_[this] = self_.lock();
}

void Downloader::release(Host& host) {
  if (retains_ <= 0) host.raise_text("PAssetsManager:release(): the downloader is not retained");
  if (--retains_ == 0)
    if (auto reg = registry_.lock()) {
      // May drop the last reference but one: `self` keeps this alive until
      // the method returns.
      auto self = self_.lock();
      reg->retained_.erase(this);
    }
}

// Raises a script error for a bad request before anything is counted or started. The address is
// encoded for the request alone; the event and messages carry it as the script wrote it.
void Downloader::download(Host& host, const std::string& url, const std::string& path) {
  if (url.empty()) host.raise_text("PAssetsManager:DownloadFile(): the address is empty");
  if (path.empty()) host.raise_text("PAssetsManager:DownloadFile(): the local path is empty");
  auto service = service_.lock();
  if (!service) host.raise_text("PAssetsManager:DownloadFile(): the download service has stopped");
  DownloadRequest request{percent_encode_url(url), path, connect_timeout_};
  // Counted before the start, so the decrement in finished cannot come ahead of it. The time-out
  // was copied into the request, so a later change affects new downloads only.
  ++running_;
  // The transfer holds the object: it lives while any of its transfers runs.
  service->start(std::move(request), [self = self_.lock(), url, path](const DownloadResult& r) {
    self->finished(url, path, r);
  });
}

void Downloader::finished(const std::string& url, const std::string& path, const DownloadResult& result) {
  // Lowered first, so a delegate that asks for the count no longer sees this download in it.
  --running_;
  int state = result.ok ? kDownloadComplete : kDownloadFailed;
  if (!result.ok) runtime_.host_message("downloader: " + url + " -> " + path + " failed: " + result.error);
  runtime_.report("download", script::record({{"url", Value(url)}, {"path", Value(path)}, {"state", Value(state)}}));
  Value delegate = delegate_;  // the delegate may replace itself
  if (!delegate.is_function()) return;
  Host& host = runtime_.host();
  // Goes through run_callback, as the dialog button does, instead of calling the script function
  // directly.
  host.run_callback("download", [&] { host.call(delegate, {Value(state), Value(path)}); });
}

std::shared_ptr<Downloader> Downloaders::create(engine::Runtime& runtime, std::weak_ptr<DownloadService> service,
                                                std::weak_ptr<Downloaders> self) {
  auto d = std::make_shared<Downloader>(runtime, std::move(service), std::move(self));
  // Set here because the constructor cannot yet obtain a shared pointer to its own object.
  // Methods, retain and transfers rely on it, so downloaders must be made through create.
  d->self_ = d;
  // Drops entries of destroyed downloaders at each creation, so the list does not grow with every
  // object ever made.
  std::erase_if(created_, [](const auto& w) { return w.expired(); });
  created_.push_back(d);
  return d;
}

Downloaders::~Downloaders() {
  // Moved to a local so that the retained objects live until the loop is over and `retained_` is
  // already empty when they are destroyed.
  auto retained = std::move(retained_);
  // Covers downloaders that are not retained as well, since a script reference or a transfer may
  // still hold them.
  for (const auto& weak : created_)
    if (auto d = weak.lock()) d->delegate_ = Value();
}

void install_assets_manager(engine::Runtime& runtime, const std::shared_ptr<DownloadService>& service) {
  auto downloaders = std::make_shared<Downloaders>();
  runtime.attach<Downloaders>(downloaders);
  // The class function holds weak references, leaving the runtime as the registry's owner; once
  // the registry is gone, new raises an error.
  std::weak_ptr<DownloadService> weak_service = service;
  std::weak_ptr<Downloaders> weak_registry = downloaders;
  auto cls = script::Table::make();
  // Called as PAssetsManager:new(); the class table that comes first is not needed.
  cls->set("new", script::function("PAssetsManager:new", [&runtime, weak_service, weak_registry](Host& host, std::span<const Value>) {
             auto reg = weak_registry.lock();
             if (!reg) host.raise_text("PAssetsManager:new(): the download service has stopped");
             return Value(reg->create(runtime, weak_service, weak_registry));
           }));
  runtime.host().set_global("PAssetsManager", Value(cls));
}

}  // namespace startline::native
