// The lexical side of the markup: where tags are, which class each falls in,
// its name and its typed attributes. Positions are byte offsets from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "richtext/parse_records.h"

namespace startline::richtext {

// A balanced run of angle brackets: the "<" at `first` and the ">" at `last`
// where the count of "<" minus ">" since `first` falls back to zero.
struct TagSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  friend bool operator==(const TagSpan&, const TagSpan&) = default;
};

// Finds the tags a scan from the start meets, in order: every balanced run
// that no other run holds. A "<" is balanced exactly when it is paired in the
// usual matching of brackets, which is the same read from either end. Until a
// "<" turns out to have no partner, each tag is found by counting from its
// "<"; from then on one pass from the end has marked every paired "<".
class TagScanner {
 public:
  explicit TagScanner(std::string_view text) : text_(text) {}

  // The first tag at or after `from`.
  std::optional<TagSpan> next(std::size_t from);
  // The tag that begins at the text's first character, and the one that ends
  // at its last.
  std::optional<TagSpan> leading();
  std::optional<TagSpan> trailing() const;
  // The same scanner over another copy of the same bytes.
  TagScanner over(std::string_view same_bytes) const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The ">" that balances the "<" at `first`, or kNone.
  std::size_t balance_from(std::size_t first) const;
  void mark_paired();
  std::size_t next_paired(std::size_t from) const;

  std::string_view text_;
  bool marked_ = false;
  std::vector<std::uint64_t> paired_;  // one bit per byte, set at each paired "<", once marked
};

enum class TagClass { Closing, SelfClosing, Opening };

struct TagFacts {
  TagClass kind = TagClass::Opening;
  bool link = false;
};

// The tag's class and whether it is a link tag, from one look at its text.
// Classes: closing ("</..."), self-closing (".../>", or holding RICHBTN,
// FACEGIF or "<BR>"), or opening, tested in that order.
TagFacts tag_facts(std::string_view tag);

// Whether the tag's text holds HREF, in capitals.
bool is_link_tag(std::string_view tag);

// The first run of ASCII letters and digits in the tag, as written.
std::optional<std::string_view> tag_name_as_written(std::string_view tag);
// The same, lower-cased.
std::optional<std::string> tag_name(std::string_view tag);
// Whether lower-casing would change the text.
bool has_capitals(std::string_view s);
std::string lower(std::string_view s);
// The lower-cased form of a common tag or attribute name, held statically; or
// nothing for any other name.
std::optional<std::string_view> common_lower(std::string_view name);

// A raw attribute value typed by the first rule that fits: quoted text,
// boolean, number, text. Texts are views into `raw`.
RecordValue typed_value(std::string_view raw);

// Calls f(name as written, raw value) for each attribute of the tag, left to
// right: name "=" value, names that may repeat.
template <class F>
void for_each_attribute(std::string_view tag, F&& f);

namespace detail {
inline bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_word(char c) { return is_alnum(c) || c == '_'; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// An attribute value runs up to whitespace or ">".
inline bool ends_value(char c) { return is_space(c) || c == '>'; }
}  // namespace detail

template <class F>
void for_each_attribute(std::string_view tag, F&& f) {
  const std::size_t n = tag.size();
  std::size_t i = 0;
  while (i < n) {
    if (!detail::is_word(tag[i])) {
      ++i;
      continue;
    }
    // A name is a whole run of word characters: a match cannot start inside
    // a run that failed to match from its beginning.
    std::size_t name_end = i;
    while (name_end < n && detail::is_word(tag[name_end])) ++name_end;
    if (name_end + 1 < n && tag[name_end] == '=' && !detail::ends_value(tag[name_end + 1])) {
      std::size_t value_end = name_end + 1;
      while (value_end < n && !detail::ends_value(tag[value_end])) ++value_end;
      f(tag.substr(i, name_end - i), tag.substr(name_end + 1, value_end - name_end - 1));
      i = value_end;
    } else {
      i = name_end;
    }
  }
}

}  // namespace startline::richtext
