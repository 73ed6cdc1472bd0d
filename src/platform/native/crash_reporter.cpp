/*
 * Registers a script global that turns an error message and its traceback into one timestamped
 * text record, appends it to a log file and then reports an event. The record is built whole
 * before append() gets it, and the file is opened and closed again within that call. A failed
 * append is told to the host, and the event still goes out.
 */
#include "platform/native/crash_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/engine/runtime.h"
#include "platform/native/args.h"
#include "platform/script/make.h"

namespace startline::native {

using script::Host;
using script::Value;

namespace {

std::string local_time_stamp() {
  // The stamp takes 21 characters and its terminator, so 32 bytes hold it.
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S]", &local);
  return stamp;
}

// One write of the whole record with O_APPEND, so two reports never interleave.
bool append(const std::string& path, const std::string& record) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < record.size()) {
    // write() may take fewer bytes than asked: after 300 of 500, the next turn offers the
    // remaining 200.
    ssize_t n = ::write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bool ok = done == record.size();
  // close() stands first so that it also runs after a failed write.
  return ::close(fd) == 0 && ok;
}

}  // namespace

void install_crash_reporter(engine::Runtime& runtime) {
  runtime.host().set_global(
      kCrashReporterGlobal, script::function(kCrashReporterGlobal, [&runtime](Host& h, std::span<const Value> a) {
        Args args{h, a, kCrashReporterGlobal};
        std::string message = args.at(1).to_text();
        std::string traceback = args.at(2).to_text();
        std::string record = local_time_stamp() + "\n" + message + "\n" + traceback + "\n" + std::string(40, '=') + "\n";
        std::string path = runtime.files().writable_path() + kCrashReportFile;
        if (!append(path, record))
          runtime.host_message("crash reporter: cannot append to " + path + ": " + std::strerror(errno));
        runtime.report("crash_report", script::record({{"message", Value(message)}}));
        return Value();
      }));
}

}  // namespace startline::native
