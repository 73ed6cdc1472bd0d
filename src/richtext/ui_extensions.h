// Gives a runtime the widget kit and the native modules of the widget
// extensions: the markup parser, UIRichTextEx, UIButtonEx and the
// grey-rendering module they use. Nothing is loaded until a user requires it.
#pragma once

#include "platform/engine/runtime_fwd.h"
#include "platform/script/host.h"

namespace startline::richtext {

void register_ui_extensions(engine::Runtime& runtime);
// The same; `host` must be the runtime's own host.
void register_ui_extensions(script::Host& host, engine::Runtime& runtime);

}  // namespace startline::richtext
