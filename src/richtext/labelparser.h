// labelparser: the rich-text markup parser. It turns markup into a flat list of
// parse records, one per piece of text, link, inline image, emoticon or line
// break, in text order. It keeps no state between calls.
#pragma once

#include <functional>
#include <string_view>

#include "richtext/parse_records.h"

namespace startline::script {
class Host;
}

namespace startline::richtext {

// Receives each error line the parser prints, without a line break.
using PrintSink = std::function<void(std::string_view line)>;

inline constexpr std::string_view LABEL_DIV_BEGIN = "<COLOR>";
inline constexpr std::string_view LABEL_DIV_END = "</COLOR>";

// The module path; "framework.extends.labelparser" reaches the same module.
inline constexpr std::string_view kLabelparserModule = "framework/extends/labelparser";

// Parses markup. Malformed markup costs text and prints error lines through
// `print` as they arise; the result holds the records made and the lines with
// their places among them. Time and memory are linear in the text.
ParseResult parse(std::string_view text, const PrintSink& print = {});

// Installs the native module `labelparser` into a host: its table of script
// functions (`parse` and the exposed steps), printing through Host::print.
// Its `parse` gives records that read like tables of fields but share their
// tags' attributes.
void register_labelparser(script::Host& host);

}  // namespace startline::richtext
