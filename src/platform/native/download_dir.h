// `createDownloadDir` and `addSearchPath`: where updated files live and how
// they come ahead of the packaged ones.
#pragma once

#include <string>

#include "platform/engine/runtime_fwd.h"

namespace startline::native {

// The download directory: the writable path followed by "download", without a
// trailing "/". The same at every call and every launch.
std::string download_dir_path(engine::Runtime& runtime);

void install_download_dir(engine::Runtime& runtime);

}  // namespace startline::native
