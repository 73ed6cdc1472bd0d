/*
 * Joins file lookup, user settings, the script host and the director into one running whole. The
 * constructor points the host's file search at files_, adds a view if a screen size is given, and
 * registers the framework module. From then on run_until drives the task queue, while report
 * records events and passes them to the observers.
 */
#include "platform/engine/runtime.h"

#include "platform/script/make.h"

namespace startline::engine {

// The comma expression creates the writable folder before user_settings_ receives its path. files_
// reads settings_, and user_settings_ reads both, so the class must declare them in that order.
Runtime::Runtime(RuntimeSettings settings)
    : settings_(std::move(settings)),
      files_(settings_.resources_root, settings_.writable_path),
      user_settings_((FileUtils::create_directories(settings_.writable_path.string()), files_.writable_path()),
                     [this](std::string text) { host_message(std::move(text)); }),
      main_thread_(std::this_thread::get_id()) {
  host_.set_file_finder([this](const std::string& name) { return files_.full_path_for(name); });
  if (settings_.screen) director_.set_view(std::make_shared<View>("", *settings_.screen));
  register_framework_module();
}

Runtime::~Runtime() {
  // Services may hold worker threads that post into the queue: stop them first.
  services_.clear();
}

std::shared_ptr<Sprite> Runtime::create_sprite(const std::string& image_path) {
  auto full = files_.full_path_for(image_path);
  if (!full) return nullptr;
  auto size = image_size(*full);
  // A file that exists but has no readable image header gives null, just like a missing one.
  if (!size) return nullptr;
  return std::make_shared<Sprite>(image_path, *size);
}

bool Runtime::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    auto now = std::chrono::steady_clock::now();
    // One last check, so a condition met during the final wait still counts.
    if (now >= deadline) return done();
    // The cap makes done be asked again even if no task arrives: a limit of 120 ms is split into
    // waits of about 50, 50 and 20.
    auto wait = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now),
                         std::chrono::milliseconds(50));
    tasks_.wait_and_run(wait);
  }
  return true;
}

void Runtime::report(std::string kind, script::Value detail) {
  // Stored before the observers run, so the event is already on record when they are called.
  events_.push_back({std::move(kind), std::move(detail)});
  const Event& e = events_.back();
  for (const auto& o : observers_) o(e);
}

void Runtime::host_message(std::string text) {
  report(kHostMessage, script::record({{"message", script::Value(std::move(text))}}));
}

void Runtime::register_framework_module() {
  host_.register_native_module(kFrameworkModule, [this](script::Host& host) {
    // The globals are read when this loader runs, not at registration, so they must be set before
    // then.
    ++framework_.loads;
    framework_.deprecated_api = host.global(kDeprecatedApiGlobal).truthy();
    framework_.use_framework = host.global(kFrameworkGlobal).truthy();
    return script::Value(true);
  });
}

}  // namespace startline::engine
