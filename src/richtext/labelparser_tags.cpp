/*
 * Splits markup into balanced tags and reads each tag's class, name and attribute values. Scanning
 * goes forward through next, to which the caller passes the position to go on from. The scanner's
 * one lasting state is the bitmap of paired brackets, built at the first "<" without a partner and
 * used from then on. Names as written and text values are views into the tag given, so its bytes
 * must outlive them.
 */
#include "richtext/labelparser_tags.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "richtext/record_values.h"

namespace startline::richtext {

namespace {

using detail::is_alnum;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A "0x" hexadecimal integer, rounded once to the nearest double.
std::optional<double> hex_integer(std::string_view s) {
  // Only a lower-case "0x" without a sign counts. "0X10" and "-0x10" then fail as decimals too, at
  // the letter, and stay text in typed_value.
  if (!s.starts_with("0x")) return std::nullopt;
  return hex_digits_value(s.substr(2));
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
  // A digit must stand before the point, so ".5" is no number; "5." fails below for want of a
  // digit after it.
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
      // Stops growing once it has reached 1,000,000,000, so a long run of digits cannot overflow
      // it, while the index still moves on.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == exp_begin) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;

  double v = 0;
  // Starts after the sign, as from_chars takes no leading "+"; the sign is put back at the return.
  // The checks above have already shut out forms such as "inf", which from_chars would accept.
  const char* begin = s.data() + int_begin;
  auto [end, ec] = std::from_chars(begin, s.data() + n, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, by the decimal
    // exponent of the first significant digit.
    long long magnitude = 0;
    bool found = false;
    // from_chars leaves v unchanged here, so the direction must be worked out. For "1e400" the
    // first digit gives magnitude 0, and 0 + 400 is above zero: infinity. For "0.001e-400" the
    // third decimal gives -3, and -403 means zero.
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

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

// Carries the marks over to the new view. They are bit positions, so they fit only if the bytes
// are the same at every place.
TagScanner TagScanner::over(std::string_view same_bytes) const {
  TagScanner copy = *this;
  copy.text_ = same_bytes;
  return copy;
}

// Expects a "<" at `first`, which lifts the depth to 1 before a ">" can lower it. Nested tags
// belong to the run: "<a<b>>" goes from 0 to 5.
std::size_t TagScanner::balance_from(std::size_t first) const {
  std::size_t depth = 0;
  const char* p = text_.data();
  for (std::size_t i = first, n = text_.size(); i < n; ++i) {
    const char c = p[i];
    if (c == '<') ++depth;
    else if (c == '>' && --depth == 0) return i;
  }
  return kNone;
}

// Reads backwards and lets each "<" take one waiting ">". In "<a<b>" the ">" at 4 goes to the "<"
// at 2, so bit 2 is set and the "<" at 0 stays unmarked.
void TagScanner::mark_paired() {
  marked_ = true;
  paired_.assign(text_.size() / 64 + 1, 0);
  std::size_t closers = 0;
  for (std::size_t i = text_.size(); i-- > 0;) {
    const char c = text_[i];
    if (c == '>') {
      ++closers;
    } else if (c == '<' && closers > 0) {
      --closers;
      paired_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
}

std::size_t TagScanner::next_paired(std::size_t from) const {
  std::size_t word = from / 64;
  if (word >= paired_.size()) return kNone;
  // Drops the bits below `from` in its first word; later words are taken whole.
  std::uint64_t bits = paired_[word] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word == paired_.size()) return kNone;
    bits = paired_[word];
  }
  return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
}

std::optional<TagSpan> TagScanner::next(std::size_t from) {
  while (!marked_ && from < text_.size()) {
    const void* hit = std::memchr(text_.data() + from, '<', text_.size() - from);
    if (!hit) return std::nullopt;
    const std::size_t first = static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
    const std::size_t last = balance_from(first);
    if (last != kNone) return TagSpan{first, last};
    // The failed count ran to the end of the text. Repeating that for each unpaired "<" would make
    // the scan quadratic, so the marks take over, which also ends this loop.
    mark_paired();
    from = first + 1;
  }
  if (!marked_) return std::nullopt;
  const std::size_t first = next_paired(from);
  if (first == kNone) return std::nullopt;
  // A marked "<" has a partner, so balance_from cannot return kNone here.
  return TagSpan{first, balance_from(first)};
}

std::optional<TagSpan> TagScanner::leading() {
  if (text_.empty() || text_[0] != '<') return std::nullopt;
  std::optional<TagSpan> first = next(0);
  // next may have passed over an unpaired "<" at 0 and found a later tag.
  if (!first || first->first != 0) return std::nullopt;
  return first;
}

std::optional<TagSpan> TagScanner::trailing() const {
  if (text_.empty() || text_.back() != '>') return std::nullopt;
  std::size_t depth = 0;
  // Mirrors balance_from: the final ">" raises the depth to 1 first, and the "<" that brings it
  // back to zero is its partner.
  for (std::size_t i = text_.size(); i-- > 0;) {
    const char c = text_[i];
    if (c == '>') ++depth;
    else if (c == '<' && --depth == 0) return TagSpan{i, text_.size() - 1};
  }
  return std::nullopt;
}

TagFacts tag_facts(std::string_view tag) {
  bool named_self_closing = false, link = false;
  const char* p = tag.data();
  const std::size_t n = tag.size();
  auto at = [&](std::size_t i, std::string_view word) {
    return n - i >= word.size() && std::memcmp(p + i, word.data(), word.size()) == 0;
  };
  for (std::size_t i = 0; i < n && !(named_self_closing && link); ++i) {
    switch (p[i]) {
      case 'R': named_self_closing = named_self_closing || at(i, "RICHBTN"); break;
      case 'F': named_self_closing = named_self_closing || at(i, "FACEGIF"); break;
      case '<': named_self_closing = named_self_closing || at(i, "<BR>"); break;
      case 'H': link = link || at(i, "HREF"); break;
      default: break;
    }
  }
  TagFacts facts;
  facts.link = link;
  // Closing wins over the other classes, so "</a/>" is Closing. `link` is independent of the
  // class.
  if (tag.starts_with("</")) facts.kind = TagClass::Closing;
  else if (tag.ends_with("/>") || named_self_closing) facts.kind = TagClass::SelfClosing;
  return facts;
}

bool is_link_tag(std::string_view tag) { return contains(tag, "HREF"); }

std::optional<std::string_view> tag_name_as_written(std::string_view tag) {
  // "<font>" and "</font>" both give "font". An underscore ends the name, so "<my_tag>" gives
  // "my".
  std::size_t i = 0;
  while (i < tag.size() && !is_alnum(tag[i])) ++i;
  if (i == tag.size()) return std::nullopt;
  std::size_t j = i;
  while (j < tag.size() && is_alnum(tag[j])) ++j;
  return tag.substr(i, j - i);
}

std::optional<std::string> tag_name(std::string_view tag) {
  std::optional<std::string_view> name = tag_name_as_written(tag);
  if (!name) return std::nullopt;
  return lower(*name);
}

bool has_capitals(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = detail::ascii_lower(c);
  return out;
}

std::optional<std::string_view> common_lower(std::string_view name) {
  static constexpr std::string_view kCommon[] = {"color", "font",  "br",  "richbtn", "facegif", "href",
                                                 "value", "size",  "name", "img",    "textype", "frame"};
  if (name.empty() || name.size() > 7) return std::nullopt;
  // Setting this bit lower-cases a letter and turns no other character into one, so the comparison
  // below can start at the second character.
  const char first = static_cast<char>(name[0] | 0x20);
  for (std::string_view common : kCommon) {
    if (common.size() != name.size() || common[0] != first) continue;
    bool same = true;
    for (std::size_t i = 1; i < name.size() && same; ++i) {
      same = detail::ascii_lower(name[i]) == common[i];
    }
    if (same) return common;
  }
  return std::nullopt;
}

RecordValue typed_value(std::string_view raw) {
  std::size_t open_quote = std::string_view::npos, close_quote = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '"' || raw[i] == '\'') {
      if (open_quote == std::string_view::npos) open_quote = i;
      close_quote = i;
    }
  }
  // The first and last quote of either kind bound the text, with at least one character between
  // them. "12" in quotes becomes text, not a number, because this rule comes first.
  if (open_quote != std::string_view::npos && close_quote >= open_quote + 2)
    return RecordValue::text(raw.substr(open_quote + 1, close_quote - open_quote - 1));
  if (raw.size() == 4 || raw.size() == 5) {
    std::string folded = lower(raw);
    if (folded == "true") return RecordValue::boolean(true);
    if (folded == "false") return RecordValue::boolean(false);
  }
  if (auto v = hex_integer(raw)) return RecordValue::number(*v);
  if (auto v = decimal_numeral(raw)) return RecordValue::number(*v);
  return RecordValue::text(raw);
}

}  // namespace startline::richtext
