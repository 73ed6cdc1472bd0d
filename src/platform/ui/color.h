// Colours of the widget kit. Channels are kept as given (fractions included):
// the kit rounds only when it draws.
#pragma once

#include <optional>

#include "platform/script/value.h"

namespace startline::ui {

struct Color3 {
  double r = 255;
  double g = 255;
  double b = 255;
  friend bool operator==(const Color3&, const Color3&) = default;
};

inline constexpr Color3 kWhite{255, 255, 255};
inline constexpr Color3 kBlack{0, 0, 0};

// The script form of a colour: a table {r = R, g = G, b = B}.
script::Value color_value(const Color3& c);
// A colour from its script form; a missing or non-numeric channel reads as 0.
// Nothing when the value is not a table.
std::optional<Color3> color_from_value(const script::Value& v);

}  // namespace startline::ui
