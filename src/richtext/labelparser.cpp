#include "richtext/labelparser.h"

#include <string>

#include "richtext/labelparser_steps.h"
#include "richtext/labelparser_tags.h"

namespace startline::richtext {

namespace {

// A text is used as it stands only when it begins with a tag, ends with a tag,
// and something lies between the two.
bool framed_by_tags(std::string_view text, const std::vector<TagSpan>& tags) {
  if (tags.empty()) return false;
  const TagSpan& head = tags.front();
  const TagSpan& tail = tags.back();
  return head.first == 0 && tail.last + 1 == text.size() && tail.first >= head.last + 2;
}

std::vector<ParseRecord> run(std::string_view text, const PlacedPrintSink& placed) {
  std::vector<ParseRecord> records;
  PrintSink print;
  if (placed) print = [&](std::string_view line) { placed(records.size(), line); };

  std::vector<TagSpan> tags = find_tags(text);
  std::string wrapped;
  if (!framed_by_tags(text, tags)) {
    wrapped.reserve(LABEL_DIV_BEGIN.size() + text.size() + LABEL_DIV_END.size());
    wrapped.append(LABEL_DIV_BEGIN).append(text).append(LABEL_DIV_END);
    // The wrapper's brackets balance among themselves, so the text's tags
    // keep their places, shifted past the opening wrapper.
    for (TagSpan& span : tags) {
      span.first += LABEL_DIV_BEGIN.size();
      span.last += LABEL_DIV_BEGIN.size();
    }
    tags.insert(tags.begin(), TagSpan{0, LABEL_DIV_BEGIN.size() - 1});
    tags.push_back(TagSpan{wrapped.size() - LABEL_DIV_END.size(), wrapped.size() - 1});
    text = wrapped;
  }

  std::vector<OpenTag> stack;
  LabelSteps steps(text, stack, records, print);
  for (const TagSpan& span : tags) {
    std::string_view tag = text.substr(span.first, span.last - span.first + 1);
    switch (classify_tag(tag)) {
      case TagClass::Closing: steps.dispose_label_tail(tag, span.first, span.last, false); break;
      case TagClass::SelfClosing: steps.dispose_label_self_closing(tag, span.first, span.last); break;
      case TagClass::Opening: steps.dispose_label_head(tag, span.first, span.last); break;
    }
  }
  // Tags still open are dropped; their text up to the last tag handled inside
  // them is already in the records.
  return records;
}

}  // namespace

std::vector<ParseRecord> parse(std::string_view text, const PrintSink& print) {
  if (!print) return run(text, nullptr);
  return run(text, [&](std::size_t, std::string_view line) { print(line); });
}

std::vector<ParseRecord> parse_placing_lines(std::string_view text, const PlacedPrintSink& print) {
  return run(text, print);
}

}  // namespace startline::richtext
