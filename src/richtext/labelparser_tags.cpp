#include "richtext/labelparser_tags.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace startline::richtext {

namespace {

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word(char c) { return is_alnum(c) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// An attribute value runs up to whitespace or ">".
bool ends_value(char c) { return is_space(c) || c == '>'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The index type only narrows memory for texts that fit it.
template <class Index>
std::vector<TagSpan> balanced_runs(std::string_view text) {
  std::vector<TagSpan> runs;
  std::vector<Index> open;  // positions of "<" not balanced yet
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      open.push_back(static_cast<Index>(i));
    } else if (text[i] == '>' && !open.empty()) {
      std::size_t first = open.back();
      open.pop_back();
      // Runs found earlier that start after `first` lie inside this one.
      while (!runs.empty() && runs.back().first > first) runs.pop_back();
      runs.push_back({first, i});
    }
  }
  return runs;
}

std::optional<double> hex_integer(std::string_view s) {
  if (s.size() < 3 || s[0] != '0' || s[1] != 'x') return std::nullopt;
  double v = 0;
  for (char c : s.substr(2)) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

// Optional sign, digits, optional point with digits, optional exponent.
std::optional<double> decimal_numeral(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t int_begin = i;
  while (i < n && is_digit(s[i])) ++i;
  const std::size_t int_digits = i - int_begin;
  if (int_digits == 0) return std::nullopt;
  std::size_t frac_begin = i, frac_digits = 0;
  if (i < n && s[i] == '.') {
    frac_begin = ++i;
    while (i < n && is_digit(s[i])) ++i;
    frac_digits = i - frac_begin;
    if (frac_digits == 0) return std::nullopt;
  }
  long long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const std::size_t exp_begin = i;
    while (i < n && is_digit(s[i])) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == exp_begin) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;

  double v = 0;
  const char* begin = s.data() + int_begin;
  auto [end, ec] = std::from_chars(begin, s.data() + n, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, by the decimal
    // exponent of the first significant digit.
    long long magnitude = 0;
    bool found = false;
    for (std::size_t k = 0; k < int_digits && !found; ++k)
      if (s[int_begin + k] != '0') magnitude = static_cast<long long>(int_digits - k - 1), found = true;
    for (std::size_t k = 0; k < frac_digits && !found; ++k)
      if (s[frac_begin + k] != '0') magnitude = -static_cast<long long>(k + 1), found = true;
    v = found && magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != s.data() + n) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

script::Value number_value(double v) {
  // Whole numbers print without a point, as the module language shows them.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e14) return script::Value::integer(v);
  return script::Value(v);
}

}  // namespace

std::vector<TagSpan> find_tags(std::string_view text) {
  if (text.size() <= std::numeric_limits<std::uint32_t>::max()) return balanced_runs<std::uint32_t>(text);
  return balanced_runs<std::size_t>(text);
}

TagClass classify_tag(std::string_view tag) {
  if (tag.starts_with("</")) return TagClass::Closing;
  if (tag.ends_with("/>")) return TagClass::SelfClosing;
  if (tag.find("RICHBTN") != std::string_view::npos || tag.find("FACEGIF") != std::string_view::npos ||
      tag.find("<BR>") != std::string_view::npos)
    return TagClass::SelfClosing;
  return TagClass::Opening;
}

bool is_link_tag(std::string_view tag) { return tag.find("HREF") != std::string_view::npos; }

std::optional<std::string> tag_name(std::string_view tag) {
  std::size_t i = 0;
  while (i < tag.size() && !is_alnum(tag[i])) ++i;
  if (i == tag.size()) return std::nullopt;
  std::size_t j = i;
  while (j < tag.size() && is_alnum(tag[j])) ++j;
  return lower(tag.substr(i, j - i));
}

script::Value typed_value(std::string_view raw) {
  std::size_t open_quote = raw.find_first_of("\"'");
  std::size_t close_quote = raw.find_last_of("\"'");
  if (open_quote != std::string_view::npos && close_quote >= open_quote + 2)
    return script::Value(raw.substr(open_quote + 1, close_quote - open_quote - 1));
  std::string folded = lower(raw);
  if (folded == "true") return script::Value(true);
  if (folded == "false") return script::Value(false);
  if (auto v = hex_integer(raw)) return number_value(*v);
  if (auto v = decimal_numeral(raw)) return number_value(*v);
  return script::Value(raw);
}

void insert_attributes(script::Table& into, std::string_view tag) {
  const std::size_t n = tag.size();
  std::size_t i = 0;
  while (i < n) {
    if (!is_word(tag[i])) {
      ++i;
      continue;
    }
    // A name is a whole run of word characters: a match cannot start inside
    // a run that failed to match from its beginning.
    std::size_t name_end = i;
    while (name_end < n && is_word(tag[name_end])) ++name_end;
    if (name_end + 1 < n && tag[name_end] == '=' && !ends_value(tag[name_end + 1])) {
      std::size_t value_end = name_end + 1;
      while (value_end < n && !ends_value(tag[value_end])) ++value_end;
      into.set(script::Value(lower(tag.substr(i, name_end - i))),
               typed_value(tag.substr(name_end + 1, value_end - name_end - 1)));
      i = value_end;
    } else {
      i = name_end;
    }
  }
}

}  // namespace startline::richtext
