#include "platform/native/package_loader.h"

#include <algorithm>

#include "platform/native/download_dir.h"
#include "platform/engine/runtime.h"
#include "platform/script/make.h"

namespace startline::native {

using script::Host;
using script::Value;

void install_message_adapter(engine::Runtime& runtime) {
  Host& host = runtime.host();
  auto adapter = script::Table::make();
  adapter->set("RegistPackageLoad", script::function("RegistPackageLoad", [&runtime](Host& h, std::span<const Value>) {
                 // Adding a searcher under a name already there replaces it, so
                 // registering at every run of the entry script is harmless.
                 h.add_searcher(kPackageSearcher, [&runtime](Host& host, const std::string& name) -> std::optional<Value> {
                   std::string file = name;
                   std::replace(file.begin(), file.end(), '.', '/');
                   file += Host::kModuleExtension;
                   // The download directory first, from the first module of a
                   // launch on: an updated `config` takes effect at the next
                   // launch, before the directory joins the search paths.
                   std::string downloaded = download_dir_path(runtime) + "/" + file;
                   if (engine::FileUtils::is_file(downloaded)) return host.load_data_file(downloaded);
                   auto full = runtime.files().full_path_for(file);
                   if (!full) return std::nullopt;
                   return host.load_data_file(*full);
                 });
                 runtime.report("package_loader");
                 return Value();
               }));
  host.set_global("MessageAdapter", Value(adapter));
}

}  // namespace startline::native
