/*
 * Builds a complete client whose downloads, unzips and script resets are recorded instead of
 * carried out. The entry script talks to the usual globals, the fakes write each call into one
 * shared record, and the test answers through the callbacks kept there. File copies are the
 * exception: they are recorded and really done, because the start-up reads the results back.
 */
#include "support/start_fixture.h"

#include "platform/game/stand_ins.h"
#include "platform/native/install.h"
#include "platform/script/make.h"
#include "start/start.h"

namespace fs = std::filesystem;

namespace startline::test_start {

using script::Host;
using script::Value;

void copy_packaged_resources(const fs::path& dir) {
  fs::copy(STARTLINE_RES_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

namespace {

// A missing argument reads as nil, so the fakes tolerate short calls.
Value arg(std::span<const Value> a, std::size_t i) { return i < a.size() ? a[i] : Value(); }

struct FakeDownloader : script::Object {
  explicit FakeDownloader(std::shared_ptr<FakeNatives> f) : fakes(std::move(f)) {}
  const char* kind() const override { return "PAssetsManager"; }
  // Each lookup builds a new function that holds the shared record rather than the object, so the
  // function stays usable after the downloader is gone.
  Value field(const std::string& name) const override {
    auto f = fakes;
    if (name == "retain")
      return script::function("retain", [f](Host&, std::span<const Value>) { return ++f->retains, Value(); });
    if (name == "release")
      return script::function("release", [f](Host&, std::span<const Value>) { return ++f->releases, Value(); });
    if (name == "setConnectionTimeout")
      return script::function("setConnectionTimeout", [](Host&, std::span<const Value>) { return Value(); });
    if (name == "setDelegateCall")
      return script::function("setDelegateCall", [f](Host&, std::span<const Value> a) {
        // Argument 0 is the object the method is called on, so the callback is argument 1. A new
        // delegate replaces the old one, and it is the latest that tests call.
        f->delegate = a.size() > 1 ? a[1] : Value();
        return Value();
      });
    if (name == "DownloadFile")
      return script::function("DownloadFile", [f](Host&, std::span<const Value> a) {
        // The request is only noted; no transfer starts until the test reports one.
        f->downloads.push_back({arg(a, 1).to_text(), arg(a, 2).to_text()});
        return Value();
      });
    return {};
  }
  std::shared_ptr<FakeNatives> fakes;
};

void install_fakes(engine::Runtime& runtime, const std::shared_ptr<FakeNatives>& fakes) {
  Host& host = runtime.host();
  auto assets = script::Table::make();
  // All downloaders write to the same record, so the counts of retains and releases span every
  // attempt and reload.
  assets->set("new", script::function("PAssetsManager.new", [fakes](Host&, std::span<const Value>) {
                return Value(std::make_shared<FakeDownloader>(fakes));
              }));
  host.set_global("PAssetsManager", Value(assets));

  auto res = script::Table::make();
  res->set("CopyFileToPath", script::function("CopyFileToPath", [fakes, &runtime](Host&, std::span<const Value> a) {
             std::string source = arg(a, 1).to_text(), folder = arg(a, 2).to_text(), name = arg(a, 3).to_text();
             // Recorded before the lookup, so copies that fail are listed too.
             fakes->copies.push_back({source, folder, name});
             // The source may be relative, such as "remote/version_start.lua", and is then looked
             // up by the runtime. A source that is not found gives false.
             auto full = runtime.files().full_path_for(source);
             if (!full) return Value(false);
             auto bytes = engine::FileUtils::read_file(*full);
             return Value(bytes && engine::FileUtils::write_file_atomic(folder + name, *bytes));
           }));
  res->set("UnzipFile", script::function("UnzipFile", [fakes](Host&, std::span<const Value> a) {
             // Keeps the callback so that the test chooses when the unzip ends and how.
             fakes->unzips.push_back({arg(a, 1).to_text(), arg(a, 2).to_text(), arg(a, 3)});
             return Value();
           }));
  res->set("ResetScript", script::function("ResetScript", [fakes](Host&, std::span<const Value>) {
             ++fakes->resets;
             return Value();
           }));
  host.set_global("ResManager", Value(res));
}

}  // namespace

TestClient::TestClient(const fs::path& resources, ClientOptions options, std::optional<fs::path> writable)
    : fakes_(std::make_shared<FakeNatives>()) {
  if (writable) {
    writable_ = *writable;
  } else {
    own_writable_ = std::make_unique<ScratchDir>();
    writable_ = own_writable_->path();
  }
  engine::RuntimeSettings settings;
  settings.resources_root = resources;
  settings.writable_path = writable_;
  settings.platform = options.platform;
  settings.screen = options.screen;
  settings.crash_reporter = options.crash_reporter;
  runtime_ = std::make_unique<engine::Runtime>(std::move(settings));
  host().set_print_sink([this](std::string_view t) { lines_.push_back({Line::Plain, std::string(t)}); });
  host().set_release_print_sink([this](std::string_view t) { lines_.push_back({Line::Release, std::string(t)}); });
  // The order matters. The native services come first, the fakes then replace the globals of the
  // same names, and the start-up is installed last on top of both.
  native::install(*runtime_);
  if (options.fake_natives) install_fakes(*runtime_, fakes_);
  game::install(*runtime_);
  start::install(*runtime_);
}

TestClient::~TestClient() {
  // The recorded callbacks hold the start-up's state, which holds the fakes:
  // let go of them so nothing keeps itself alive.
  fakes_->delegate = Value();
  fakes_->unzips.clear();
  // Reset here, before any member is destroyed, so the runtime goes while its writable folder
  // still exists.
  runtime_.reset();
}

std::vector<std::string> TestClient::texts() const {
  std::vector<std::string> out;
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

int TestClient::count_events(const std::string& kind) const {
  int n = 0;
  for (const auto& e : runtime_->events()) n += e.kind == kind;
  return n;
}

// Runs the entry module in a protected call, so a script error comes back as a value the test can
// check instead of an exception.
Value TestClient::launch() {
  Host::CallResult r = host().pcall([&] { host().require(start::kStartModule); }, Value());
  return r.ok ? Value() : r.error;
}

}  // namespace startline::test_start
