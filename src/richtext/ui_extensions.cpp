/*
 * Installs the widget kit and registers the extension modules with the runtime's host, so that
 * scripts can require them.
 */
#include "richtext/ui_extensions.h"

#include <stdexcept>

#include "platform/engine/runtime.h"
#include "platform/game/gray_node.h"
#include "platform/ui/kit.h"
#include "richtext/labelparser.h"
#include "richtext/ui_button_ex.h"
#include "richtext/ui_rich_text_ex.h"

namespace startline::richtext {

void register_ui_extensions(engine::Runtime& runtime) {
  ui::install(runtime);
  // A grey-node or labelparser module the host already has is kept; the last two registrations are
  // made without such a check.
  if (!runtime.host().has_native_module(game::kGrayNodeModule)) game::install_gray_node(runtime);
  if (!runtime.host().has_native_module(std::string(kLabelparserModule))) register_labelparser(runtime.host());
  register_rich_text_ex(runtime);
  register_button_ex(runtime);
}

void register_ui_extensions(script::Host& host, engine::Runtime& runtime) {
  // Hosts are compared by address, and before anything is registered.
  if (&host != &runtime.host()) throw std::invalid_argument("register_ui_extensions: host is not the runtime's host");
  register_ui_extensions(runtime);
}

}  // namespace startline::richtext
