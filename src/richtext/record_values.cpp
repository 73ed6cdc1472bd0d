/*
 * Turns script values into texts and numbers, and hexadecimal colour texts into colours. text_form
 * and number_form choose by the value's type and pass numbers to number_text and texts to
 * parse_numeral, which leaves "0x" bodies to hex_digits_value. No state is kept between calls, and
 * input that does not parse gives nothing, or opaque black for a colour, instead of raising an
 * error.
 */
#include "richtext/record_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace startline::richtext {

std::string number_text(double d) {
  if (std::isnan(d)) return std::signbit(d) ? "-nan" : "nan";
  // Infinity equals its own truncation, so it has to leave before the whole-number test below.
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (d == std::trunc(d)) {
    // Every digit of a whole number; the largest double has 309.
    char buf[400];
    // Fixed notation keeps large values free of an exponent: 1e21 gives a 1 and 21 zeros. Negative
    // zero also comes here and gives "-0".
    int n = std::snprintf(buf, sizeof buf, "%.0f", d);
    return std::string(buf, static_cast<std::size_t>(n));
  }
  char buf[64];
  // Without a format argument to_chars picks the shorter of fixed and scientific notation, so 0.5
  // stays "0.5" but 1e-7 becomes "1e-07". A double never needs more than 24 characters this way,
  // so the buffer suffices.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, end);
}

std::string text_form(const script::Value& v) {
  switch (v.type()) {
    case script::Type::Nil: return "";
    case script::Type::String: return v.as_string();
    case script::Type::Boolean: return v.as_boolean() ? "true" : "false";
    case script::Type::Number: return number_text(v.as_number());
    default: return v.to_text();
  }
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<double> parse_numeral(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  bool negative = false;
  if (body.front() == '-' || body.front() == '+') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // "-0x10" gives -16. A bare "0x" is too short for this branch and fails below, where the decimal
  // scan stops at the x.
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    std::optional<double> n = hex_digits_value(body.substr(2));
    if (!n) return std::nullopt;
    return negative ? -*n : *n;
  }
  // Decimal: digits with an optional point and fraction, optional exponent.
  std::size_t i = 0, digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  // strtod needs a terminated string, which a view does not promise. It would also take "inf",
  // "nan" or trailing characters, so the scan above has to come first.
  std::string text(s);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::optional<double> hex_digits_value(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  // from_chars would accept a sign, a point or a "p" exponent and stop quietly at the first
  // foreign character; this check leaves it digits only.
  for (char c : digits)
    if (hex_digit(c) < 0) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::hex);
  // Whole digits without an exponent can only be too large, never too small, so out of range means
  // infinity.
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (ec != std::errc()) return std::nullopt;
  return v;
}

std::optional<double> number_form(const script::Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_string()) return parse_numeral(v.as_string());
  return std::nullopt;
}

ParsedColor color_parse(std::string_view text) {
  const ParsedColor black{ui::kBlack, 255};
  if (text.size() != 8 && text.size() != 6) return black;
  int channels[4] = {255, 0, 0, 0};  // opacity, red, green, blue
  // Six digits skip the opacity slot, which keeps its 255: "FF8000" fills red 255, green 128, blue
  // 0. With eight, "80FF0000" gives opacity 128 and red 255.
  int first = text.size() == 8 ? 0 : 1;
  for (std::size_t pair = 0; pair * 2 < text.size(); ++pair) {
    int hi = hex_digit(text[pair * 2]);
    int lo = hex_digit(text[pair * 2 + 1]);
    if (hi < 0 || lo < 0) return black;
    channels[first + static_cast<int>(pair)] = hi * 16 + lo;
  }
  return {ui::Color3{static_cast<double>(channels[1]), static_cast<double>(channels[2]),
                     static_cast<double>(channels[3])},
          channels[0]};
}

}  // namespace startline::richtext
