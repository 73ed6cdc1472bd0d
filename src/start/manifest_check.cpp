// The start-manifest check: splash, first-run seeding, the archive download
// with its retry dialog, the unzip, the comparison, and the hand-over.
#include "platform/game/stand_ins.h"
#include "platform/script/make.h"
#include "start/run.h"

namespace startline::start {

using script::Host;
using script::Value;

namespace {

constexpr const char* kArchiveFailedMessage = "亲,你的网络不给力哦,下载服务器版本失败！再重新试试!";

struct ManifestCheck {
  RunPtr run;
  std::shared_ptr<engine::Scene> root;
  Value downloader;
  int loadfile_indest = 1;
  Value dialog;
};
using CheckPtr = std::shared_ptr<ManifestCheck>;

// The copies come before the flag, so a first run cut short before the flag
// seeds again. A seed that cannot be copied is reported and stops nothing:
// the flag is set all the same, or every run would seed (and update) again.
// The local manifest is seeded only where there is none, so a seed never
// undoes a manifest that an update installed.
void seed_first_run(const RunPtr& run) {
  engine::UserSettings& settings = run->runtime.user_settings();
  if (settings.get_bool(kFirstRunKey)) return;
  Host& host = run->host;
  std::string dir = path_to_save(host);
  const std::string ext = Host::kModuleExtension;
  const std::string local_manifest = "/local_version_start" + ext;
  const std::pair<std::string, std::string> seeds[] = {
      {"version_start" + ext, local_manifest},
      {"lastVersion.cnf", "/lastVersion.cnf"},
      {"version" + ext, "/local_version" + ext},
  };
  for (const auto& [source, name] : seeds) {
    if (name == local_manifest && engine::FileUtils::is_file(dir + name)) continue;
    if (!copy_file(host, source, dir, name))
      run->runtime.host_message("first-run seed " + source + " could not be copied; the start goes on without it");
  }
  settings.set_bool(kFirstRunKey, true);
  run->runtime.files().purge_cached_entries();
}

void release_downloader(ManifestCheck& check) {
  if (check.downloader.is_nil()) return;
  Value d = check.downloader;
  check.downloader = Value();
  release(check.run->host, d);
}

void request_archive(const CheckPtr& check) {
  Host& host = check->run->host;
  Value cdn = host.global("Config").get(Value("Cdn"));
  host.call_method(check->downloader, "DownloadFile",
                   {Value(start_file_url(cdn.to_text(), kArchiveName)), Value(path_to_save(host) + "/" + kArchiveName)});
}

// The manifest as a table; a manifest that cannot be read is a host message
// and gives nothing.
std::optional<Value> load_manifest(StartRun& run, const std::string& name) {
  Host& host = run.host;
  std::optional<Value> manifest;
  Host::CallResult r = host.pcall([&] { manifest = host.require(name); }, Value());
  if (!r.ok) {
    run.runtime.host_message("start manifest '" + name + "' cannot be read: " + r.error.to_text());
    return std::nullopt;
  }
  if (!manifest->is_table()) {
    run.runtime.host_message("start manifest '" + name + "' is not a table");
    return std::nullopt;
  }
  return manifest;
}

void compare_and_go_on(const CheckPtr& check) {
  Host& host = check->run->host;
  auto remote = load_manifest(*check->run, "remote_version_start");
  if (!remote) {
    // Nothing to compare against: start with the files in place.
    entergame(check->run, check->root);
    return;
  }
  // A missing or damaged local manifest means nothing is known to be installed.
  Value local = load_manifest(*check->run, "local_version_start").value_or(Value(script::Table::make()));
  ChangedPaths changed = changed_paths(local, *remote);
  for (const auto& path : changed.refused)
    check->run->runtime.host_message("refusing start-file path " + path + " from the server manifest");
  std::vector<std::string> need_updata_fileList = std::move(changed.paths);
  if (need_updata_fileList.empty()) {
    entergame(check->run, check->root);
    return;
  }
  gamelog(host, ">>>LoadStartFile>>>%s", {Value(need_updata_fileList.size())});
  LoadStartFile(check->run, check->root, std::move(need_updata_fileList));
}

Value unzip_callback(const CheckPtr& check) {
  return script::function("unzip callback", [check](Host& host, std::span<const Value> args) {
    bool ok = !args.empty() && args[0].truthy();
    Value name = args.size() > 1 ? args[1] : Value();
    gamelog(host, "UnzipFile :  %s", {name});
    copy_file(host, std::string("remote/version_start") + Host::kModuleExtension, path_to_save(host),
              std::string("/remote_version_start") + Host::kModuleExtension);
    if (ok) {
      check->loadfile_indest -= 1;
      if (check->loadfile_indest <= 0) {
        release_downloader(*check);
        compare_and_go_on(check);
      }
    } else {
      release_downloader(*check);
      entergame(check->run, check->root);
    }
    return Value();
  });
}

Value confirm_routine(const CheckPtr& check) {
  return script::function("archive retry", [check](Host& host, std::span<const Value>) {
    Value dialog = check->dialog;
    check->dialog = Value();
    host.call_method(dialog, "close");
    check->loadfile_indest = 1;
    request_archive(check);
    return Value();
  });
}

Value archive_delegate(const CheckPtr& check) {
  return script::function("archive delegate", [check](Host& host, std::span<const Value> args) {
    Value state = args.empty() ? Value() : args[0];
    if (state == Value(0)) {
      host.call_method(host.global("ResManager"), "UnzipFile",
                       {Value(kArchiveName), Value(path_to_save(host) + "/remote/"), unzip_callback(check)});
    } else if (state == Value(1)) {
      if (!check->dialog.is_nil()) return Value();
      check->dialog = show_dialog(host, check->root, kArchiveFailedMessage, confirm_routine(check));
    }
    return Value();
  });
}

}  // namespace

void checkUpdata(const RunPtr& run, const std::shared_ptr<engine::Scene>& root) {
  Host& host = run->host;
  Host::Frame frame(host, "in function 'checkUpdata'");

  run->splash = run->runtime.create_sprite(kSplashImage);
  if (run->splash) {
    root->add_child(run->splash);
    Value size = host.global("SCREEN_SIZE");
    run->splash->set_position({size.get(Value("width")).as_number() / 2, size.get(Value("height")).as_number() / 2});
  }

  seed_first_run(run);

  auto check = std::make_shared<ManifestCheck>();
  check->run = run;
  check->root = root;
  check->loadfile_indest = 1;
  check->downloader = new_downloader(host, archive_delegate(check));
  request_archive(check);
}

void entergame(const RunPtr& run, const std::shared_ptr<engine::Scene>& root) {
  Host& host = run->host;
  Host::Frame frame(host, "in function 'entergame'");
  if (run->splash) run->splash->remove_from_parent();
  host.require(game::kGameStateManagerModule);
  Value manager = host.global("GameStateManager");
  host.call_method(manager, "init", {Value(root)});
  host.call_method(manager, "setGameState", {Value("startUI")});
}

}  // namespace startline::start
