#include "richtext/labelparser.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "richtext/labelparser_steps.h"
#include "richtext/labelparser_tags.h"

namespace startline::richtext {

namespace {

// Room for the records still to come, reckoned from how densely they have come
// so far, so that a long text grows its list once or twice rather than by
// doubling alone. A tag adds at most two records.
void make_room(ParseResult& result, std::size_t position, std::size_t text_size) {
  const std::size_t made = result.size();
  const double per_byte = position == 0 ? 0.0 : static_cast<double>(made) / static_cast<double>(position);
  const auto expected = static_cast<std::size_t>(per_byte * static_cast<double>(text_size) * 1.05) + 16;
  result.reserve_records(std::max(expected, made + made / 2 + 2));
}

}  // namespace

ParseResult parse(std::string_view text, const PrintSink& print) {
  if (text.size() > ParseResult::kMaxText) throw std::length_error("markup text of 4 GiB or more");
  ParseResult result;
  // A text is used as it stands only when it begins with a tag, ends with a
  // tag, and something lies between the two; any other is wrapped. The
  // wrapper's brackets balance among themselves, so wrapping moves the text's
  // tags without changing them.
  TagScanner as_given(text);
  std::optional<TagSpan> head = as_given.leading();
  std::optional<TagSpan> tail = as_given.trailing();
  const bool framed = head && tail && tail->first >= head->last + 2;
  const std::string_view owned =
      framed ? result.keep({text}) : result.keep({LABEL_DIV_BEGIN, text, LABEL_DIV_END});
  TagScanner scanner = framed ? as_given.over(owned) : TagScanner(owned);

  std::vector<OpenTag> stack;
  LabelSteps steps(owned, stack, result, print);
  for (std::optional<TagSpan> span = scanner.next(0); span; span = scanner.next(span->last + 1)) {
    if (result.records().capacity() - result.size() < 2) make_room(result, span->first, owned.size());
    std::string_view tag = owned.substr(span->first, span->last - span->first + 1);
    switch (classify_tag(tag)) {
      case TagClass::Closing: steps.dispose_label_tail(tag, span->first, span->last, false); break;
      case TagClass::SelfClosing: steps.dispose_label_self_closing(tag, span->first, span->last); break;
      case TagClass::Opening: steps.dispose_label_head(tag, span->first, span->last); break;
    }
  }
  // Tags still open are dropped; their text up to the last tag handled inside
  // them is already in the records.
  return result;
}

}  // namespace startline::richtext
