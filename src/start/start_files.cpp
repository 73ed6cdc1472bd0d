// The start-file batch: download every changed file to the temporary folder,
// install it under the download directory, then replace the local manifest
// and run the entry script again.
#include <set>
#include <unordered_map>

#include "platform/engine/split.h"
#include "platform/game/stand_ins.h"
#include "platform/native/safe_path.h"
#include "platform/script/make.h"
#include "start/run.h"
#include "start/start.h"

namespace startline::start {

using script::Host;
using script::Value;

namespace {

constexpr const char* kFilesFailedMessage = "亲,你的网络不给力哦,下载服务器资源失败！再重新试试!";

// One batch. Reports of an earlier attempt may still arrive after a press, so
// besides the count the batch keeps which paths the current attempt has
// installed and how many transfers of each path are still running: it ends
// only when every path is installed in this attempt and nothing is running.
struct Batch {
  RunPtr run;
  std::shared_ptr<engine::Scene> root;
  Value downloader;
  std::vector<std::string> loadfile_list;
  long loadfile_indest = 0;
  Value dialog;
  std::set<std::string> installed;
  std::unordered_map<std::string, int> running;
  int running_total = 0;
  bool finished = false;
};
using BatchPtr = std::shared_ptr<Batch>;

void request_all(const BatchPtr& batch) {
  Host& host = batch->run->host;
  std::string cdn = host.global("Config").get(Value("Cdn")).to_text();
  for (const auto& path : batch->loadfile_list) {
    ++batch->running[path];
    ++batch->running_total;
    host.call_method(batch->downloader, "DownloadFile",
                     {Value(start_file_url(cdn, path)), Value(batch->run->download_temp_path + "/" + path)});
  }
}

Value confirm_routine(const BatchPtr& batch) {
  return script::function("start-file retry", [batch](Host& host, std::span<const Value>) {
    Value dialog = batch->dialog;
    batch->dialog = Value();
    host.call_method(dialog, "close");
    batch->loadfile_indest = static_cast<long>(batch->loadfile_list.size());
    batch->installed.clear();
    request_all(batch);
    return Value();
  });
}

void show_failure(const BatchPtr& batch) {
  if (!batch->dialog.is_nil()) return;
  Host& host = batch->run->host;
  batch->dialog = show_dialog(host, batch->root, kFilesFailedMessage, confirm_routine(batch));
}

// Installs one downloaded file; false when it could not be put in place.
// Where the temporary folder and the download directory share a file system,
// moving the file is the copy and the removal in one step: the bytes are not
// written again, and the target is old or new at any moment. They reach the
// disk before the manifest that commits the batch (`finish`).
bool install(const BatchPtr& batch, const std::string& local_path, const std::string& relative) {
  Host& host = batch->run->host;
  std::vector<std::string> pieces = engine::split(relative, "/");
  std::string file_name = pieces.back();
  std::string folder = relative.substr(0, relative.size() - file_name.size());
  std::string target_folder = path_to_save(host) + "/" + folder;
  engine::FileUtils::create_directories(target_folder);
  switch (engine::FileUtils::move_file(local_path, target_folder + file_name)) {
    case engine::FileUtils::Move::Moved: return true;
    case engine::FileUtils::Move::Failed: break;
    case engine::FileUtils::Move::OtherFileSystem: {
      bool copied = copy_file(host, local_path, target_folder, "/" + file_name);
      engine::FileUtils::remove_file(local_path);
      return copied;
    }
  }
  engine::FileUtils::remove_file(local_path);
  return false;
}

void finish(const BatchPtr& batch) {
  Host& host = batch->run->host;
  batch->finished = true;
  Value d = batch->downloader;
  batch->downloader = Value();
  release(host, d);
  // The local manifest must never claim a file that is not wholly on disk.
  if (!engine::FileUtils::flush_file_system(path_to_save(host)))
    batch->run->runtime.host_message("cannot flush the installed start files to the disk");
  const std::string ext = Host::kModuleExtension;
  copy_file(host, "remote_version_start" + ext, path_to_save(host), "/local_version_start" + ext);
  ReloadStart(batch->run);
}

Value batch_delegate(const BatchPtr& batch) {
  return script::function("start-file delegate", [batch](Host&, std::span<const Value> args) {
    if (batch->finished) return Value();
    Value state = args.empty() ? Value() : args[0];
    std::string local_path = args.size() > 1 ? args[1].to_text() : std::string();
    const std::string& temp = batch->run->download_temp_path;
    std::string relative = local_path.size() > temp.size() + 1 ? local_path.substr(temp.size() + 1) : std::string();
    auto running = batch->running.find(relative);
    if (running == batch->running.end()) return Value();  // not a file of this batch
    if (running->second > 0) {
      --running->second;
      --batch->running_total;
    }

    // A failure while another transfer of the same path still runs may be a
    // report of an earlier attempt: the one still running decides.
    bool last_of_path = running->second == 0;
    if (state == Value(0)) {
      batch->loadfile_indest -= 1;
      if (install(batch, local_path, relative)) {
        batch->installed.insert(relative);
      } else if (!batch->installed.count(relative)) {
        batch->run->runtime.host_message("start file " + relative + " could not be installed");
        if (last_of_path) show_failure(batch);
      }
    } else if (!batch->installed.count(relative) && last_of_path) {
      show_failure(batch);
    }

    if (batch->loadfile_indest <= 0 && batch->installed.size() == batch->loadfile_list.size() &&
        batch->running_total == 0) {
      finish(batch);
    }
    return Value();
  });
}

}  // namespace

void LoadStartFile(const RunPtr& run, const std::shared_ptr<engine::Scene>& root, std::vector<std::string> paths) {
  Host& host = run->host;
  Host::Frame frame(host, "in function 'LoadStartFile'");
  auto batch = std::make_shared<Batch>();
  batch->run = run;
  batch->root = root;
  batch->loadfile_list = std::move(paths);
  batch->loadfile_indest = static_cast<long>(batch->loadfile_list.size());
  batch->downloader = new_downloader(host, batch_delegate(batch));
  request_all(batch);
}

void ReloadStart(const RunPtr& run) {
  Host& host = run->host;
  Host::Frame frame(host, "in function 'ReloadStart'");
  if (run->splash) run->splash->remove_from_parent();
  run->runtime.files().purge_cached_entries();
  host.call_method(host.global("ResManager"), "ResetScript");
  Value overlay = host.global("DEBUG_LT");
  if (!overlay.is_nil()) host.call_method(overlay, "Destroy");
  for (const char* name : {"local_version_start", "remote_version_start", game::kDialogModule, kStartModule}) {
    host.drop_module(name);
  }
  host.require(kStartModule);
}

void remove_leftovers(const StartRun& run) {
  engine::FileUtils::remove_leftovers(run.download_temp_path, /*whole_files_too=*/true);
  engine::FileUtils::remove_leftovers(path_to_save(run.host), /*whole_files_too=*/false);
  // The settings file lies at the top of the writable path, beside folders
  // that are not the start-up's.
  engine::FileUtils::remove_leftovers(run.runtime.files().writable_path(), /*whole_files_too=*/false,
                                      /*in_folders=*/false);
}

ChangedPaths changed_paths(const Value& local, const Value& remote) {
  ChangedPaths changed;
  remote.as_table().for_each([&](const Value& path, const Value& version) {
    if (!path.is_string() || !native::is_safe_relative_path(path.as_string())) {
      changed.refused.push_back(path.to_text());
      return;
    }
    Value installed = local.get(path);
    bool unchanged = !installed.is_nil() && !installed.is_false() && installed == version;
    if (!unchanged) changed.paths.push_back(path.as_string());
  });
  return changed;
}

}  // namespace startline::start
