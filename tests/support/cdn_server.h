// A content-delivery server on loopback for tests: serves a scratch
// directory under "/varnel/start/android/" on a free port, with faults per
// file (404, 500, reset mid-body, stall, slow, redirect) and request counts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/cdn_server.h"
#include "tools/zip_write.h"
#include "support/files.h"

namespace startline::test_cdn {

class CdnFixture {
 public:
  // Serves a fresh scratch directory, removed afterwards.
  CdnFixture();
  // Serves `root` (kept afterwards).
  explicit CdnFixture(std::filesystem::path root);
  ~CdnFixture();
  CdnFixture(const CdnFixture&) = delete;
  CdnFixture& operator=(const CdnFixture&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes a file of the served tree; throws when it cannot.
  void put(const std::string& relative, const std::string& bytes) const;
  // Writes a zip archive of the served tree; throws when it cannot.
  void put_archive(const std::string& relative, const std::vector<tools::ZipEntry>& entries) const;
  // The address of a served file, or of the tree ("http://127.0.0.1:PORT/varnel/start/android/").
  std::string url(const std::string& relative = "") const { return server_.base_url() + relative; }
  int port() const { return server_.port(); }

  void fail(const std::string& relative, tools::CdnFault::Kind kind) { server_.set_fault(relative, tools::CdnFault::of(kind)); }
  void fault(const std::string& relative, tools::CdnFault fault) { server_.set_fault(relative, std::move(fault)); }
  void heal() { server_.clear_faults(); }
  int requests(const std::string& relative) const { return server_.requests(relative); }
  int total_requests() const { return server_.total_requests(); }

  tools::CdnServer& server() { return server_; }
  void stop() { server_.stop(); }

 private:
  std::optional<testing_support::ScratchDir> own_root_;
  std::filesystem::path root_;
  tools::CdnServer server_;
};

// A port on loopback where nothing listens (bound, then closed).
int closed_port();

}  // namespace startline::test_cdn
