/*
 * Runs one client start and turns its outcome into an exit code. `boot` makes the runtime, listens
 * to its events, launches the entry script and then runs the loop in short turns until something
 * sets a result. The observer sets it on success or on giving up, the loop when the start has come
 * to a standstill. Apart from the thread that reads the terminal, which shares one locked
 * structure with `boot`, the code here works on the calling thread. The report is drawn from the
 * runtime's recorded events at the end.
 */
#include "cli/client.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/boot_report.h"
#include "platform/engine/runtime.h"
#include "platform/game/stand_ins.h"
#include "platform/native/download_service.h"
#include "platform/native/install.h"
#include "platform/native/resource_manager.h"
#include "start/start.h"

namespace startline::cli {

using script::Value;
using Clock = std::chrono::steady_clock;

// The caller owns the runtime. If one of the installs throws, the half-made runtime is released
// and the exception goes on to the caller, which `boot` turns into `kHostFailed`.
std::unique_ptr<engine::Runtime> make_client(const engine::RuntimeSettings& settings) {
  auto runtime = std::make_unique<engine::Runtime>(settings);
  native::install(*runtime);
  game::install(*runtime);
  start::install(*runtime);
  return runtime;
}

namespace {
// A decimal number, all of `text` (std::from_chars reads no hexadecimal here,
// so the "0x0" of a 0-by-0 screen is two numbers).
std::optional<double> parse_side(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The number has to reach the end of the text: "720p" stops at the "p" and is refused, and so is
  // "1e3", as the fixed format takes no exponent. Writing the last test as `!(value >= 0)` refuses
  // NaN along with negative numbers.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value >= 0)) return std::nullopt;
  return value;
}
}  // namespace

std::optional<engine::Size> parse_screen(const std::string& text) {
  // Splits at the first "x": "1280x720" gives "1280" and "720". In "1x2x3" the right side is
  // "2x3", which `parse_side` refuses.
  std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  auto w = parse_side(std::string_view(text).substr(0, x));
  auto h = parse_side(std::string_view(text).substr(x + 1));
  if (!w || !h) return std::nullopt;
  return engine::Size{*w, *h};
}

namespace {

void write_line(std::FILE* f, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
  // Flushed line by line, so that progress shows at once even when the output is a pipe or a file.
  std::fflush(f);
}

std::string field_text(const Value& detail, const char* name) { return detail.get(Value(name)).to_text(); }

// Integers stay integers in the JSON. Anything but a number, string or boolean, nil and tables
// included, becomes null.
nlohmann::ordered_json to_json(const Value& v) {
  if (v.is_number()) {
    if (v.is_integer()) return static_cast<long long>(v.as_number());
    return v.as_number();
  }
  if (v.is_string()) return v.as_string();
  if (v.is_boolean()) return v.as_boolean();
  return nullptr;
}

// A size as [w, h]; whole numbers without a fraction.
nlohmann::ordered_json size_json(const Value& v) {
  if (!v.is_table()) return nullptr;
  auto side = [](const Value& n) -> nlohmann::ordered_json {
    // A float equal to its whole part is written as an integer: 1280.0 gives 1280, while 1280.5
    // keeps its fraction.
    if (n.is_number() && n.as_number() == static_cast<double>(static_cast<long long>(n.as_number())))
      return static_cast<long long>(n.as_number());
    return to_json(n);
  };
  return nlohmann::ordered_json::array({side(v.get(Value("width"))), side(v.get(Value("height")))});
}

}  // namespace

nlohmann::ordered_json boot_report(engine::Runtime& runtime) {
  auto& host = runtime.host();
  nlohmann::ordered_json globals = nlohmann::ordered_json::object();
  globals["pathToSave"] = to_json(host.global("pathToSave"));
  globals["HARDWARESCREENSIZE"] = size_json(host.global("HARDWARESCREENSIZE"));
  globals["SCREEN_SIZE"] = size_json(host.global("SCREEN_SIZE"));
  globals["Z_ORDER_BASS"] = to_json(host.global("Z_ORDER_BASS"));
  // This key is left out when the global is not set, whereas the globals above appear as null.
  if (!host.global("PLATFORM_OS").is_nil()) globals["PLATFORM_OS"] = to_json(host.global("PLATFORM_OS"));

  int runs = 0;
  auto dialogs = nlohmann::ordered_json::array();
  auto downloads = nlohmann::ordered_json::array();
  auto states = nlohmann::ordered_json::array();
  // One pass over the events in their recorded order, so each array lists its entries in that
  // order too.
  for (const auto& e : runtime.events()) {
    if (e.kind == "start_run") ++runs;
    if (e.kind == "dialog_shown")
      dialogs.push_back({{"message", field_text(e.detail, "message")}, {"button", field_text(e.detail, "button")}});
    if (e.kind == "download")
      downloads.push_back({{"url", field_text(e.detail, "url")},
                           {"path", field_text(e.detail, "path")},
                           {"state", to_json(e.detail.get(Value("state")))}});
    if (e.kind == "game_state") states.push_back(field_text(e.detail, "state"));
  }
  return {{"globals", globals}, {"runs_of_start", runs}, {"dialogs", dialogs}, {"downloads", downloads},
          {"states", states}};
}

namespace {

std::string describe_event(const engine::Event& e) {
  const Value& d = e.detail;
  if (e.kind == "start_run") return "entry script runs";
  if (e.kind == "dialog_shown") return "dialog shown: \"" + field_text(d, "message") + "\" [" + field_text(d, "button") + "]";
  if (e.kind == "dialog_pressed") return "dialog button pressed";
  if (e.kind == "dialog_closed") return "dialog closed";
  if (e.kind == "game_state") return "game state set: " + field_text(d, "state");
  if (e.kind == "game_state_init") return "game state manager takes the root scene";
  if (e.kind == "download")
    return std::string("download ") + (d.get(Value("state")) == Value(0) ? "complete: " : "failed: ") +
           field_text(d, "url");
  if (e.kind == "unzip") return "unzip " + field_text(d, "archive") + (d.get(Value("ok")).truthy() ? ": ok" : ": failed");
  if (e.kind == "reset_script") return "script state reset";
  if (e.kind == "package_loader") return "game package loader registered";
  if (e.kind == "overlay") return "memory overlay " + field_text(d, "action");
  if (e.kind == engine::Runtime::kHostMessage) return field_text(d, "message");
  // A kind without a sentence of its own is still noted, by its bare name.
  return e.kind;
}

// Lines typed at the terminal press the dialog's button. The reader thread
// cannot be interrupted in a blocking read, so it outlives the start and
// only posts while the start is still on.
struct StdinPresser {
  // Guards both fields below. A null `runtime` tells the reader thread that the start is over.
  std::mutex mutex;
  engine::Runtime* runtime = nullptr;
  bool wanted = false;
};

void start_stdin_reader(const std::shared_ptr<StdinPresser>& presser) {
  // The thread holds its own share of the presser, so the structure stays valid after `boot` has
  // returned.
  std::thread([presser] {
    std::string line;
    // Each line counts as a press whatever it holds, an empty one included. The end of the input
    // ends the thread.
    while (std::getline(std::cin, line)) {
      std::lock_guard lock(presser->mutex);
      if (!presser->runtime) return;
      presser->wanted = true;
      // Posted with the lock still held, so `boot` cannot clear the pointer and destroy the
      // runtime in the middle of the call.
      presser->runtime->post([] {});  // wakes the loop
    }
  }).detach();
}

}  // namespace

int boot(const BootOptions& options) {
  std::function<void(std::string_view)> out = options.out;
  if (!out) out = [](std::string_view t) { write_line(stdout, t); };
  std::function<void(std::string_view)> note = options.note;
  if (!note) note = [](std::string_view t) { write_line(stderr, std::string("host: ").append(t)); };

  engine::RuntimeSettings settings;
  settings.resources_root = options.resources;
  settings.writable_path = options.data;
  settings.platform = options.platform;
  settings.screen = options.screen;
  settings.crash_reporter = options.crash_reporter;
  std::unique_ptr<engine::Runtime> runtime;
  try {
    runtime = make_client(settings);
  } catch (const std::exception& e) {
    note(std::string("cannot set up the client: ") + e.what());
    return kHostFailed;
  }
  auto& host = runtime->host();
  host.set_print_sink(out);
  host.set_release_print_sink(out);

  // A negative value means the start is still on. The loop and the tests below depend on this, so
  // the real results must not be negative.
  int result = -1;
  int dialogs_seen = 0;
  std::optional<Clock::time_point> press_at;
  // What the runtime said while it was being made (damaged user settings).
  for (const auto& e : runtime->events()) note(describe_event(e));

  // The observer only records what is to happen. The button is pressed later from the loop, not
  // from inside the event that announces the dialog.
  runtime->add_observer([&](const engine::Event& e) {
    note(describe_event(e));
    if (e.kind == "game_state" && field_text(e.detail, "state") == "startUI") result = kStarted;
    if (e.kind == "dialog_shown") {
      ++dialogs_seen;
      // With a limit of 2, the first dialog may still be pressed; the second sets `kGaveUp` and
      // gets no press time.
      if (options.give_up_after && dialogs_seen >= *options.give_up_after) {
        note("giving up at dialog " + std::to_string(dialogs_seen));
        result = kGaveUp;
      } else if (options.press_after) {
        press_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(*options.press_after));
      }
    }
  });

  auto presser = std::make_shared<StdinPresser>();
  // Standard input is read only if it is a terminal. The pointer is set before the thread starts,
  // since a null one would make the reader quit at its first line.
  if (options.read_stdin && ::isatty(STDIN_FILENO)) {
    presser->runtime = runtime.get();
    start_stdin_reader(presser);
  }

  script::Host::CallResult launched = host.pcall([&] { host.require(start::kStartModule); }, Value());
  // The observer may already have set a result during the launch. An error raised after that does
  // not overturn it.
  if (!launched.ok && result < 0) {
    note("the entry script failed: " + launched.error.to_text());
    result = kHostFailed;
  }

  // These pointers may be null, and the uses below test them first.
  auto* dialogs = runtime->service<game::Dialogs>();
  auto* downloads = runtime->service<native::DownloadService>();
  auto* resources = runtime->service<native::ResourceManager>();
  // After a script error in a callback the start may have nothing left that
  // could move it on: no dialog to press, no transfer, no unzip. Then it has
  // stopped for good, and waiting longer would only hang.
  auto stopped = [&] {
    return host.callback_failures() > 0 && !(dialogs && dialogs->open()) &&
           !(downloads && downloads->running() > 0) && !(resources && resources->running() > 0);
  };
  // The greatest time point stands for "not at a standstill".
  Clock::time_point stopped_since = Clock::time_point::max();
  while (result < 0) {
    // A turn ends when there is a result, a due press or a typed line, and otherwise after 50
    // milliseconds, so the standstill test below runs even when nothing happens.
    runtime->run_until(
        [&] {
          if (result >= 0) return true;
          if (press_at && Clock::now() >= *press_at) return true;
          std::lock_guard lock(presser->mutex);
          return presser->wanted;
        },
        std::chrono::milliseconds(50));
    bool press = false;
    if (press_at && Clock::now() >= *press_at) {
      // Cleared so that one shown dialog gets one timed press.
      press_at.reset();
      press = true;
    }
    {
      // The wish is read and cleared under one lock. Several lines typed within a turn make one
      // press, and a line typed while no dialog is open is dropped.
      std::lock_guard lock(presser->mutex);
      press = press || presser->wanted;
      presser->wanted = false;
    }
    if (press && result < 0 && dialogs && dialogs->open()) dialogs->press();
    if (result < 0 && stopped()) {
      if (stopped_since == Clock::time_point::max()) stopped_since = Clock::now();
      // The standstill has to last more than a second without a break. If it begins at 10.0 s and
      // a download starts at 10.6 s, the time is reset and counting begins anew.
      if (Clock::now() - stopped_since > std::chrono::seconds(1)) {
        note("the start stopped after a script error in a callback, with nothing left to wait for");
        result = kHostFailed;
      }
    } else {
      stopped_since = Clock::time_point::max();
    }
  }
  {
    // After this the reader no longer touches the runtime: it has either finished its post or will
    // find the null. This must come before the runtime is destroyed on return.
    std::lock_guard lock(presser->mutex);
    presser->runtime = nullptr;
  }

  // Called while the runtime is still alive and before the report is made, so the report includes
  // events the callback causes.
  if (options.on_finish) options.on_finish(*runtime);
  if (options.report) {
    std::ofstream f(*options.report, std::ios::trunc);
    f << boot_report(*runtime).dump(2) << "\n";
    // Tested after writing, which also catches a file that could not be opened. Only a successful
    // start is turned into a failure; giving up keeps its own code.
    if (!f) {
      note("cannot write the report " + options.report->string());
      if (result == kStarted) result = kHostFailed;
    }
  }
  return result;
}

}  // namespace startline::cli
