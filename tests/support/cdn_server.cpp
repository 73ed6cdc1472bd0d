#include "support/cdn_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace startline::test_cdn {

namespace {
fs::path fresh_dir() {
  static std::atomic<int> counter{0};
  fs::path p = fs::temp_directory_path() /
               ("startline-cdn-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}
}  // namespace

CdnFixture::CdnFixture() : own_root_(true), root_(fresh_dir()), server_(root_) {
  server_.set_keep_alive_timeout(std::chrono::seconds(1));
  server_.start();
}

CdnFixture::CdnFixture(fs::path root) : root_(std::move(root)), server_(root_) {
  server_.set_keep_alive_timeout(std::chrono::seconds(1));
  server_.start();
}

CdnFixture::~CdnFixture() {
  server_.stop();
  if (own_root_) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

void CdnFixture::put(const std::string& relative, const std::string& bytes) const {
  fs::path p = root_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("closed_port: cannot bind");
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace startline::test_cdn

#if defined(__SANITIZE_THREAD__)
// libcpp-httplib comes as a shared library built without ThreadSanitizer: the
// sanitizer sees its memory accesses through the interceptors (memcpy, memcmp)
// but not the atomics that order them, and reports races that are not there.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif
