// The steps of the markup parser: the stack of open tags and the handling of
// opening, closing and self-closing tags. `parse` drives them over the tags
// of a text; the script module exposes them one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/value.h"
#include "richtext/labelparser.h"
#include "richtext/labelparser_tags.h"
#include "richtext/large_buffer.h"
#include "richtext/parse_records.h"

namespace startline::richtext {

struct OpenTag {
  // No record: for `link` and `chain`.
  static constexpr std::uint32_t kNoRecord = 0xFFFF'FFFF;
  // A link record made before these steps, which the caller keeps itself.
  static constexpr std::uint32_t kEarlierRecord = 0xFFFF'FFFE;
  static constexpr std::uint32_t kNoSet = 0xFFFF'FFFF;
  enum class Name : std::uint8_t { Unknown, None, Known };

  OpenTag(std::string_view head, std::size_t resume_at) : labelhead(head), resume(resume_at) {}

  std::string_view labelhead;  // the open tag's whole text
  // Where the open tag's own text goes on: the position after its endindex.
  std::size_t resume = 0;
  // The link record begun directly inside this tag whose text has not come
  // yet.
  std::uint32_t link = kNoRecord;
  // While the pending link's text holds tags: the last of the text records
  // made of the pieces of that text, each chained to the one before (through
  // `around`), the first to the link record.
  std::uint32_t chain = kNoRecord;
  // An open tag's name and attributes serve every record made of it, so they
  // are worked out once.
  std::uint32_t name = 0;  // its id in the result, when known and there is one
  std::uint32_t attributes = kNoSet;
  Name name_state = Name::Unknown;
  // The entry stands for the one at the same place in a caller's own stack.
  bool given = false;
};

using OpenTagStack = std::vector<OpenTag, detail::LargeAllocator<OpenTag>>;

// The tag's name; prints the name line when it has none.
std::optional<std::string> parse_labelname(std::string_view tag, const PrintSink& print);
// Whether the two tags have the same name (two without a name count as alike).
bool check_label_match(std::string_view open_tag, std::string_view closing_tag, const PrintSink& print);
// A new table of the tag's typed attributes.
script::TablePtr parse_label_head(std::string_view tag);
// The tag's attributes written into `record`, over fields of the same name.
void parse_insert_label_head(script::Table& record, std::string_view tag);
// With `self_closing` off: a text record of the tag, or null for empty
// content. With it on: the tag's self-closing record.
script::TablePtr parse_label_with_content(std::string_view tag, std::string_view content, bool self_closing,
                                          const PrintSink& print);

// A typed value as scripts see it: whole numbers carry the integer mark while
// they fit 64 bits, so that they print without a point.
script::Value script_value(const RecordValue& v);
// A record's fields as a table, in order.
script::TablePtr record_table(const ParseRecord& record);

// Handles tags of `text` against a stack that the caller owns, adding records
// and messages to `result`; positions are byte offsets from 0, `first` and
// `last` those of the tag's "<" and ">". Texts of the records are views into
// `text` and the tags given.
class LabelSteps {
 public:
  // Completes the record that OpenTag::kEarlierRecord stands for: its link text, and the VALUE of the tag around it.
  using EarlierLink = std::function<void(std::string_view content, std::optional<RecordValue> value)>;

  LabelSteps(std::string_view text, OpenTagStack& stack, ParseResult& result, const PrintSink& print,
             EarlierLink earlier_link = {})
      : text_(text), stack_(stack), result_(result), print_(print), earlier_link_(std::move(earlier_link)) {}

  void dispose_label_head(std::string_view tag, std::size_t first, std::size_t last) {
    head(tag, first, last, is_link_tag(tag));
  }
  void dispose_label_tail(std::string_view tag, std::size_t first, std::size_t last, bool self_closing) {
    tail(tag, first, last, self_closing, is_link_tag(tag));
  }
  void dispose_label_self_closing(std::string_view tag, std::size_t first, std::size_t last) {
    self_closing(tag, first, last, is_link_tag(tag));
  }
  // The step for a tag of a class already known.
  void handle(std::string_view tag, std::size_t first, std::size_t last, TagClass kind, bool link);

 private:
  void head(std::string_view tag, std::size_t first, std::size_t last, bool link);
  void tail(std::string_view tag, std::size_t first, std::size_t last, bool self_closing, bool link);
  void self_closing(std::string_view tag, std::size_t first, std::size_t last, bool link);
  std::string_view text_before(const OpenTag& open, std::size_t first) const;
  std::optional<std::string_view> name_of(OpenTag& open);
  std::optional<std::string_view> closing_name(std::string_view tag);
  std::uint32_t attributes_of(OpenTag& open);
  std::uint32_t make_attribute_set(std::string_view tag);
  std::string_view lowered(std::string_view name);
  void name_not_found();
  void push_record(RecordKind kind, OpenTag& open, std::string_view content);
  void add_text_record(OpenTag& open, std::string_view content);
  void add_link_record(OpenTag& open, std::string_view link_tag);
  void give_link_text(OpenTag& open, std::uint32_t link, std::string_view link_text);
  void add_piece_in_link(OpenTag& open, std::string_view piece);
  void close_link_holding_tags(OpenTag& open, std::string_view last_piece);
  void end_link(OpenTag& open, std::string_view link_text);

  std::string_view text_;
  OpenTagStack& stack_;
  ParseResult& result_;
  const PrintSink& print_;
  EarlierLink earlier_link_;
  // A tag with many attributes hands them over in batches of this size.
  static constexpr std::size_t kBatch = 1024;
  std::vector<Attribute> batch_;
};

}  // namespace startline::richtext
