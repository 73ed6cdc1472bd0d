/*
 * Serves the files below a root folder over HTTP, counts requests by relative path and can answer
 * a path with a chosen failure instead. start sets up the route, binds, and runs the listening
 * loop on a thread of its own; httplib's pool threads then call Impl::handle, which copies the
 * fault for the path and either answers at once or gives httplib a callback that sends the body.
 * One mutex guards the faults, the counts and the stopping flag. stop wakes the waiting callbacks
 * first, then ends the loop and joins the thread.
 */
#include "tools/cdn_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/engine/file_utils.h"
#include "platform/native/safe_path.h"

namespace startline::tools {

namespace {
// Enough threads that stalled requests do not starve the others.
constexpr std::size_t kServerThreads = 64;

}  // namespace

struct CdnServer::Impl {
  std::filesystem::path root;
  std::string prefix;
  std::string host = "127.0.0.1";
  httplib::Server server;
  // The listening socket, as the socket-options hook saw it.
  std::atomic<int> listen_socket{-1};
  std::thread thread;
  // Lets start leave its wait when the listening loop returns without ever having run.
  std::atomic<bool> listen_ended{false};
  std::function<void(const std::string&)> logger;
  std::chrono::seconds keep_alive{2};

  mutable std::mutex mutex;
  std::condition_variable stopped_cv;
  bool stopping = false;
  std::map<std::string, CdnFault> faults;
  std::map<std::string, int> counts;
  int total = 0;

  // Waits until the server stops or `d` passes; true when it stops.
  bool wait_for_stop(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex);
    return stopped_cv.wait_for(lock, d, [&] { return stopping; });
  }

  void handle(const httplib::Request& req, httplib::Response& res) {
    std::string relative = req.matches[1];
    CdnFault fault;
    {
      // Counting comes before the checks, so a refused or missing path is counted too. The fault
      // is copied, since set_fault may change the map once the lock is gone.
      std::lock_guard lock(mutex);
      ++counts[relative];
      ++total;
      if (auto it = faults.find(relative); it != faults.end()) fault = it->second;
    }
    // These three need no file, so they also work for paths that do not exist under the root.
    switch (fault.kind) {
      case CdnFault::NotFound: res.status = 404; return;
      case CdnFault::ServerError: res.status = 500; res.set_content("server error\n", "text/plain"); return;
      case CdnFault::Redirect: res.set_redirect(prefix + fault.target, 302); return;
      default: break;
    }
    if (!native::is_safe_relative_path(relative)) {
      res.status = 400;
      return;
    }
    auto body = engine::FileUtils::read_file((root / relative).string());
    if (!body || !engine::FileUtils::is_file((root / relative).string())) {
      res.status = 404;
      return;
    }
    // The providers below run after handle has returned, so they share ownership of the bytes.
    auto data = std::make_shared<std::string>(std::move(*body));
    const char* type = "application/octet-stream";
    switch (fault.kind) {
      case CdnFault::ResetMidBody:
        res.set_content_provider(data->size(), type, [data](std::size_t, std::size_t, httplib::DataSink& sink) {
          sink.write(data->data(), data->size() / 2);
          return false;  // httplib closes the connection
        });
        return;
      case CdnFault::Stall:
        res.set_content_provider(data->size(), type, [this, data, fault](std::size_t, std::size_t, httplib::DataSink& sink) {
          // Capped at the file size: for 200 bytes, a stall_after of 300 sends 200, and an unset
          // one 100.
          std::size_t first = std::min(fault.stall_after.value_or(data->size() / 2), data->size());
          if (first > 0) sink.write(data->data(), first);
          // Wakes every 200 ms to see whether the client has gone, so an abandoned request gives
          // its thread back before the server stops.
          while (!wait_for_stop(std::chrono::milliseconds(200)))
            if (!sink.is_writable()) break;
          return false;
        });
        return;
      case CdnFault::Slow: {
        // A piece of 0 bytes would never advance the offset.
        std::size_t piece = std::max<std::size_t>(1, fault.piece);
        auto pause = fault.pause;
        res.set_content_provider(data->size(), type,
                                 [this, data, piece, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   // httplib calls this again with the new offset until the whole
                                   // length is sent: 600 bytes in pieces of 256 go out as 256, 256
                                   // and 88. The first piece goes without a pause.
                                   if (offset > 0 && wait_for_stop(pause)) return false;
                                   std::size_t n = std::min(piece, data->size() - offset);
                                   return sink.write(data->data() + offset, n);
                                 });
        return;
      }
      default: res.set_content(data->data(), data->size(), type); return;
    }
  }
};

CdnServer::CdnServer(std::filesystem::path root, std::string prefix) : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(root);
  // Leaves the prefix with a slash at both ends: varnel becomes /varnel/, and an empty one becomes
  // /. The closing slash goes first, so front() never sees an empty string.
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  if (prefix.front() != '/') prefix.insert(prefix.begin(), '/');
  impl_->prefix = std::move(prefix);
}

CdnServer::~CdnServer() { stop(); }

int CdnServer::start(const std::string& host, int port) {
  Impl& m = *impl_;
  if (m.thread.joinable()) throw std::runtime_error("cdn server: already started");
  m.host = host;
  m.server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  m.server.set_keep_alive_max_count(100000);
  m.server.set_keep_alive_timeout(m.keep_alive.count());
  m.server.set_tcp_nodelay(true);
  // Everything under the prefix, whatever the characters of the file name.
  std::string pattern;
  for (char c : m.prefix) {
    // The prefix becomes part of a regular expression: the dot in /v1.0/ must match a dot and
    // nothing else.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  m.server.Get(pattern + "(.*)", [&m](const httplib::Request& req, httplib::Response& res) { m.handle(req, res); });
  if (m.logger)
    m.server.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
      // A body sent by a provider leaves res.body empty, so its announced length is logged, even
      // if a fault cut it short.
      m.logger(req.method + " " + req.path + " " + std::to_string(res.status) + " " +
               std::to_string(res.content_length_ ? res.content_length_ : res.body.size()));
    });
  // httplib listens with a backlog of 5: a client opening 16 connections at
  // once loses some of them to a one-second retransmission. Its socket-options
  // hook hands over the socket before the bind; listening again on it once
  // bound widens the queue.
  m.server.set_socket_options([&m](socket_t sock) {
    // The hook replaces httplib's own, so the default options have to be set here.
    httplib::default_socket_options(sock);
    m.listen_socket = sock;
  });
  // With port 0 the port that was picked is stored back into port, for port_ and base_url to use.
  bool bound = port == 0 ? (port = m.server.bind_to_any_port(host)) > 0 : m.server.bind_to_port(host, port);
  if (!bound) throw std::runtime_error("cdn server: cannot listen on " + host + ":" + std::to_string(port));
  port_ = port;
  if (m.listen_socket >= 0) ::listen(m.listen_socket, SOMAXCONN);
  m.listen_ended = false;
  m.thread = std::thread([&m] {
    m.server.listen_after_bind();
    m.listen_ended = true;
  });
  // A stop() that came before the loop runs would be lost and the join hang.
  while (!m.server.is_running() && !m.listen_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void CdnServer::stop() {
  Impl& m = *impl_;
  {
    // Must come before the join: a stalled or slow request holds a pool thread until it sees this
    // flag, and the listening loop waits for its pool when it ends.
    std::lock_guard lock(m.mutex);
    m.stopping = true;
  }
  m.stopped_cv.notify_all();
  if (m.thread.joinable()) {
    m.server.stop();
    m.thread.join();
  }
}

bool CdnServer::running() const { return impl_->thread.joinable() && impl_->server.is_running(); }

std::string CdnServer::base_url() const { return "http://" + impl_->host + ":" + std::to_string(port_) + impl_->prefix; }

// Replaces an earlier fault for the path; one of kind None restores normal service. A request
// already being handled keeps its copy.
void CdnServer::set_fault(const std::string& relative_path, CdnFault fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults[relative_path] = std::move(fault);
}

void CdnServer::clear_faults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

int CdnServer::requests(const std::string& relative_path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->counts.find(relative_path);
  return it == impl_->counts.end() ? 0 : it->second;
}

int CdnServer::total_requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->total;
}

void CdnServer::reset_counts() {
  std::lock_guard lock(impl_->mutex);
  impl_->counts.clear();
  impl_->total = 0;
}

void CdnServer::set_logger(std::function<void(const std::string&)> logger) { impl_->logger = std::move(logger); }

void CdnServer::set_keep_alive_timeout(std::chrono::seconds t) { impl_->keep_alive = t; }

}  // namespace startline::tools
