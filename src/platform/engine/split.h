// The engine framework's string split.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace startline::engine {

// Splits text at a separator into its pieces, in order ("a//b" at "/" gives
// "a", "", "b"); an empty separator gives the text whole.
std::vector<std::string> split(std::string_view text, std::string_view separator);

}  // namespace startline::engine
