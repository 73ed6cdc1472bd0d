// What a runtime reported, as tests read it.
#pragma once

#include <string>

#include "platform/engine/runtime.h"

namespace startline::testing_support {

// The texts of the runtime's host messages so far, one a line.
std::string host_messages(const engine::Runtime& runtime);

}  // namespace startline::testing_support
