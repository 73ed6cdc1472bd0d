// The entry script `start`: a native module that the host runs at launch and
// that the start-file update runs again after installing new start files.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::start {

inline constexpr const char* kStartModule = "start";

// Registers the module `start` with the runtime's host. The runtime must also
// have the native services and the game stand-ins installed.
void install(engine::Runtime& runtime);

}  // namespace startline::start
