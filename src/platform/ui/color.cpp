#include "platform/ui/color.h"

#include <cmath>

#include "platform/script/make.h"

namespace startline::ui {

namespace {
script::Value channel(double c) {
  // Whole channels stay integers so they print as 255, not 255.0.
  if (std::isfinite(c) && std::floor(c) == c && std::fabs(c) < 1e15) return script::Value::integer(c);
  return script::Value(c);
}
double read_channel(const script::Value& t, const char* key) {
  script::Value v = t.get(script::Value(key));
  return v.is_number() ? v.as_number() : 0;
}
}  // namespace

script::Value color_value(const Color3& c) {
  return script::record({{"r", channel(c.r)}, {"g", channel(c.g)}, {"b", channel(c.b)}});
}

std::optional<Color3> color_from_value(const script::Value& v) {
  if (!v.is_table()) return std::nullopt;
  return Color3{read_channel(v, "r"), read_channel(v, "g"), read_channel(v, "b")};
}

}  // namespace startline::ui
