/*
 * Appends JSON strings and numbers straight to a caller's buffer, without building a document
 * first. Strings are copied in runs: bytes that need no change are only stepped over, and a run is
 * written out when an escape or a bad byte interrupts it. Multi-byte sequences are checked first,
 * so the text added is valid UTF-8 whatever comes in.
 */
#include "cli/json_text.h"

#include <cmath>
#include <cstdint>

#include "richtext/record_values.h"

namespace startline::cli {

namespace {

// The length of the UTF-8 sequence that starts s[i], or 0 when none does.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t n;
  // Narrower bounds after four lead bytes reject overlong forms (E0 80, F0 80), surrogates (ED A0)
  // and values above U+10FFFF (F4 90).
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (std::size_t n = utf8_length(s, i)) {
        i += n;
        continue;
      }
    }
    out.append(s.substr(plain, i - plain));
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          // One replacement for each bad byte, as only one byte is skipped below: the cut-off
          // sequence E2 82 gives two.
          out += "\xEF\xBF\xBD";
        }
    }
    plain = ++i;
  }
  out.append(s.substr(plain));
  out += '"';
}

void append_json_number(std::string& out, double d) {
  if (std::isnan(d)) out += "null";
  else if (std::isinf(d)) out += d > 0 ? "1e999" : "-1e999";
  else out += richtext::number_text(d);
}

}  // namespace startline::cli
