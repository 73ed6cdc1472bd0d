// Stand-in for the game's grey-rendering module: `Normal_to_Gray(node)` and
// `Gray_to_Normal(node)` switch a renderer node between grey and normal
// drawing. Both may be called as functions of the module or as its methods.
// Each switch is reported as a "gray_node" event with `operation` and `grey`.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::game {

inline constexpr const char* kGrayNodeModule = "scripts/UI/component/Gray_node";

// Registers the module with the runtime's host.
void install_gray_node(engine::Runtime& runtime);

}  // namespace startline::game
