/*
 * Cuts the text at non-overlapping matches of the separator, from left to right; n matches give n
 * + 1 pieces, so an empty text gives one empty piece.
 */
#include "platform/engine/split.h"

namespace startline::engine {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator would match at `start` without moving it, and the loop below would not end.
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

}  // namespace startline::engine
