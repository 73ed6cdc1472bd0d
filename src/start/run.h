// What one run of the entry script sets up, and the routines it defines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/script/value.h"

namespace startline::start {

inline constexpr const char* kSplashImage = "UI/start/load/bg_in.jpg";
inline constexpr const char* kArchiveName = "version_start.ios";
inline constexpr const char* kFirstRunKey = "isFirst";
inline constexpr const char* kErrorPrefix = "LUA ERROR: ";
inline constexpr const char* kConfirmButton = "确  定";

struct StartRun {
  explicit StartRun(engine::Runtime& rt) : runtime(rt), host(rt.host()) {}
  engine::Runtime& runtime;
  script::Host& host;
  std::string download_temp_path;
  int crash_allowance = 5;
  std::shared_ptr<engine::Node> splash;
};
using RunPtr = std::shared_ptr<StartRun>;

// gamelog through the global, as every routine of the start-up calls it.
void gamelog(script::Host& host, std::string_view format, std::initializer_list<script::Value> args = {});

// The global error handler of one run.
script::Value make_error_handler(const RunPtr& run);

void main_routine(const RunPtr& run);
void checkUpdata(const RunPtr& run, const std::shared_ptr<engine::Scene>& root);
void entergame(const RunPtr& run, const std::shared_ptr<engine::Scene>& root);
void LoadStartFile(const RunPtr& run, const std::shared_ptr<engine::Scene>& root, std::vector<std::string> paths);
void ReloadStart(const RunPtr& run);
// Removes what a start killed earlier left unfinished: temporary files of
// processes that are gone, beside the installed files and the settings, and
// every file in the temporary download folder (nothing there is in use when
// the entry script runs); the folders stay, as a completed batch leaves them.
void remove_leftovers(const StartRun& run);

// The paths of `remote` whose version `local` lacks or holds otherwise, in
// the server manifest's order. Keys that are not safe relative paths are
// never listed: they are `refused`, in their text form.
struct ChangedPaths {
  std::vector<std::string> paths;
  std::vector<std::string> refused;
};
ChangedPaths changed_paths(const script::Value& local, const script::Value& remote);

// ResManager:CopyFileToPath(source, folder, name); whether the copy is in place.
bool copy_file(script::Host& host, const std::string& source, const std::string& folder, const std::string& name);
// Loads the dialog module and shows its dialog over `root` with `message`
// and the confirm button; returns the dialog.
script::Value show_dialog(script::Host& host, const std::shared_ptr<engine::Scene>& root, const char* message,
                          script::Value confirm);
// The address of a start file: `Cdn` followed by the relative path, every byte
// of the path that is not unreserved percent-encoded ("#", "?" and "%" too),
// so that the server is asked for exactly the file the manifest names.
std::string start_file_url(const std::string& cdn, std::string_view relative);
// A new downloader, retained, with the connection time-out of the start-up
// and `delegate` installed.
script::Value new_downloader(script::Host& host, script::Value delegate);
// obj:release() on a downloader.
void release(script::Host& host, const script::Value& downloader);

// Readers of globals that name what is wrong when a setting has the wrong type.
double number_global(script::Host& host, const char* name);
std::string string_global(script::Host& host, const char* name);
std::string path_to_save(script::Host& host);

}  // namespace startline::start
