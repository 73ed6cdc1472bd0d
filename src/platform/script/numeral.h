// Numerals of the module language: what its lexer and its string-to-number
// conversion accept. Private to this folder.
#pragma once

#include <string_view>

#include "platform/script/value.h"

namespace startline::script::detail {

// Reads a whole numeral, with optional blanks around it and an optional sign:
// a decimal or hexadecimal integer (a decimal one too large for 64 bits reads
// as a float, a hexadecimal one wraps around), or a decimal or hexadecimal
// float. "inf" and "nan" are not numerals. False when `text` is not one.
bool parse_numeral(std::string_view text, Number& out);

}  // namespace startline::script::detail
