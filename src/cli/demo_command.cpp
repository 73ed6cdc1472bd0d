// startline demo: publishes a sample start-file tree with one changed file,
// serves it on loopback where the shipped configuration looks for it, and
// boots a client against it twice: an update with a reload, then a start
// with nothing to update.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/boot_report.h"
#include "cli/client.h"
#include "cli/command.h"
#include "platform/engine/file_utils.h"
#include "tools/cdn_publish.h"
#include "tools/cdn_server.h"
#include "platform/script/host.h"

namespace fs = std::filesystem;

namespace startline::cli {
namespace {

// Where the shipped configuration's `Cdn` points.
constexpr int kDemoPort = 8765;
constexpr const char* kChangedFile = "config/ResDownloadVersion.lua";

// Flushes after each line so that progress shows while a boot is still running, even when stdout
// is a pipe.
void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The start files the client ships with: the paths of its packaged manifest.
std::vector<std::string> packaged_start_files(const fs::path& resources) {
  script::Host host;
  script::Value manifest = host.load_data_file((resources / "version_start.lua").string());
  std::vector<std::string> paths;
  // The manifest's keys are the paths; its values are not used here. Sorting afterwards gives the
  // copies a fixed order.
  manifest.as_table().for_each([&](const script::Value& k, const script::Value&) { paths.push_back(k.to_text()); });
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The sample tree: the packaged start files, with one more package row in
// the resource-package version table so that its version changes.
void make_sample_tree(const fs::path& resources, const fs::path& tree) {
  for (const auto& path : packaged_start_files(resources)) {
    fs::create_directories((tree / path).parent_path());
    fs::copy_file(resources / path, tree / path, fs::copy_options::overwrite_existing);
  }
  std::string table = *engine::FileUtils::read_file((tree / kChangedFile).string());
  // The last closing brace is taken as the end of the outer table, and the new row goes just
  // before it: a file ending in "x = 1,\n}" then ends in "x = 1,\n\t["map/708.zip"] = 1,\n}". The
  // row already there must end in a separator, or the result no longer parses as Lua.
  std::size_t close = table.rfind('}');
  if (close == std::string::npos) throw std::runtime_error(std::string(kChangedFile) + " is not a table");
  table.insert(close, "\t[\"map/708.zip\"] = 1,\n");
  if (!engine::FileUtils::write_file_atomic((tree / kChangedFile).string(), table)) {
    throw std::runtime_error("cannot write the sample tree");
  }
}

int run_demo(const fs::path& resources, bool keep) {
  // The process id keeps the folders of two demos apart. Anything left by an earlier process with
  // the same id is removed first, since old client data could leave the first start with nothing
  // to update.
  fs::path work = fs::temp_directory_path() / ("startline-demo-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  // Declared before the server and so destroyed after it: the published files go only once the
  // server object is gone. The error_code overload keeps a failed removal from throwing out of the
  // destructor, which may run while an exception unwinds.
  struct Cleanup {
    fs::path dir;
    bool keep;
    ~Cleanup() {
      std::error_code ec;
      if (!keep) fs::remove_all(dir, ec);
    }
  } cleanup{work, keep};

  say("startline demo: a client start against a content-delivery server on this machine");
  say("");
  make_sample_tree(resources, work / "tree");
  tools::PublishResult published = tools::publish_start_files(work / "tree", work / "cdn");
  if (!published.ok) throw std::runtime_error("publishing failed: " + published.error);
  say("Published the sample start files (" + std::string(kChangedFile) + " differs from the packaged one):");
  for (const auto& [path, version] : published.versions) say("  " + version + "  " + path);

  tools::CdnServer server(work / "cdn");
  try {
    server.start("127.0.0.1", kDemoPort);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot serve on 127.0.0.1:" + std::to_string(kDemoPort) +
                             " (the address the shipped configuration uses): " + e.what());
  }
  say("Serving them at " + server.base_url());

  // Both calls use one data directory, so the second start finds what the first installed. The
  // summary is printed whether or not the start succeeded, and boot's code is passed back.
  auto run_client = [&](const std::string& heading) {
    say("");
    say(heading);
    say("  client data directory: " + (work / "client").string());
    BootOptions options;
    options.resources = resources;
    options.data = work / "client";
    options.screen = engine::Size{1920, 1080};
    // The demo runs unattended: each dialog is pressed after one second, stdin is left alone, and
    // the fifth dialog ends the start, so repeated dialogs cannot keep it going forever.
    options.press_after = 1.0;
    options.give_up_after = 5;
    options.read_stdin = false;
    options.out = [](std::string_view line) { say("  client | " + std::string(line)); };
    options.note = [](std::string_view line) { say("  host   : " + std::string(line)); };
    nlohmann::ordered_json report;
    // The runtime goes away with the boot, so the report is taken here. If boot returns without
    // this call, report stays null and the lookups below create null entries: no states, zero
    // downloads and "null" for the dumped values.
    options.on_finish = [&](engine::Runtime& rt) { report = boot_report(rt); };
    int code = boot(options);
    int fetched = 0;
    // Downloads of the manifest archive are skipped, so the figure counts start files alone.
    for (const auto& d : report["downloads"])
      if (d["url"].get<std::string>().find(tools::kManifestArchive) == std::string::npos) ++fetched;
    std::string states;
    for (const auto& s : report["states"]) states += (states.empty() ? "" : ", ") + s.get<std::string>();
    say("  => " + std::string(code == kStarted ? "handed over" : "did not start") + " (state " +
        (states.empty() ? "none" : states) + "); the entry script ran " + report["runs_of_start"].dump() +
        " time(s); start files downloaded: " + std::to_string(fetched) +
        "; design resolution " + report["globals"]["SCREEN_SIZE"].dump());
    return code;
  };

  int first = run_client("First start: one start file is out of date, so it is fetched, installed, and the "
                         "entry script runs again");
  if (first != kStarted) return first;
  int second = run_client("Second start: the same data directory, now up to date");
  if (second != kStarted) return second;
  say("");
  say(keep ? "Kept the demo's files in " + work.string() : "Done.");
  return 0;
}

// Parsing writes the option values after this setup function has returned, so they live in shared
// pointers that the callback also holds. exit_code belongs to main and outlives the parse.
CommandRegistrar demo_command("demo", [](CLI::App& app, int& exit_code) {
  auto* cmd = app.add_subcommand("demo", "Publish, serve and boot a client twice against a local CDN");
  auto resources = std::make_shared<std::string>(STARTLINE_RES_DIR);
  auto keep = std::make_shared<bool>(false);
  cmd->add_option("--resources", *resources, "Packaged files of the client")->check(CLI::ExistingDirectory);
  cmd->add_flag("--keep", *keep, "Keep the published tree and the client's data directory");
  cmd->callback([resources, keep, &exit_code] {
    try {
      exit_code = run_demo(*resources, *keep);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "startline demo: %s\n", e.what());
      exit_code = 1;
    }
  });
});

}  // namespace
}  // namespace startline::cli
