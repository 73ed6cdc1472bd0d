// `MessageAdapter.RegistPackageLoad`: the game's package loader, a searcher
// that loads data modules from the download directory, then through the
// engine's file utilities.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::native {

inline constexpr const char* kPackageSearcher = "game";

void install_message_adapter(engine::Runtime& runtime);

}  // namespace startline::native
