// The lexical side of the markup: where tags are, which class each falls in,
// its name and its typed attributes. Positions are byte offsets from 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/value.h"

namespace startline::richtext {

// A balanced run of angle brackets: the "<" at `first` and the ">" at `last`
// where the count of "<" minus ">" since `first` falls back to zero.
struct TagSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  friend bool operator==(const TagSpan&, const TagSpan&) = default;
};

// The tags a scan from the start meets, in order: every balanced run that no
// other run holds. One pass over the text.
std::vector<TagSpan> find_tags(std::string_view text);

enum class TagClass { Closing, SelfClosing, Opening };

// Closing ("</..."), self-closing (".../>", or holding RICHBTN, FACEGIF or
// "<BR>"), or opening, tested in that order.
TagClass classify_tag(std::string_view tag);

// Whether the tag's text holds HREF, in capitals.
bool is_link_tag(std::string_view tag);

// The first run of ASCII letters and digits in the tag, lower-cased.
std::optional<std::string> tag_name(std::string_view tag);

// A raw attribute value typed by the first rule that fits: quoted text,
// boolean, number, text.
script::Value typed_value(std::string_view raw);

// Writes the tag's attributes (name "=" value, left to right, names
// lower-cased, typed values) into `into`, over fields of the same name.
void insert_attributes(script::Table& into, std::string_view tag);

}  // namespace startline::richtext
