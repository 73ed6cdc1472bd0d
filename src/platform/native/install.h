// The game's native services as the script host sees them: the downloader
// `PAssetsManager`, the resource manager `ResManager`, `MessageAdapter`, the
// download-directory functions and, when the runtime's settings ask for it,
// the crash reporter.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::native {

// Registers the globals in runtime.host() and attaches the C++ services
// (DownloadService, ResourceManager) to the runtime.
void install(engine::Runtime& runtime);

}  // namespace startline::native
