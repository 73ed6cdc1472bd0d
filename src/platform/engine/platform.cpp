/*
 * Translates platforms to and from their lower-case names by scanning one table, so a new platform
 * needs just one more row for both directions.
 */
#include "platform/engine/platform.h"

namespace startline::engine {

namespace {
constexpr struct {
  const char* name;
  Platform platform;
} kPlatforms[] = {
    {"android", Platform::Android}, {"iphone", Platform::IPhone},   {"ipad", Platform::IPad},
    {"mac", Platform::Mac},         {"windows", Platform::Windows}, {"linux", Platform::Linux},
};
}  // namespace

std::optional<Platform> parse_platform(std::string_view name) {
  for (const auto& p : kPlatforms)
    if (name == p.name) return p.platform;
  return std::nullopt;
}

const char* platform_name(Platform platform) {
  for (const auto& p : kPlatforms)
    if (platform == p.platform) return p.name;
  // Reached only by a value without a row; parse_platform does not accept "?" back.
  return "?";
}

}  // namespace startline::engine
