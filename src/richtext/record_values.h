// How the rich-text extension reads the values of parse records: their text
// form, their number form, and colours written as hexadecimal pairs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/script/value.h"
#include "platform/ui/color.h"

namespace startline::richtext {

// A number in decimal without leading zeros: a whole one with all its digits
// and without a point (3, 12, -0, 123456789012345), any other in the shortest
// form that reads back as the same double (1.5, 0.1); "inf", "-inf", "nan".
std::string number_text(double d);

// The value of a run of hexadecimal digits (no "0x"), rounded once to the
// nearest double however many there are, infinity past the largest; nothing
// for an empty run or one that holds anything else.
std::optional<double> hex_digits_value(std::string_view digits);

// A text as it is; a number as number_text gives it; a boolean as true or
// false; nil as "".
std::string text_form(const script::Value& v);

// A number as it is; a text that is a decimal numeral or a "0x" hexadecimal
// integer, blanks around it allowed, as that number; anything else, nothing.
std::optional<double> number_form(const script::Value& v);

struct ParsedColor {
  ui::Color3 color;
  int opacity = 255;
  friend bool operator==(const ParsedColor&, const ParsedColor&) = default;
};

// "AARRGGBB" (8 bytes: opacity first) or "RRGGBB" (6 bytes, opaque); digits in
// either case. Any other length, or a pair that is not two hexadecimal digits,
// gives opaque black.
ParsedColor color_parse(std::string_view text);

}  // namespace startline::richtext
