/*
 * Registers three native modules that act on the scene and report events through the runtime. The
 * dialog and game state modules write into objects attached to the runtime, where code outside the
 * script can look at them; the overlay keeps its state inside its own functions. Scene nodes are
 * held weakly, so the scene decides how long they live. The script calls these functions as
 * methods, so their arguments are read from index 1.
 */
#include "platform/game/stand_ins.h"

#include <cstdio>
#include <fstream>

#include "platform/engine/runtime.h"
#include "platform/script/make.h"

namespace startline::game {

using script::Host;
using script::Value;

namespace {

// Null for an absent argument as well as for one that is not a node; callers treat both as "no
// scene".
std::shared_ptr<engine::Node> node_arg(std::span<const Value> args, std::size_t i) {
  return i < args.size() ? args[i].object_as<engine::Node>() : nullptr;
}

// Absent and nil both read as an empty text, so a dialog can be shown without a message or a
// button.
std::string text_arg(std::span<const Value> args, std::size_t i) {
  return i < args.size() && !args[i].is_nil() ? args[i].to_text() : std::string();
}

// Resident memory of this process in KiB, from /proc; 0 where it cannot be read.
long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  // The second field of statm counts resident pages, taken here as 4 KiB each: 250 pages give 1000
  // KiB.
  return resident * 4;
}

}  // namespace

// The dialog object that the dialog module returns.
struct DialogObject : script::Object {
  DialogObject(engine::Runtime& rt, Dialogs& d) : runtime(rt), dialogs(d) {}
  const char* kind() const override { return "sysDlgLayer"; }

  Value field(const std::string& name) const override {
    if (name == "init") return init_fn;
    if (name == "close") return close_fn;
    return {};
  }

  engine::Runtime& runtime;
  Dialogs& dialogs;
  Value init_fn;
  Value close_fn;
};

bool Dialogs::press() {
  if (!open_ || !runtime_) return false;
  // A copy, because the confirm routine may call close or init, which replace `confirm_` while it
  // is running.
  Value confirm = confirm_;
  runtime_->report("dialog_pressed", script::record({{"message", current_.message}, {"button", current_.button}}));
  // Pressing does not close the dialog: `open_` stays true until the script calls close, so a
  // second press runs the routine again.
  runtime_->host().run_callback("dialog button", [&] { runtime_->host().call(confirm, {}); });
  return true;
}

namespace {

// The functions share the Dialogs object, so init, close and Dialogs::press see the same state.
// init takes the scene, message, button text and confirm routine as arguments 1 to 4.
void install_dialog(engine::Runtime& runtime, Dialogs& dialogs) {
  runtime.host().register_native_module(kDialogModule, [&runtime, &dialogs](Host&) {
    auto dialog = std::make_shared<DialogObject>(runtime, dialogs);
    dialog->init_fn = script::function("sysDlgLayer.init", [&runtime, &dialogs](Host&, std::span<const Value> args) {
      auto scene = node_arg(args, 1);
      // At most one dialog layer is kept: a second init removes the first layer and takes its
      // place without a "dialog_closed" event.
      if (auto old = dialogs.node_.lock()) old->remove_from_parent();
      auto layer = engine::Node::create();
      layer->set_name("sysDlgLayer");
      layer->add_child(std::make_shared<engine::Label>(text_arg(args, 2)));
      layer->add_child(std::make_shared<engine::Label>("[" + text_arg(args, 3) + "]"));
      if (scene) scene->add_child(layer, 1 << 20);
      // Only a weak reference is kept. Without a scene the layer is gone when init returns, yet
      // the dialog still counts as open and can be pressed.
      dialogs.node_ = layer;
      dialogs.open_ = true;
      dialogs.current_ = {text_arg(args, 2), text_arg(args, 3)};
      dialogs.confirm_ = args.size() > 4 ? args[4] : Value();
      ++dialogs.shown_;
      runtime.report("dialog_shown", script::record({{"message", dialogs.current_.message},
                                                     {"button", dialogs.current_.button}}));
      return Value();
    });
    dialog->close_fn = script::function("sysDlgLayer.close", [&runtime, &dialogs](Host&, std::span<const Value>) {
      if (auto node = dialogs.node_.lock()) node->remove_from_parent();
      dialogs.node_.reset();
      // Closing twice is harmless: the event is reported just for a dialog that was open.
      if (dialogs.open_) runtime.report("dialog_closed");
      dialogs.open_ = false;
      // Lets go of the script's routine and whatever it holds.
      dialogs.confirm_ = Value();
      return Value();
    });
    return Value(std::static_pointer_cast<script::Object>(dialog));
  });
}

// The script reaches the manager through the global set here; the module itself returns nil.
void install_game_state_manager(engine::Runtime& runtime, GameStates& states) {
  runtime.host().register_native_module(kGameStateManagerModule, [&runtime, &states](Host& host) {
    auto manager = script::Table::make();
    manager->set("init", script::function("GameStateManager.init", [&](Host&, std::span<const Value> args) {
      states.root = node_arg(args, 1);
      ++states.inits;
      runtime.report("game_state_init");
      return Value();
    }));
    manager->set("setGameState", script::function("GameStateManager.setGameState",
                                                  [&](Host&, std::span<const Value> args) {
                                                    // Any text is accepted as a state, and setting the
                                                    // same state again is reported again.
                                                    states.current = text_arg(args, 1);
                                                    runtime.report("game_state",
                                                                   script::record({{"state", states.current}}));
                                                    return Value();
                                                  }));
    host.set_global("GameStateManager", Value(manager));
    return Value();
  });
}

void install_memory_overlay(engine::Runtime& runtime) {
  runtime.host().register_native_module(kMemoryOverlayModule, [&runtime](Host& host) {
    auto overlay = script::Table::make();
    // A shared holder of a weak reference: init and Destroy both see the current label, and
    // neither keeps it alive once it has left the scene.
    auto label = std::make_shared<std::weak_ptr<engine::Node>>();
    overlay->set("init", script::function("DEBUG_LT.init", [&runtime, label](Host&, std::span<const Value> args) {
      auto scene = node_arg(args, 1);
      if (auto old = label->lock()) old->remove_from_parent();
      // The figure is read once, here; it changes when the script calls init again, which replaces
      // the label.
      auto text = std::make_shared<engine::Label>("memory " + std::to_string(resident_kib()) + " KiB");
      text->set_name("DEBUG_LT");
      if (scene) scene->add_child(text, 1 << 21);
      *label = text;
      runtime.report("overlay", script::record({{"action", "init"}}));
      return Value();
    }));
    overlay->set("Destroy", script::function("DEBUG_LT.Destroy", [&runtime, label](Host&, std::span<const Value>) {
      if (auto old = label->lock()) old->remove_from_parent();
      label->reset();
      runtime.report("overlay", script::record({{"action", "destroy"}}));
      return Value();
    }));
    host.set_global("DEBUG_LT", Value(overlay));
    return Value();
  });
}

}  // namespace

void install(engine::Runtime& runtime) {
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->runtime_ = &runtime;
  auto states = std::make_shared<GameStates>();
  install_dialog(runtime, *dialogs);
  install_game_state_manager(runtime, *states);
  install_memory_overlay(runtime);
  // The module functions refer to these objects by plain reference, so the runtime must own them
  // from here on; otherwise both would be destroyed when install returns.
  runtime.attach(dialogs);
  runtime.attach(states);
}

}  // namespace startline::game
