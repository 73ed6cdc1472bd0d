/*
 * Converts actions, facings and their joined keys to text and back, and works out where a frame
 * lies on its page and around its offset. An enum value is the index into its text table, so the
 * tables, the enums and the name arrays must keep one order.
 */
#include "atlas/frame.h"

namespace startline::atlas {

namespace {
constexpr std::array<std::string_view, 6> kActionTexts = {"stand", "run", "ready", "attack1", "attack2", "dead"};
constexpr std::array<std::string_view, 5> kFacingTexts = {"up", "upright", "right", "downright", "down"};
}  // namespace

std::string_view to_string(ActionName action) { return kActionTexts[static_cast<std::size_t>(action)]; }
std::string_view to_string(Facing facing) { return kFacingTexts[static_cast<std::size_t>(facing)]; }

std::optional<ActionName> parse_action(std::string_view text) {
  for (std::size_t i = 0; i < kActionTexts.size(); ++i)
    if (kActionTexts[i] == text) return kActionNames[i];
  return std::nullopt;
}

std::optional<Facing> parse_facing(std::string_view text) {
  for (std::size_t i = 0; i < kFacingTexts.size(); ++i)
    if (kFacingTexts[i] == text) return kFacings[i];
  return std::nullopt;
}

std::string AnimationKey::text() const {
  std::string s(to_string(action));
  s += '_';
  s += to_string(facing);
  return s;
}

// Exactly one underscore is allowed: "run_up" parses, while "run_up_x" and "run" give nullopt.
std::optional<AnimationKey> AnimationKey::parse(std::string_view text) {
  auto cut = text.find('_');
  if (cut == std::string_view::npos || text.find('_', cut + 1) != std::string_view::npos) return std::nullopt;
  auto action = parse_action(text.substr(0, cut));
  auto facing = parse_facing(text.substr(cut + 1));
  if (!action || !facing) return std::nullopt;
  return AnimationKey{*action, *facing};
}

// A rotated picture swaps its sides on the page: width 30 and height 50 at (10, 20) take x 10 to
// 60 and y 20 to 50.
PageRect AtlasFrame::rect() const {
  int along_x = rotated == 1 ? height : width;
  int along_y = rotated == 1 ? width : height;
  return {x, y, x + along_x, y + along_y};
}

// Dividing by 2.0 keeps halves: width 5 at offset 3 spans 0.5 to 5.5.
Placement AtlasFrame::placement() const {
  double half_w = width / 2.0, half_h = height / 2.0;
  return {offset_x - half_w, offset_x + half_w, offset_y - half_h, offset_y + half_h};
}

}  // namespace startline::atlas
