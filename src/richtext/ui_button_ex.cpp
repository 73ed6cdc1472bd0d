/*
 * Adds setGrey to the kit's button class when the module loads. The method checks its self
 * argument, then hands the button to grey or restore, which pass its renderer to the grey-node
 * module and set the title colour themselves. The two share the button's `tileColor` field: grey
 * writes the title colour there and restore reads it back.
 */
#include "richtext/ui_button_ex.h"

#include "platform/engine/runtime.h"
#include "platform/game/gray_node.h"
#include "platform/script/make.h"
#include "platform/ui/kit.h"

namespace startline::richtext {

using script::Host;
using script::Value;

namespace {

void grey(Host& host, const Value& gray_node, ui::Button& button) {
  host.call_method(gray_node, "Normal_to_Gray", {Value(button.renderer())});
  ui::Color3 c = button.title_color();
  button.set_field("tileColor", ui::color_value(c));
  // Luminance, left fractional: the kit rounds when it draws.
  double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  // A pure red title (255, 0, 0) gets 76.245 in all three channels.
  button.set_title_color({y, y, y});
}

void restore(Host& host, const Value& gray_node, ui::Button& button) {
  host.call_method(gray_node, "Gray_to_Normal", {Value(button.renderer())});
  // A button with no readable colour in the field keeps its present title colour.
  if (auto saved = ui::color_from_value(button.own_field("tileColor"))) button.set_title_color(*saved);
}

}  // namespace

void register_button_ex(engine::Runtime& runtime) {
  // The loader holds the runtime by reference, so the runtime must still exist when the module is
  // first required.
  runtime.host().register_native_module(kUIButtonExModule, [&runtime](Host& host) {
    Value gray_node = host.require(game::kGrayNodeModule);
    ui::Kit& kit = ui::install(runtime);
    kit.button_class()->set("setGrey", script::function("Button:setGrey", [gray_node](Host& h, std::span<const Value> args) {
      auto button = args.empty() ? nullptr : args[0].object_as<ui::Button>();
      if (!button) {
        h.raise_text(std::string("setGrey: expected a button as self, got ") +
                     (args.empty() ? "nothing" : args[0].type_name()));
      }
      // A call without the flag counts as false and restores the button.
      if (args.size() > 1 && args[1].truthy()) {
        grey(h, gray_node, *button);
      } else {
        restore(h, gray_node, *button);
      }
      return args[0];
    }));
    return Value(true);
  });
}

}  // namespace startline::richtext
