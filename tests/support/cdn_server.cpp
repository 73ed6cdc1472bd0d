#include "support/cdn_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace startline::test_cdn {

CdnFixture::CdnFixture() : own_root_(std::in_place, "cdn"), root_(own_root_->path()), server_(root_) {
  server_.set_keep_alive_timeout(std::chrono::seconds(1));
  server_.start();
}

CdnFixture::CdnFixture(fs::path root) : root_(std::move(root)), server_(root_) {
  server_.set_keep_alive_timeout(std::chrono::seconds(1));
  server_.start();
}

CdnFixture::~CdnFixture() { server_.stop(); }

void CdnFixture::put(const std::string& relative, const std::string& bytes) const {
  testing_support::write_file(root_ / relative, bytes);
}

void CdnFixture::put_archive(const std::string& relative, const std::vector<tools::ZipEntry>& entries) const {
  std::string error;
  if (!tools::write_zip((root_ / relative).string(), entries, &error))
    throw std::runtime_error("cannot write the archive " + relative + ": " + error);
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
