/*
 * Translates resolution policies to and from their names through one table, works out how far the
 * design is stretched to fill the frame, and switches the running scene. The scale depends on the
 * design resolution, which window_size also reports as the size to lay out in. A scene change is
 * counted only when a non-null scene is taken.
 */
#include "platform/engine/director.h"

#include <algorithm>

namespace startline::engine {

namespace {
constexpr struct {
  const char* name;
  ResolutionPolicy policy;
} kPolicies[] = {
    {"EXACT_FIT", ResolutionPolicy::ExactFit},       {"NO_BORDER", ResolutionPolicy::NoBorder},
    {"SHOW_ALL", ResolutionPolicy::ShowAll},         {"FIXED_HEIGHT", ResolutionPolicy::FixedHeight},
    {"FIXED_WIDTH", ResolutionPolicy::FixedWidth},
};
}  // namespace

std::optional<ResolutionPolicy> parse_resolution_policy(std::string_view name) {
  for (const auto& p : kPolicies)
    if (name == p.name) return p.policy;
  return std::nullopt;
}

const char* resolution_policy_name(ResolutionPolicy policy) {
  for (const auto& p : kPolicies)
    if (policy == p.policy) return p.name;
  return "?";
}

void View::set_design_resolution(Size size, ResolutionPolicy policy) {
  design_ = size;
  policy_ = policy;
}

Vec2 View::scale() const {
  Size d = design_resolution();
  // Keeps the divisions below from dividing by zero; an empty frame with no design set also ends
  // here.
  if (d.width <= 0 || d.height <= 0) return {1, 1};
  double sx = frame_.width / d.width;
  double sy = frame_.height / d.height;
  switch (policy_) {
    case ResolutionPolicy::ExactFit: return {sx, sy};
    // A 960x640 design in a 1920x1080 frame gives sx 2 and sy 1.6875. NoBorder takes 2, so the
    // height becomes 1280 and overflows; ShowAll takes 1.6875, so the width becomes 1620 and 300
    // pixels stay free.
    case ResolutionPolicy::NoBorder: return {std::max(sx, sy), std::max(sx, sy)};
    case ResolutionPolicy::ShowAll: return {std::min(sx, sy), std::min(sx, sy)};
    case ResolutionPolicy::FixedHeight: return {sy, sy};
    case ResolutionPolicy::FixedWidth: return {sx, sx};
  }
  return {1, 1};
}

Size Director::window_size() const { return view_ ? view_->design_resolution() : Size{}; }

bool Director::run_with_scene(std::shared_ptr<Scene> scene) {
  if (running_ || !scene) return false;
  running_ = std::move(scene);
  ++scene_changes_;
  return true;
}

void Director::replace_scene(std::shared_ptr<Scene> scene) {
  if (!scene) return;
  running_ = std::move(scene);
  ++scene_changes_;
}

}  // namespace startline::engine
