// The target platform a runtime plays.
#pragma once

#include <optional>
#include <string_view>

namespace startline::engine {

enum class Platform { Android, IPhone, IPad, Mac, Windows, Linux };
// "android", "iphone", "ipad", "mac", "windows", "linux".
std::optional<Platform> parse_platform(std::string_view name);
const char* platform_name(Platform p);

}  // namespace startline::engine
