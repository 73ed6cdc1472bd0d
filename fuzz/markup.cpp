// Fuzzing the markup parser: any bytes parse without failing, error lines are
// placed in order, and every piece of text a record holds comes from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "richtext/labelparser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t last_place = 0;
  auto records = startline::richtext::parse_placing_lines(text, [&](std::size_t before, std::string_view) {
    if (before < last_place) std::abort();
    last_place = before;
  });
  if (last_place > records.size()) std::abort();
  for (const auto& record : records) {
    if (!record) std::abort();
    startline::script::Value content = record->get("content");
    if (content.is_string() && text.find(content.as_string()) == std::string_view::npos) std::abort();
    startline::script::Value name = record->get("labelname");
    if (!name.is_nil() && (!name.is_string() || name.as_string().empty())) std::abort();
  }
  return 0;
}
