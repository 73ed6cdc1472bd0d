#include "platform/native/package_loader.h"

#include <algorithm>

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
