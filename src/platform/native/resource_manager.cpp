/*
 * Gives scripts a table of functions for copying files, unpacking archives and counting resets. A
 * copy runs to its end inside the call. An unzip goes to the job thread, and its result returns
 * through the completion sink to a callback on the main thread. Script functions reach the manager
 * through a weak pointer and raise a script error once it is gone.
 */
#include "platform/native/resource_manager.h"

#include "platform/engine/runtime.h"
#include "platform/native/args.h"
#include "platform/native/file_copy.h"
#include "platform/script/make.h"

namespace startline::native {

using script::Host;
using script::Value;

// Drops a "/" when the output already ends with one, so "a//b/" gives "a/b/".
std::string collapse_slashes(std::string path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}

bool ResourceManager::copy_file(const std::string& source, const std::string& folder, const std::string& name,
                                std::string* error) {
  std::string target = collapse_slashes(folder + name);
  // A target ending in "/" names a folder: folder "save/" with an empty name is refused here,
  // before any lookup.
  if (source.empty() || target.empty() || target.back() == '/') {
    if (error) *error = "nothing to copy from '" + source + "' to '" + target + "'";
    return false;
  }
  auto found = runtime_.files().full_path_for(source);
  if (!found) {
    if (error) *error = "source not found: " + source;
    return false;
  }
  return copy_file_atomic(*found, target, error);
}

void ResourceManager::unzip(const std::string& archive, const std::string& folder, UnzipDone done) {
  std::uint64_t id = completions_.add(std::move(done));
  auto sink = completions_.sink();
  // Points into the JobThread, whose destructor joins the running job, so the flag outlives its
  // reader.
  const std::atomic<bool>* stop = &worker_->stopping();
  // `this` stays valid in the job because the manager's destructor joins the worker before its
  // members go. The limits are copied, so a later set_extract_limits() does not touch a job
  // already queued.
  worker_->post([this, sink, id, archive, folder, stop, limits = limits_] {
    sink.deliver(runtime_, id, extract_zip(archive, folder, limits, stop));
  });
}

// Takes the same route as a real result, so `done` is counted in running() until it has run and is
// dropped if the manager goes first.
void ResourceManager::fail_later(std::string error, UnzipDone done) {
  ExtractResult r;
  r.error = std::move(error);
  completions_.sink().deliver(runtime_, completions_.add(std::move(done)), std::move(r));
}

void install_resource_manager(engine::Runtime& runtime, const std::shared_ptr<ResourceManager>& manager) {
  std::weak_ptr<ResourceManager> weak = manager;
  auto with_manager = [weak](Host& host) {
    auto m = weak.lock();
    if (!m) host.raise_text("ResManager: the resource manager has stopped");
    return m;
  };
  auto table = script::Table::make();

  table->set("CopyFileToPath", script::function("CopyFileToPath", [with_manager, &runtime](Host& host, std::span<const Value> a) {
               Args args{host, a, "CopyFileToPath", 1};
               std::string source = args.string(1), folder = args.string(2), name = args.string(3);
               std::string error;
               bool ok = with_manager(host)->copy_file(source, folder, name, &error);
               if (!ok)
                 runtime.host_message("ResManager.CopyFileToPath: cannot copy " + source + " to " +
                                      collapse_slashes(folder + name) + ": " + error);
               return Value(ok);
             }));

  table->set("UnzipFile", script::function("UnzipFile", [with_manager, &runtime](Host& host, std::span<const Value> a) {
               Args args{host, a, "UnzipFile", 1};
               std::string archive = args.string(1), folder = args.string(2);
               Value callback = args.at(3);
               // The callback may be left out as nil; other values that are not functions are
               // rejected before any work starts.
               if (!callback.is_function() && !callback.is_nil()) args.bad(3, "function");
               auto manager = with_manager(host);
               // Holds the runtime and copies of its values but not the manager, so a waiting
               // callback does not keep the manager alive.
               auto done = [&runtime, archive, callback](const ExtractResult& r) {
                 if (!r.ok) runtime.host_message("ResManager.UnzipFile: " + archive + ": " + r.error);
                 runtime.report("unzip", script::record({{"archive", Value(archive)}, {"ok", Value(r.ok)}}));
                 if (!callback.is_function()) return;
                 Host& h = runtime.host();
                 h.run_callback("unzip", [&] { h.call(callback, {Value(r.ok), Value(archive)}); });
               };
               // Looked up on the main thread, before the job is posted, so the worker gets a
               // resolved path. A missing archive is also reported through `done`, which lets the
               // script handle both failures in its callback.
               auto found = runtime.files().full_path_for(archive);
               if (!found) {
                 manager->fail_later("archive not found on the search paths", done);
               } else {
                 manager->unzip(*found, folder, done);
               }
               return Value();
             }));

  table->set("ResetScript", script::function("ResetScript", [with_manager, &runtime](Host& host, std::span<const Value>) {
               with_manager(host)->reset_script();
               runtime.report("reset_script");
               return Value();
             }));

  runtime.host().set_global("ResManager", Value(table));
}

}  // namespace startline::native
