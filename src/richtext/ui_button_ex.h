// The button grey mode: when its module is loaded every button of the kit
// gets `setGrey(flag)`, which draws the button's picture in grey and its title
// in a grey of the same luminance, or restores both; it returns the button.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::richtext {

inline constexpr const char* kUIButtonExModule = "framework/extends/UIButtonEx";

// Registers the module with the runtime's host. The grey-rendering module
// must be registered by the time it loads.
void register_button_ex(engine::Runtime& runtime);

}  // namespace startline::richtext
