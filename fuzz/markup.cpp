// Fuzzing the markup parser: any bytes parse without failing, error lines are
// placed in order, and every piece of text a record holds comes from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "richtext/labelparser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using startline::richtext::RecordValue;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t printed = 0;
  auto result = startline::richtext::parse(text, [&](std::string_view) { ++printed; });
  if (printed != result.message_count()) std::abort();
  std::size_t last_place = 0;
  for (std::size_t i = 0; i < result.message_count(); ++i) {
    auto message = result.message(i);
    if (message.records_before < last_place || message.records_before > result.size()) std::abort();
    last_place = message.records_before;
  }
  for (std::size_t i = 0; i < result.size(); ++i) {
    auto record = result[i];
    std::optional<RecordValue> content = record.get("content");
    if (content && content->is_text() && text.find(content->as_text()) == std::string_view::npos) std::abort();
    std::optional<RecordValue> name = record.get("labelname");
    if (name && (!name->is_text() || name->as_text().empty())) std::abort();
    // What a lookup gives and what the fields in order give agree.
    record.for_each_field([&](std::string_view field, const RecordValue& value) {
      if (record.get(field) != value) std::abort();
    });
  }
  return 0;
}
