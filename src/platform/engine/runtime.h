// One client process's platform services: the script host, file utilities,
// user settings, director, the main-thread task queue and whatever the other
// platform layers attach. No singletons: a test makes a fresh runtime with its
// own writable directory and resources root.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/node.h"
#include "platform/engine/platform.h"
#include "platform/engine/task_queue.h"
#include "platform/engine/user_settings.h"
#include "platform/script/host.h"

namespace startline::engine {

struct RuntimeSettings {
  std::filesystem::path resources_root = {};
  std::filesystem::path writable_path = {};
  Platform platform = Platform::Linux;
  // The device's screen: a runtime started with one has a view of that size at
  // launch; without one (a desktop start) there is no view and the window is
  // 0 by 0 until the game makes one.
  std::optional<Size> screen = std::nullopt;
  // Whether a crash reporter is present; it appends to a file in the writable path.
  bool crash_reporter = false;
};

// Something that happened, reported by a service or a stand-in so the command
// line can show it and tests can check it. `detail` is a table (or nil).
struct Event {
  std::string kind;
  script::Value detail;
};

class Runtime {
 public:
  // The global the engine's script framework reads for its deprecated interface,
  // and its framework switch.
  static constexpr const char* kDeprecatedApiGlobal = "ENGINE_USE_DEPRECATED_API";
  static constexpr const char* kFrameworkGlobal = "ENGINE_USE_FRAMEWORK";
  // The engine's script framework, loaded once by the entry script.
  static constexpr const char* kFrameworkModule = "engine/init";

  explicit Runtime(RuntimeSettings settings);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const RuntimeSettings& settings() const { return settings_; }
  Platform target_platform() const { return settings_.platform; }
  script::Host& host() { return host_; }
  FileUtils& files() { return files_; }
  UserSettings& user_settings() { return user_settings_; }
  Director& director() { return director_; }

  // A sprite of the image found through the search paths; null when the file
  // is missing or is not an image.
  std::shared_ptr<Sprite> create_sprite(const std::string& image_path);

  // ---- the main-thread loop
  // Any thread.
  void post(TaskQueue::Task task) { tasks_.post(std::move(task)); }
  // Main thread: runs what has been posted so far.
  std::size_t run_pending() { return tasks_.run_pending(); }
  // Main thread: runs posted tasks until `done` holds or `limit` passes;
  // returns whether `done` held.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // ---- events
  void report(std::string kind, script::Value detail = {});
  // A remark of the host or a service (a file it could not read, a path it
  // refused): the event kHostMessage with the text as its `message`.
  static constexpr const char* kHostMessage = "host_message";
  void host_message(std::string text);
  const std::vector<Event>& events() const { return events_; }
  using Observer = std::function<void(const Event&)>;
  void add_observer(Observer observer) { observers_.push_back(std::move(observer)); }

  // ---- services of the other platform layers, one of each type
  template <class T>
  void attach(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // What the engine's script framework saw when it loaded (its switches).
  struct Framework {
    int loads = 0;
    bool deprecated_api = false;
    bool use_framework = false;
  };
  const Framework& framework() const { return framework_; }

 private:
  void register_framework_module();

  RuntimeSettings settings_;
  // Before the services that report from their constructors.
  std::vector<Event> events_;
  std::vector<Observer> observers_;
  script::Host host_;
  FileUtils files_;
  UserSettings user_settings_;
  Director director_;
  TaskQueue tasks_;
  std::thread::id main_thread_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  Framework framework_;
};

}  // namespace startline::engine
