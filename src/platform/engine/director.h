// The director and its view: window, design resolution with a resolution
// policy, frame interval, statistics, projection, the running scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/node.h"

namespace startline::engine {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

// "EXACT_FIT", "NO_BORDER", "SHOW_ALL", "FIXED_HEIGHT", "FIXED_WIDTH".
std::optional<ResolutionPolicy> parse_resolution_policy(std::string_view name);
const char* resolution_policy_name(ResolutionPolicy p);

// The window the game draws in: its frame size (pixels) and the design
// resolution the game lays itself out in.
class View {
 public:
  View(std::string title, Size frame) : title_(std::move(title)), frame_(frame) {}
  const std::string& title() const { return title_; }
  Size frame_size() const { return frame_; }
  void set_design_resolution(Size size, ResolutionPolicy policy);
  // The design resolution in use: the frame size until one is set.
  Size design_resolution() const { return design_ ? *design_ : frame_; }
  bool has_design_resolution() const { return design_.has_value(); }
  ResolutionPolicy policy() const { return policy_; }
  // Scale from design to frame along x and y, after the policy.
  Vec2 scale() const;

 private:
  std::string title_;
  Size frame_;
  std::optional<Size> design_;
  ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
};

class Director {
 public:
  enum class Projection { Default, TwoD, ThreeD };

  View* view() const { return view_.get(); }
  void set_view(std::shared_ptr<View> view) { view_ = std::move(view); }
  // The window size in points: the view's design resolution, 0 by 0 without a view.
  Size window_size() const;

  void set_display_stats(bool on) { stats_ = on; }
  bool display_stats() const { return stats_; }
  void set_animation_interval(double seconds) { interval_ = seconds; }
  double animation_interval() const { return interval_; }
  void set_projection(Projection p) { projection_ = p; }
  Projection projection() const { return projection_; }

  const std::shared_ptr<Scene>& running_scene() const { return running_; }
  // The first scene; fails (false) when one is already running.
  bool run_with_scene(std::shared_ptr<Scene> scene);
  // Replaces the running scene (runs it when there is none).
  void replace_scene(std::shared_ptr<Scene> scene);
  int scene_changes() const { return scene_changes_; }

 private:
  std::shared_ptr<View> view_;
  bool stats_ = false;
  double interval_ = 1.0 / 60.0;
  Projection projection_ = Projection::Default;
  std::shared_ptr<Scene> running_;
  int scene_changes_ = 0;
};

}  // namespace startline::engine
