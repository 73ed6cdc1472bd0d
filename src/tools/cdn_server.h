// A small HTTP server for the start files: serves a directory under a path
// prefix ("/varnel/start/android/"), counts requests per file and can be told
// to fail a file in the ways a real content-delivery server fails. Used by
// `startline cdn serve`, the demo and the tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace startline::tools {

inline constexpr const char* kCdnPrefix = "/varnel/start/android/";

struct CdnFault {
  enum Kind {
    None,
    NotFound,      // 404
    ServerError,   // 500
    ResetMidBody,  // announces the whole length, sends half, closes the connection
    Stall,         // sends the headers and part of the body, then nothing until the server stops
    Slow,          // sends the body in small pieces with a pause between them
    Redirect,      // 302 to another file of the tree (`target`)
  };
  Kind kind = None;
  std::chrono::milliseconds pause{50};  // Slow: between pieces
  std::size_t piece = 256;              // Slow: bytes per piece
  std::string target;                   // Redirect: relative path
  std::optional<std::size_t> stall_after;  // Stall: bytes sent first; half the body when unset

  static CdnFault of(Kind kind) {
    CdnFault f;
    f.kind = kind;
    return f;
  }
  static CdnFault slow(std::chrono::milliseconds pause, std::size_t piece) {
    CdnFault f = of(Slow);
    f.pause = pause;
    f.piece = piece;
    return f;
  }
  static CdnFault stall(std::size_t after) {
    CdnFault f = of(Stall);
    f.stall_after = after;
    return f;
  }
  static CdnFault redirect(std::string target) {
    CdnFault f = of(Redirect);
    f.target = std::move(target);
    return f;
  }
};

class CdnServer {
 public:
  // `root`: the directory served; a request for PREFIX + p gets root/p.
  explicit CdnServer(std::filesystem::path root, std::string prefix = kCdnPrefix);
  ~CdnServer();  // stops
  CdnServer(const CdnServer&) = delete;
  CdnServer& operator=(const CdnServer&) = delete;

  // Binds host:port (0 picks a free port) and serves on threads of its own.
  // Returns the port; throws std::runtime_error when it cannot bind.
  int start(const std::string& host = "127.0.0.1", int port = 0);
  // Stops serving; requests held by a fault end. Idempotent.
  void stop();
  bool running() const;

  int port() const { return port_; }
  // "http://HOST:PORT" followed by the prefix.
  std::string base_url() const;

  // Any thread. A fault applies to requests for that relative path from now on.
  void set_fault(const std::string& relative_path, CdnFault fault);
  void clear_faults();
  // Requests received for a relative path (faulty ones included).
  int requests(const std::string& relative_path) const;
  int total_requests() const;
  void reset_counts();

  // Called after every request with a line such as "GET /varnel/... 200 1234".
  // Set it before `start`.
  void set_logger(std::function<void(const std::string&)> logger);
  // How long an idle kept-alive connection stays open; set before `start`.
  void set_keep_alive_timeout(std::chrono::seconds t);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace startline::tools
