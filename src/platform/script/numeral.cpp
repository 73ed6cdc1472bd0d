/*
 * Turns the text of one numeral into a Number, trying an integer first and a float when that
 * fails. parse_numeral() strips blanks and one sign and detects "0x"; the two parsers get the rest
 * with the sign and base as flags. They write out only on success, so a failed integer attempt
 * leaves nothing behind for parse_float().
 */
#include "platform/script/numeral.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace startline::script::detail {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_xdigit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
constexpr int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

bool parse_integer(std::string_view s, bool neg, bool hex, Number& out) {
  std::uint64_t a = 0;
  if (hex) {
    if (s.empty()) return false;
    for (char c : s) {
      if (!is_xdigit(c)) return false;
      a = a * 16 + static_cast<unsigned>(hex_value(c));
    }
  } else {
    if (s.empty()) return false;
    constexpr std::uint64_t max_by_10 = 922337203685477580u;  // INT64_MAX / 10
    // A negative number may end in 8, as INT64_MIN does: "-9223372036854775808" stays an integer,
    // while the same digits without the sign become a float.
    const unsigned max_last = 7 + (neg ? 1 : 0);
    for (char c : s) {
      if (!is_digit(c)) return false;
      unsigned d = static_cast<unsigned>(c - '0');
      if (a >= max_by_10 && (a > max_by_10 || d > max_last)) return false;  // a float then
      a = a * 10 + d;
    }
  }
  // Negating in unsigned arithmetic also works for 2^63. The signed reading makes
  // "0xFFFFFFFFFFFFFFFF" come out as -1.
  std::uint64_t u = neg ? 0u - a : a;
  out = Number{static_cast<double>(static_cast<std::int64_t>(u)), true};
  return true;
}

bool parse_float(std::string_view s, bool neg, bool hex, Number& out) {
  for (char c : s)
    if (c == 'n' || c == 'N') return false;  // no "inf" or "nan"
  std::string_view body = hex ? s.substr(2) : s;
  // Refuses a second sign, which from_chars() would take: "--5" has lost only its first minus
  // here.
  if (body.empty() || !((hex ? is_xdigit(body[0]) : is_digit(body[0])) || body[0] == '.')) return false;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v,
                           hex ? std::chars_format::hex : std::chars_format::general);
  // A partial read is no numeral: "1e" stops before the "e".
  if (r.ptr != body.data() + body.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow and underflow read as the C library reads them (inf, 0 or a
    // subnormal), as the module language does.
    std::string copy(s);
    char* end = nullptr;
    // strtod() gets the text with its "0x", unlike from_chars(), which does not take the prefix.
    v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
  } else if (r.ec != std::errc()) {
    return false;
  }
  out = Number{neg ? -v : v, false};
  return true;
}

}  // namespace

bool parse_numeral(std::string_view text, Number& out) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  bool neg = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    neg = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (parse_integer(hex ? text.substr(2) : text, neg, hex, out)) return true;
  return parse_float(text, neg, hex, out);
}

}  // namespace startline::script::detail
