// The start order: logging, package loader, configuration, search paths and
// download directory, script framework, error handler, then `main`.
#include <ctime>

#include "platform/game/stand_ins.h"
#include "platform/native/crash_reporter.h"
#include "platform/native/download_service.h"
#include "platform/script/format.h"
#include "platform/script/make.h"
#include "start/run.h"
#include "start/start.h"

namespace startline::start {

using script::Host;
using script::Value;

namespace {

const std::string kRule(40, '-');

Value make_gamelog() {
  return script::function("gamelog", [](Host& host, std::span<const Value> args) {
    Value level = host.global("DEBUG");
    if (!level.is_number() || !(level.as_number() > 0)) return Value();
    if (args.empty()) host.raise_text("bad argument #1 to 'gamelog' (string expected, got no value)");
    std::string text = script::format(args[0].to_text(), args.subspan(1));
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S] ", &local);
    host.release_print(stamp + text);
    return Value();
  });
}

void run_entry_script(engine::Runtime& runtime) {
  Host& host = runtime.host();
  auto run = std::make_shared<StartRun>(runtime);
  runtime.report("start_run");

  host.set_global("gamelog", make_gamelog());

  Value adapter = host.global("MessageAdapter");
  if (!adapter.is_nil()) {
    host.call(adapter.get(Value("RegistPackageLoad")), {});
  } else {
    gamelog(host, "----- check that the native MessageAdapter is registered with the script host -----");
  }

  host.require("config");
  host.set_global(engine::Runtime::kDeprecatedApiGlobal, host.global("LOAD_DEPRECATED_API"));

  if (runtime.target_platform() == engine::Platform::Windows) runtime.files().add_search_path("scripts");

  Value dir = host.call(host.global("createDownloadDir"), {});
  host.set_global("pathToSave", dir);
  host.call(host.global("addSearchPath"), {dir, Value(true)});
  host.print(">>>>>pathToSave:" + dir.to_text());

  host.require(engine::Runtime::kFrameworkModule);

  run->download_temp_path = runtime.files().writable_path() + "app_download_temp";
  remove_leftovers(*run);
  run->crash_allowance = 5;
  Value handler = make_error_handler(run);
  host.set_global(Host::kErrorHandlerGlobal, handler);

  Host::CallResult result = host.pcall([&] { main_routine(run); }, handler);
  if (!result.ok) host.raise(result.error);
}

}  // namespace

Value make_error_handler(const RunPtr& run) {
  std::weak_ptr<StartRun> weak = run;
  return script::function("error handler", [weak](Host& host, std::span<const Value> args) {
    Value message = args.empty() ? Value() : args[0];
    std::string text = message.to_text();
    host.release_print(kRule);
    host.release_print(kErrorPrefix + text + "\n");
    host.release_print(host.traceback());
    host.release_print(kRule);
    auto run = weak.lock();
    Value reporter = host.global(native::kCrashReporterGlobal);
    if (run && reporter.is_function() && run->crash_allowance > 0) {
      std::string prefix = kErrorPrefix;
      prefix.pop_back();
      host.call(reporter, {Value(prefix + text), Value(host.traceback())});
      --run->crash_allowance;
    }
    return message;
  });
}

void gamelog(Host& host, std::string_view format, std::initializer_list<Value> args) {
  std::vector<Value> all;
  all.reserve(args.size() + 1);
  all.emplace_back(format);
  all.insert(all.end(), args.begin(), args.end());
  host.call(host.global("gamelog"), all);
}

double number_global(Host& host, const char* name) {
  Value v = host.global(name);
  if (!v.is_number()) host.raise_text(std::string("setting '") + name + "' is not a number (" + v.type_name() + ")");
  return v.as_number();
}

std::string string_global(Host& host, const char* name) {
  Value v = host.global(name);
  if (!v.is_string()) host.raise_text(std::string("setting '") + name + "' is not a text (" + v.type_name() + ")");
  return v.as_string();
}

std::string path_to_save(Host& host) { return host.global("pathToSave").to_text(); }

bool copy_file(Host& host, const std::string& source, const std::string& folder, const std::string& name) {
  return host.call_method(host.global("ResManager"), "CopyFileToPath", {Value(source), Value(folder), Value(name)})
      .truthy();
}

Value show_dialog(Host& host, const std::shared_ptr<engine::Scene>& root, const char* message, Value confirm) {
  Value dialog = host.require(game::kDialogModule);
  host.call_method(dialog, "init", {Value(root), Value(message), Value(kConfirmButton), std::move(confirm), Value("")});
  return dialog;
}

std::string start_file_url(const std::string& cdn, std::string_view relative) {
  return cdn + native::percent_encode_path(relative);
}

Value new_downloader(Host& host, Value delegate) {
  Value downloader = host.call_method(host.global("PAssetsManager"), "new");
  host.call_method(downloader, "retain");
  host.call_method(downloader, "setConnectionTimeout", {Value(3)});
  host.call_method(downloader, "setDelegateCall", {std::move(delegate)});
  return downloader;
}

void release(Host& host, const Value& downloader) { host.call_method(downloader, "release"); }

void install(engine::Runtime& runtime) {
  runtime.host().register_native_module(kStartModule, [&runtime](Host&) {
    run_entry_script(runtime);
    return Value();
  });
}

}  // namespace startline::start
