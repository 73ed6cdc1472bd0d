/*
 * Writes offsets and whole fields as text: offset_text takes the shortest fixed digits that read
 * back alike from to_chars and adds the decimal that whole values lack.
 */
#include "atlas/number_form.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace startline::atlas {

std::string offset_text(double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("an offset must be a finite number");
  if (value == 0) return "0.0";  // also for -0.0
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) throw std::invalid_argument("offset out of range");
  std::string s(buf, end);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string whole_text(long long value) { return std::to_string(value); }

// The limit lies below 2^53, up to which a double holds every whole number exactly, so converting
// to long long loses nothing.
bool is_whole(double value) { return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9e15; }

}  // namespace startline::atlas
