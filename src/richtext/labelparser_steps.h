// The steps of the markup parser: the stack of open tags and the handling of
// opening, closing and self-closing tags. `parse` drives them over the tags
// of a text; the script module exposes them one by one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/value.h"
#include "richtext/labelparser.h"

namespace startline::richtext {

inline constexpr std::string_view kNameNotFoundLine = "labelparser # error: label name not found";
// "labelparser # error: label can not match(OPEN, CLOSE)"
std::string mismatch_line(std::string_view open_tag, std::string_view closing_tag);

struct OpenTag {
  OpenTag(std::string_view head, std::size_t resume_at) : labelhead(head), resume(resume_at) {}

  std::string_view labelhead;  // the open tag's whole text
  // Where the open tag's own text goes on: the position after its endindex.
  std::size_t resume = 0;
  // The link record begun directly inside this tag whose closing tag has not
  // come yet (an index into the records).
  std::optional<std::size_t> link;
  // Which entry of a caller's own stack this one stands for, if any.
  std::optional<std::size_t> origin;
  // An open tag's name and attributes serve every record made of it, so they
  // are worked out once.
  std::optional<std::optional<std::string>> name;
  script::TablePtr attributes;
};

// The tag's name; prints the name line when it has none.
std::optional<std::string> parse_labelname(std::string_view tag, const PrintSink& print);
// Whether the two tags have the same name (two without a name count as alike).
bool check_label_match(std::string_view open_tag, std::string_view closing_tag, const PrintSink& print);
// A new map of the tag's typed attributes.
script::TablePtr parse_label_head(std::string_view tag);
// The tag's attributes written into `record`, over fields of the same name.
void parse_insert_label_head(script::Table& record, std::string_view tag);
// With `self_closing` off: a text record of the tag, or null for empty
// content. With it on: the tag's self-closing record.
ParseRecord parse_label_with_content(std::string_view tag, std::string_view content, bool self_closing,
                                     const PrintSink& print);

// Handles tags of `text` against a stack and a record list that the caller
// owns; positions are byte offsets from 0, `first` and `last` those of the
// tag's "<" and ">".
class LabelSteps {
 public:
  LabelSteps(std::string_view text, std::vector<OpenTag>& stack, std::vector<ParseRecord>& records,
             const PrintSink& print)
      : text_(text), stack_(stack), records_(records), print_(print) {}

  void dispose_label_head(std::string_view tag, std::size_t first, std::size_t last);
  void dispose_label_tail(std::string_view tag, std::size_t first, std::size_t last, bool self_closing);
  void dispose_label_self_closing(std::string_view tag, std::size_t first, std::size_t last);

 private:
  std::string_view text_before(const OpenTag& open, std::size_t first) const;
  const std::optional<std::string>& name_of(OpenTag& open);
  const script::Table& attributes_of(OpenTag& open);
  void add_text_record(OpenTag& open, std::string_view content);
  void add_link_record(OpenTag& open, std::string_view link_tag);
  void finish_link(OpenTag& open, std::string_view link_text);

  std::string_view text_;
  std::vector<OpenTag>& stack_;
  std::vector<ParseRecord>& records_;
  const PrintSink& print_;
};

}  // namespace startline::richtext
