// JSON written directly, for the commands that print records and elements as
// JSON lines.
#pragma once

#include <string>
#include <string_view>

namespace startline::cli {

// A JSON string. Markup is bytes: what is not UTF-8 shows as U+FFFD.
void append_json_string(std::string& out, std::string_view s);

// A JSON number: a whole number with all its digits and no point, any other in
// the shortest form that reads back the same; infinity as 1e999 or -1e999,
// which read back as infinity; NaN as null.
void append_json_number(std::string& out, double d);

}  // namespace startline::cli
