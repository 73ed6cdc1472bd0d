// What a start did, as `boot --report` writes it.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/engine/runtime_fwd.h"

namespace startline::cli {

// The globals, runs_of_start, dialogs, downloads and states of a start.
nlohmann::ordered_json boot_report(engine::Runtime& runtime);

}  // namespace startline::cli
