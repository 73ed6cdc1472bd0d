#include "richtext/labelparser_steps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "richtext/labelparser_tags.h"

namespace startline::richtext {

namespace {

void say(const PrintSink& print, std::string_view line) {
  if (print) print(line);
}

bool same_name(std::optional<std::string_view> lowered_name, std::optional<std::string_view> as_written) {
  if (!lowered_name || !as_written) return !lowered_name && !as_written;
  if (lowered_name->size() != as_written->size()) return false;
  for (std::size_t i = 0; i < as_written->size(); ++i)
    if (detail::ascii_lower((*as_written)[i]) != (*lowered_name)[i]) return false;
  return true;
}

void set_labelname(script::Table& record, const std::optional<std::string>& name) {
  record.set("labelname", name ? script::Value(*name) : script::Value());
}

}  // namespace

script::Value script_value(const RecordValue& v) {
  switch (v.kind()) {
    case RecordValue::Kind::Text: return script::Value(v.as_text());
    case RecordValue::Kind::Boolean: return script::Value(v.as_boolean());
    case RecordValue::Kind::Number: {
      const double d = v.as_number();
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0)
        return script::Value::integer(d);
      return script::Value(d);
    }
  }
  return {};
}

script::TablePtr record_table(const ParseRecord& record) {
  auto table = script::Table::make();
  record.for_each_field(
      [&](std::string_view name, const RecordValue& value) { table->set(name, script_value(value)); });
  return table;
}

std::optional<std::string> parse_labelname(std::string_view tag, const PrintSink& print) {
  std::optional<std::string> name = tag_name(tag);
  if (!name) say(print, kNameNotFoundLine);
  return name;
}

bool check_label_match(std::string_view open_tag, std::string_view closing_tag, const PrintSink& print) {
  std::optional<std::string> open_name = parse_labelname(open_tag, print);
  std::optional<std::string> closing_name = parse_labelname(closing_tag, print);
  return open_name == closing_name;
}

void parse_insert_label_head(script::Table& record, std::string_view tag) {
  for_each_attribute(tag, [&](std::string_view name, std::string_view raw) {
    record.set(script::Value(lower(name)), script_value(typed_value(raw)));
  });
}

script::TablePtr parse_label_head(std::string_view tag) {
  auto attributes = script::Table::make();
  parse_insert_label_head(*attributes, tag);
  return attributes;
}

script::TablePtr parse_label_with_content(std::string_view tag, std::string_view content, bool self_closing,
                                          const PrintSink& print) {
  if (!self_closing && content.empty()) return nullptr;
  script::TablePtr record = parse_label_head(tag);
  set_labelname(*record, parse_labelname(tag, print));
  if (!self_closing) record->set("content", content);
  return record;
}

std::string_view LabelSteps::text_before(const OpenTag& open, std::size_t first) const {
  first = std::min(first, text_.size());
  if (open.resume >= first) return {};
  return text_.substr(open.resume, first - open.resume);
}

void LabelSteps::name_not_found() {
  result_.add_message(ParseMessage{result_.size(), MessageKind::NameNotFound, {}, {}});
  say(print_, kNameNotFoundLine);
}

std::string_view LabelSteps::lowered(std::string_view name) {
  if (!has_capitals(name)) return name;
  if (auto common = common_lower(name)) return *common;
  return result_.keep(lower(name));
}

std::optional<std::string_view> LabelSteps::name_of(OpenTag& open) {
  if (open.name_state == OpenTag::Name::Unknown) {
    std::optional<std::string_view> written = tag_name_as_written(open.labelhead);
    open.name_state = written ? OpenTag::Name::Known : OpenTag::Name::None;
    if (written) open.name = result_.name_id(lowered(*written));
  }
  if (open.name_state == OpenTag::Name::None) {
    name_not_found();
    return std::nullopt;
  }
  return result_.name_text(open.name);
}

std::optional<std::string_view> LabelSteps::closing_name(std::string_view tag) {
  std::optional<std::string_view> name = tag_name_as_written(tag);
  if (!name) name_not_found();
  return name;
}

std::uint32_t LabelSteps::make_attribute_set(std::string_view tag) {
  // Every attribute has its "=".
  const auto most = static_cast<std::size_t>(std::count(tag.begin(), tag.end(), '='));
  result_.begin_attribute_set(most);
  if (most <= kBatch) {
    for_each_attribute(tag, [&](std::string_view name, std::string_view raw) {
      result_.add_attribute(Attribute(lowered(name), typed_value(raw)));
    });
    return result_.end_attribute_set();
  }
  batch_.clear();
  for_each_attribute(tag, [&](std::string_view name, std::string_view raw) {
    batch_.emplace_back(lowered(name), typed_value(raw));
    if (batch_.size() == kBatch) {
      result_.add_attributes(batch_);
      batch_.clear();
    }
  });
  result_.add_attributes(batch_);
  return result_.end_attribute_set();
}

std::uint32_t LabelSteps::attributes_of(OpenTag& open) {
  if (open.attributes == OpenTag::kNoSet) open.attributes = make_attribute_set(open.labelhead);
  return open.attributes;
}

void LabelSteps::push_record(RecordKind kind, OpenTag& open, std::string_view content) {
  RecordData record;
  record.kind = kind;
  record.attributes = attributes_of(open);
  record.name = name_of(open) ? open.name : 0;
  record.set_content(content);
  result_.records().push_back(record);
}

void LabelSteps::add_text_record(OpenTag& open, std::string_view content) {
  if (!content.empty()) push_record(RecordKind::Text, open, content);
}

void LabelSteps::add_link_record(OpenTag& open, std::string_view link_tag) {
  RecordData record;
  record.kind = RecordKind::Link;
  record.name = name_of(open) ? open.name : 0;
  record.attributes = make_attribute_set(link_tag);
  result_.records().push_back(record);
  open.link = static_cast<std::uint32_t>(result_.size() - 1);
}

void LabelSteps::give_link_text(OpenTag& open, std::uint32_t link, std::string_view link_text) {
  std::uint32_t around = attributes_of(open);
  if (link == OpenTag::kEarlierRecord) {
    if (earlier_link_) {
      const RecordValue* value = result_.attribute_set(around).find("value");
      earlier_link_(link_text, value ? std::optional<RecordValue>(*value) : std::nullopt);
    }
    return;
  }
  RecordData& record = result_.records()[link];
  record.set_content(link_text);
  record.around = around;
  record.finished = true;
}

// A piece of the open tag's text after a tag that stands inside a link whose
// closing tag has not come: a text record of the open tag, as it stays when
// the link is never closed, chained to the link's other such pieces.
void LabelSteps::add_piece_in_link(OpenTag& open, std::string_view piece) {
  if (piece.empty()) return;
  push_record(RecordKind::Text, open, piece);
  result_.records()[result_.size() - 1].around = open.chain;
  open.chain = static_cast<std::uint32_t>(result_.size() - 1);
}

// The closing tag of a link whose text holds tags: the link record takes the
// first piece of its text, and every later piece becomes a copy of the link
// record with that piece as its text, each where it stands.
void LabelSteps::close_link_holding_tags(OpenTag& open, std::string_view last_piece) {
  RecordList& records = result_.records();
  const std::uint32_t link = open.link;
  std::uint32_t first_piece = OpenTag::kNoRecord;
  for (std::uint32_t i = open.chain; i != link; i = records[i].around) {
    if (records[i].around == link) first_piece = i;
  }
  give_link_text(open, link, first_piece == OpenTag::kNoRecord ? std::string_view() : records[first_piece].content());
  for (std::uint32_t i = open.chain; i != link;) {
    const std::uint32_t before = records[i].around;
    if (i == first_piece) {
      result_.hide(i);
    } else {
      RecordData piece = records[link];
      piece.set_content(records[i].content());
      records[i] = piece;
    }
    i = before;
  }
  if (!last_piece.empty()) {
    RecordData piece = records[link];
    piece.set_content(last_piece);
    records.push_back(piece);
  }
}

void LabelSteps::end_link(OpenTag& open, std::string_view link_text) {
  if (open.link == OpenTag::kNoRecord) {
    // A closing link tag that ends no link: its text stays the open tag's.
    add_text_record(open, link_text);
  } else if (open.chain != OpenTag::kNoRecord) {
    close_link_holding_tags(open, link_text);
  } else {
    give_link_text(open, open.link, link_text);
  }
  open.link = OpenTag::kNoRecord;
  open.chain = OpenTag::kNoRecord;
}

void LabelSteps::handle(std::string_view tag, std::size_t first, std::size_t last, TagClass kind, bool link) {
  switch (kind) {
    case TagClass::Closing: tail(tag, first, last, false, link); break;
    case TagClass::SelfClosing: self_closing(tag, first, last, link); break;
    case TagClass::Opening: head(tag, first, last, link); break;
  }
}

void LabelSteps::head(std::string_view tag, std::size_t first, std::size_t last, bool link) {
  if (stack_.empty()) {
    stack_.push_back(OpenTag(tag, last + 1));
    return;
  }
  OpenTag& top = stack_.back();
  std::string_view piece = text_before(top, first);
  if (link) {
    // A link that was never closed leaves its text to the open tag.
    add_text_record(top, piece);
    top.chain = OpenTag::kNoRecord;
    add_link_record(top, tag);
    top.resume = last + 1;
    return;
  }
  if (top.link != OpenTag::kNoRecord && top.link != OpenTag::kEarlierRecord) {
    // The link's text holds a tag; whether it is the link's text shows only
    // when its closing tag comes.
    if (top.chain == OpenTag::kNoRecord) top.chain = top.link;
    add_piece_in_link(top, piece);
  } else {
    add_text_record(top, piece);
  }
  stack_.push_back(OpenTag(tag, last + 1));
}

void LabelSteps::tail(std::string_view tag, std::size_t first, std::size_t last, bool self_closing, bool link) {
  if (link) {
    if (stack_.empty()) return;
    OpenTag& top = stack_.back();
    end_link(top, text_before(top, first));
    top.resume = last + 1;
    return;
  }
  if (stack_.empty()) return;
  OpenTag open = std::move(stack_.back());
  stack_.pop_back();
  std::optional<std::string_view> open_name = name_of(open);
  std::optional<std::string_view> tag_name = closing_name(tag);
  if (!same_name(open_name, tag_name)) {
    ParseMessage mismatch{result_.size(), MessageKind::Mismatch, open.labelhead, tag};
    result_.add_message(mismatch);
    if (print_) print_(mismatch.line());
  } else if (self_closing) {
    push_record(RecordKind::SelfClosing, open, {});
  } else {
    add_text_record(open, text_before(open, first));
  }
  if (!stack_.empty()) stack_.back().resume = last + 1;
}

void LabelSteps::self_closing(std::string_view tag, std::size_t first, std::size_t last, bool link) {
  if (stack_.empty() && link) {
    // No tag stands around it, so the link is made of the tag itself.
    stack_.push_back(OpenTag(tag, last + 1));
    add_link_record(stack_.back(), tag);
    end_link(stack_.back(), {});
    stack_.pop_back();
    return;
  }
  head(tag, first, last, link);
  tail(tag, first, last, true, link);
}

}  // namespace startline::richtext
