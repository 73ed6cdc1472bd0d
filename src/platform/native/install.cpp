/*
 * Creates the native services and registers their script globals on one runtime. The download
 * service comes first because the assets manager is given it. The resource manager's script
 * functions hold it only weakly, so a shared owner must outlive this call.
 */
#include "platform/native/install.h"

#include "platform/engine/runtime.h"
#include "platform/native/assets_manager.h"
#include "platform/native/crash_reporter.h"
#include "platform/native/download_dir.h"
#include "platform/native/download_service.h"
#include "platform/native/package_loader.h"
#include "platform/native/resource_manager.h"

namespace startline::native {

void install(engine::Runtime& runtime) {
  auto downloads = std::make_shared<DownloadService>(runtime);
  runtime.attach<DownloadService>(downloads);
  install_assets_manager(runtime, downloads);
  auto resources = std::make_shared<ResourceManager>(runtime);
  runtime.attach<ResourceManager>(resources);
  install_resource_manager(runtime, resources);
  install_message_adapter(runtime);
  install_download_dir(runtime);
  if (runtime.settings().crash_reporter) install_crash_reporter(runtime);
}

}  // namespace startline::native
