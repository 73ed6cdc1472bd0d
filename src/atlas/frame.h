// The picture record of every sprite-sheet table and the names that key an
// animation: `AtlasFrame`, `ActionName`, `Facing`, `AnimationKey`.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace startline::atlas {

// In the order in which the tables hold them.
enum class ActionName { stand, run, ready, attack1, attack2, dead };
enum class Facing { up, upright, right, downright, down };

inline constexpr std::array<ActionName, 6> kActionNames = {ActionName::stand,   ActionName::run,     ActionName::ready,
                                                           ActionName::attack1, ActionName::attack2, ActionName::dead};
inline constexpr std::array<Facing, 5> kFacings = {Facing::up, Facing::upright, Facing::right, Facing::downright,
                                                   Facing::down};

std::string_view to_string(ActionName action);
std::string_view to_string(Facing facing);
std::optional<ActionName> parse_action(std::string_view text);
std::optional<Facing> parse_facing(std::string_view text);

// An action and a facing joined by "_" ("attack1_downright"). Neither part
// holds "_", so the text splits at its only "_". Ordered as the tables hold
// keys: action by action, and facing by facing within an action.
struct AnimationKey {
  ActionName action = ActionName::stand;
  Facing facing = Facing::up;

  std::string text() const;
  static std::optional<AnimationKey> parse(std::string_view text);
  friend auto operator<=>(const AnimationKey&, const AnimationKey&) = default;
};

// The covered area of a picture on its page: [x0, x1) by [y0, y1).
struct PageRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int extent_x() const { return x1 - x0; }
  int extent_y() const { return y1 - y0; }
  friend bool operator==(const PageRect&, const PageRect&) = default;
};

// Where the drawn picture lies around the anchor point (+x toward `right`,
// +y toward `up`): its four edges.
struct Placement {
  double left = 0, right = 0, bottom = 0, top = 0;
  bool contains_anchor() const { return left <= 0 && 0 <= right && bottom <= 0 && 0 <= top; }
};

// One picture on a page, eight numbers in this order. Offsets keep the value
// they were written with (tenths, quarters, twentieths occur).
struct AtlasFrame {
  int x = 0;
  int y = 0;
  int width = 0;   // drawn size, whatever the rotation
  int height = 0;
  double offset_x = 0;  // centre of the drawn picture from the anchor point
  double offset_y = 0;
  int rotated = 0;  // 1: lies turned by a quarter turn, covering height by width
  int page = 1;     // 1-based index into `paths`

  // A turned picture covers `height` along x and `width` along y.
  PageRect rect() const;
  Placement placement() const;
  bool square() const { return width == height; }
  // Same rectangle, rotation and page: the same picture, whatever the offsets.
  bool same_picture(const AtlasFrame& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height && rotated == o.rotated && page == o.page;
  }
  friend bool operator==(const AtlasFrame&, const AtlasFrame&) = default;
};

}  // namespace startline::atlas
