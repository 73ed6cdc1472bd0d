#include "richtext/labelparser.h"

#include <stdexcept>
#include <vector>

#include "richtext/labelparser_steps.h"
#include "richtext/labelparser_tags.h"

namespace startline::richtext {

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

  OpenTagStack stack;
  LabelSteps steps(owned, stack, result, print);
  for (std::optional<TagSpan> span = scanner.next(0); span; span = scanner.next(span->last + 1)) {
    std::string_view tag = owned.substr(span->first, span->last - span->first + 1);
    const TagFacts facts = tag_facts(tag);
    steps.handle(tag, span->first, span->last, facts.kind, facts.link);
  }
  // Tags still open are dropped; their text up to the last tag handled inside
  // them is already in the records.
  result.drop_hidden();
  return result;
}

}  // namespace startline::richtext
