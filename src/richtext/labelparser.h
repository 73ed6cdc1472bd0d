// labelparser: the rich-text markup parser. It turns markup into a flat list of
// parse records, one per piece of text, link, inline image, emoticon or line
// break, in text order. It keeps no state between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/script/value.h"

namespace startline::script {
class Host;
}

namespace startline::richtext {

// One parse record: a map from field name to a text, a number or a boolean,
// in the order the fields were set. Fields: `labelname` (absent for a tag
// without a name), `content`, the tag's attributes under their lower-cased
// names, and `url` for links. Numbers are doubles; whole ones carry the
// integer mark so that they print without a point.
using ParseRecord = script::TablePtr;

// Receives each error line the parser prints, without a line break.
using PrintSink = std::function<void(std::string_view line)>;
// Also told how many records had been made when the line was printed, so that
// a caller can show each line where it fell among the records.
using PlacedPrintSink = std::function<void(std::size_t records_before, std::string_view line)>;

inline constexpr std::string_view LABEL_DIV_BEGIN = "<COLOR>";
inline constexpr std::string_view LABEL_DIV_END = "</COLOR>";

// The module path; "framework.extends.labelparser" reaches the same module.
inline constexpr std::string_view kLabelparserModule = "framework/extends/labelparser";

// Parses markup. Malformed markup costs text and prints error lines through
// `print`; the records made are always returned. Cost is linear in the text
// (plus the size of the records themselves).
std::vector<ParseRecord> parse(std::string_view text, const PrintSink& print);
std::vector<ParseRecord> parse_placing_lines(std::string_view text, const PlacedPrintSink& print);

// Installs the native module `labelparser` into a host: its table of script
// functions (`parse` and the exposed steps), printing through Host::print.
void register_labelparser(script::Host& host);

}  // namespace startline::richtext
