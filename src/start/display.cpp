// `main`: collector, window, design resolution, display globals, frame rate,
// platform name, random seed, root scene, overlay, start-manifest check.
#include <ctime>

#include "platform/game/stand_ins.h"
#include "platform/script/make.h"
#include "start/run.h"

namespace startline::start {

using script::Host;
using script::Value;

namespace {

Value size_value(engine::Size s) { return script::record({{"width", Value(s.width)}, {"height", Value(s.height)}}); }

engine::Size design_resolution(Host& host, engine::Size screen) {
  double w = screen.width;
  double h = screen.height;
  double screen_ratio = h / w;  // NaN for 0 by 0: neither case below holds
  double reference = number_global(host, "CONFIG_GAME_VIEW_HEIGHT") / number_global(host, "CONFIG_GAME_VIEW_WIDTH");
  double design_w = number_global(host, "CONFIG_SCREEN_WIDTH");
  double design_h = number_global(host, "CONFIG_SCREEN_HEIGHT");
  if (screen_ratio > reference) return {design_w, (h / w) * design_w};
  if (screen_ratio < reference) return {(w / h) * design_h, design_h};
  return {design_w, design_h};
}

const char* platform_os(engine::Platform p) {
  switch (p) {
    case engine::Platform::Android: return "android";
    case engine::Platform::IPhone:
    case engine::Platform::IPad:
    case engine::Platform::Mac: return "apple";
    case engine::Platform::Windows: return "win";
    case engine::Platform::Linux: return nullptr;
  }
  return nullptr;
}

}  // namespace

void main_routine(const RunPtr& run) {
  Host& host = run->host;
  Host::Frame frame(host, "in function 'main'");
  engine::Director& director = run->runtime.director();

  gamelog(host, ">>>>>>>>>>>");

  host.collect_garbage();
  host.set_collector_pause(100);
  host.set_collector_step_multiplier(5000);

  engine::Size screen = director.window_size();
  host.set_global("HARDWARESCREENSIZE", size_value(screen));

  if (!director.view()) {
    engine::Size window{number_global(host, "CONFIG_GAME_VIEW_WIDTH"), number_global(host, "CONFIG_GAME_VIEW_HEIGHT")};
    director.set_view(std::make_shared<engine::View>(host.global("CONFIG_GAME_NAME").to_text(), window));
  }

  std::string mode = string_global(host, "CONFIG_SCREEN_SCALE_MODE");
  auto policy = engine::parse_resolution_policy(mode);
  if (!policy) host.raise_text("unknown resolution policy '" + mode + "'");
  director.view()->set_design_resolution(design_resolution(host, screen), *policy);
  host.set_global("SCREEN_SIZE", size_value(director.view()->design_resolution()));

  host.set_global("Z_ORDER_BASS", Value(1024 * 100));

  director.set_display_stats(host.global("DEBUG_FPS").truthy());
  director.set_animation_interval(1.0 / number_global(host, "GAME_FPS"));

  if (const char* os = platform_os(run->runtime.target_platform())) host.set_global("PLATFORM_OS", Value(os));

  host.seed_random(static_cast<std::uint64_t>(std::time(nullptr)));

  auto root = engine::Scene::create();
  root->set_name("root");
  if (director.running_scene()) {
    director.replace_scene(root);
  } else {
    director.run_with_scene(root);
  }

  if (host.global("DEBUG_FPS").truthy()) {
    host.require(game::kMemoryOverlayModule);
    host.call_method(host.global("DEBUG_LT"), "init", {Value(root), Value(2)});
  }

  checkUpdata(run, root);

  director.set_projection(engine::Director::Projection::TwoD);
}

}  // namespace startline::start
