// startline cdn publish SRC OUT: versions every start file by its content and
// writes the manifest archive beside copies of the files.
// startline cdn serve DIR --port N: serves a published tree on loopback until
// interrupted.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/command.h"
#include "tools/cdn_publish.h"
#include "tools/cdn_server.h"

namespace startline::cli {
namespace {

int publish(const std::string& source, const std::string& out) {
  tools::PublishResult r = tools::publish_start_files(source, out);
  // Printed before the result is looked at, so the files left out are named even when publishing
  // fails.
  for (const auto& note : r.skipped) std::fprintf(stderr, "cdn publish: left out %s\n", note.c_str());
  if (!r.ok) {
    std::fprintf(stderr, "cdn publish: %s\n", r.error.c_str());
    return 1;
  }
  // The listing goes to standard output while notes and errors go to standard error, so it can be
  // piped on without them.
  for (const auto& [path, version] : r.versions) std::printf("%s %s\n", version.c_str(), path.c_str());
  std::printf("published %zu start files; manifest archive %s\n", r.versions.size(),
              (std::filesystem::path(out) / tools::kManifestArchive).string().c_str());
  return 0;
}

// Blocks until an interrupt or a termination signal arrives. Returns 1 if the folder is missing or
// the server cannot start, and 0 after an ordered stop.
int serve(const std::string& dir, const std::string& host, int port) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined counts as "not a folder" instead
  // of throwing.
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "cdn serve: not a folder: %s\n", dir.c_str());
    return 1;
  }
  // Blocked before the server's threads exist, so they inherit the mask and
  // the signals reach sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  tools::CdnServer server(dir);
  // Set before the start, so that the logger is in place when the first request comes.
  server.set_logger([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  try {
    server.start(host, port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // The address is asked for after the start, since port 0 stands for any free port and the number
  // is not settled earlier.
  std::fprintf(stderr, "cdn serve: serving %s at %s (interrupt to stop)\n", dir.c_str(), server.base_url().c_str());
  int received = 0;
  // Takes the pending signal without running a handler, so control simply continues to the `stop`
  // below. A signal that came after the mask was set but before this line is still pending and
  // ends the wait at once.
  sigwait(&stop_signals, &received);
  std::fprintf(stderr, "cdn serve: stopping on signal %d\n", received);
  server.stop();
  return 0;
}

CommandRegistrar cdn_command("cdn", [](CLI::App& app, int& exit_code) {
  auto* cdn = app.add_subcommand("cdn", "Publish and serve start files for the content-delivery server");
  cdn->require_subcommand(1);

  auto* pub = cdn->add_subcommand("publish", "Version the files of SRC and write them with version_start.ios to OUT");
  // The values are shared with the callback because the parser fills them after this function has
  // returned.
  auto src = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  pub->add_option("SRC", *src, "Folder of start files")->required();
  pub->add_option("OUT", *out, "Folder to publish into")->required();
  pub->callback([src, out, &exit_code] { exit_code = publish(*src, *out); });

  auto* srv = cdn->add_subcommand("serve", "Serve a published folder under /varnel/start/android/");
  auto dir = std::make_shared<std::string>();
  auto host = std::make_shared<std::string>("127.0.0.1");
  auto port = std::make_shared<int>(0);
  srv->add_option("DIR", *dir, "Folder to serve")->required();
  // The option is required, so the zero set above is only a starting value; a free port has to be
  // asked for with an explicit 0.
  srv->add_option("--port", *port, "Port to listen on (0: any free port)")->required()->check(CLI::Range(0, 65535));
  srv->add_option("--host", *host, "Address to listen on")->capture_default_str();
  srv->callback([dir, host, port, &exit_code] { exit_code = serve(*dir, *host, *port); });
});

}  // namespace
}  // namespace startline::cli
