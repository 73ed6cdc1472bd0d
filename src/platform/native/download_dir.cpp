#include "platform/native/download_dir.h"

#include "platform/engine/runtime.h"
#include "platform/native/args.h"
#include "platform/script/make.h"

namespace startline::native {

using script::Host;
using script::Value;

std::string download_dir_path(engine::Runtime& runtime) {
  // The writable path ends with "/", so the directory is a plain join.
  return runtime.files().writable_path() + "download";
}

void install_download_dir(engine::Runtime& runtime) {
  Host& host = runtime.host();
  host.set_global("createDownloadDir", script::function("createDownloadDir", [&runtime](Host& h, std::span<const Value>) {
                    std::string dir = download_dir_path(runtime);
                    if (!engine::FileUtils::create_directories(dir))
                      h.raise_text("createDownloadDir: cannot create the download directory " + dir);
                    return Value(dir);
                  }));
  host.set_global("addSearchPath", script::function("addSearchPath", [&runtime](Host& h, std::span<const Value> a) {
                    Args args{h, a, "addSearchPath"};
                    std::string path = args.string(1);
                    if (path.empty()) h.raise_text("addSearchPath: the path is empty");
                    runtime.files().add_search_path(path, args.at(2).truthy());
                    // Lookups cached before the new path was added would still
                    // find the packaged files.
                    runtime.files().purge_cached_entries();
                    return Value();
                  }));
}

}  // namespace startline::native
