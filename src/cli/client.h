// A whole client for the command line: a runtime with the native services,
// the game stand-ins, the widget extensions and the entry script installed,
// both prints going to stdout and the host's own remarks to stderr.
#pragma once

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/geometry.h"
#include "platform/engine/platform.h"
#include "platform/engine/runtime_fwd.h"

namespace startline::cli {

struct BootOptions {
  std::filesystem::path resources;
  std::filesystem::path data;
  engine::Platform platform = engine::Platform::Linux;
  std::optional<engine::Size> screen = std::nullopt;
  // Press each dialog's button this long after it shows (never, if unset).
  std::optional<double> press_after = std::nullopt;
  // The N-th dialog ends the start instead of waiting (exit code 3).
  std::optional<int> give_up_after = std::nullopt;
  std::optional<std::filesystem::path> report = std::nullopt;
  bool crash_reporter = false;
  // Whether a person at the terminal may press Enter to press the button.
  bool read_stdin = true;
  // Lines the system prints; stdout by default.
  std::function<void(std::string_view)> out = nullptr;
  // The host's remarks (dialogs, states, downloads); stderr by default.
  std::function<void(std::string_view)> note = nullptr;
  // Called with the runtime once the start is over, before it goes away.
  std::function<void(engine::Runtime&)> on_finish = nullptr;
};

// Exit codes of one start.
enum BootResult { kStarted = 0, kHostFailed = 1, kGaveUp = 3 };

std::unique_ptr<engine::Runtime> make_client(const engine::RuntimeSettings& settings);

// Runs one client start to the hand-over (`startUI`).
int boot(const BootOptions& options);

std::optional<engine::Size> parse_screen(const std::string& text);

}  // namespace startline::cli
