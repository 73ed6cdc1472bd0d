// Stand-ins for the game modules that lie outside the start-up layer: the
// game state manager, the system dialog and the memory overlay. They act on
// the scene and report what happens through the runtime ("game_state",
// "dialog_shown", "dialog_closed", "overlay"), so the command line can show it
// and tests can check it.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/node.h"
#include "platform/engine/runtime_fwd.h"
#include "platform/script/value.h"

namespace startline::game {

inline constexpr const char* kGameStateManagerModule = "scripts/start/GameStateManager";
inline constexpr const char* kDialogModule = "scripts/start/startUI/sysDlgLayer";
inline constexpr const char* kMemoryOverlayModule = "scripts/start/DEBUG_LT";

// The dialog that is showing, if any: its text and a way to press its button.
class Dialogs {
 public:
  struct Shown {
    std::string message;
    std::string button;
  };
  bool open() const { return open_; }
  const Shown& current() const { return current_; }
  int shown_count() const { return shown_; }
  // Presses the button of the open dialog: its confirm routine runs on the
  // main thread under the global error handler. False when none is open.
  bool press();

  // Kept by the dialog module.
  engine::Runtime* runtime_ = nullptr;
  bool open_ = false;
  Shown current_;
  int shown_ = 0;
  script::Value confirm_;
  std::weak_ptr<engine::Node> node_;
};

// The state the game state manager was last given ("" before any).
struct GameStates {
  std::string current;
  std::weak_ptr<engine::Node> root;
  int inits = 0;
};

// Registers the three modules with the runtime's host and attaches Dialogs and
// GameStates to the runtime.
void install(engine::Runtime& runtime);

}  // namespace startline::game
