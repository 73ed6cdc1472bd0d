/*
 * Registers a native module whose two functions set or clear the grey flag of a renderer node and
 * report the switch. Both functions come from one factory, which fixes the name and the flag for
 * each.
 */
#include "platform/game/gray_node.h"

#include <memory>

#include "platform/engine/runtime.h"
#include "platform/script/make.h"
#include "platform/ui/button.h"

namespace startline::game {

using script::Host;
using script::Value;

namespace {

struct GrayNodeObject : script::Object {
  const char* kind() const override { return "Gray_node"; }
  Value field(const std::string& name) const override {
    if (name == "Normal_to_Gray") return to_grey;
    if (name == "Gray_to_Normal") return to_normal;
    return {};
  }
  Value to_grey;
  Value to_normal;
};

// Builds one of the two functions. `self` is compared as an address and not dereferenced, so the
// function needs no ownership of the module.
Value switch_fn(engine::Runtime& runtime, const GrayNodeObject* self, const char* name, bool grey) {
  return script::function(std::string("Gray_node.") + name,
                          [&runtime, self, name, grey](Host& host, std::span<const Value> args) {
                            std::size_t i = 0;
                            // The method form passes the module first: module:f(node) arrives as
                            // {module, node} and the node is at 1, while module.f(node) arrives as
                            // {node} and it is at 0.
                            if (!args.empty() && args[0].is_object() && args[0].object_ptr().get() == self) i = 1;
                            auto node = i < args.size() ? args[i].object_as<ui::RendererNode>() : nullptr;
                            // raise_text does not return, so set_grey is not reached with a null
                            // node; a missing argument is named "nothing" in the message.
                            if (!node) {
                              host.raise_text(std::string("Gray_node.") + name + ": a renderer node expected, got " +
                                              (i < args.size() ? args[i].type_name() : "nothing"));
                            }
                            node->set_grey(grey);
                            runtime.report("gray_node", script::record({{"operation", name}, {"grey", Value(grey)}}));
                            return Value();
                          });
}

}  // namespace

void install_gray_node(engine::Runtime& runtime) {
  runtime.host().register_native_module(kGrayNodeModule, [&runtime](Host&) {
    auto module = std::make_shared<GrayNodeObject>();
    // The functions hold the module by address only, so it does not keep itself alive.
    module->to_grey = switch_fn(runtime, module.get(), "Normal_to_Gray", true);
    module->to_normal = switch_fn(runtime, module.get(), "Gray_to_Normal", false);
    return Value(module);
  });
}

}  // namespace startline::game
