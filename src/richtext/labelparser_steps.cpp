#include "richtext/labelparser_steps.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "richtext/labelparser_tags.h"

namespace startline::richtext {

namespace {

void say(const PrintSink& print, std::string_view line) {
  if (print) print(line);
}

void set_labelname(script::Table& record, const std::optional<std::string>& name) {
  record.set("labelname", name ? script::Value(*name) : script::Value());
}

}  // namespace

std::string mismatch_line(std::string_view open_tag, std::string_view closing_tag) {
  std::string line = "labelparser # error: label can not match(";
  line.append(open_tag).append(", ").append(closing_tag).append(")");
  return line;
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

script::TablePtr parse_label_head(std::string_view tag) {
  auto attributes = script::Table::make();
  insert_attributes(*attributes, tag);
  return attributes;
}

void parse_insert_label_head(script::Table& record, std::string_view tag) { insert_attributes(record, tag); }

ParseRecord parse_label_with_content(std::string_view tag, std::string_view content, bool self_closing,
                                     const PrintSink& print) {
  if (!self_closing && content.empty()) return nullptr;
  ParseRecord record = parse_label_head(tag);
  set_labelname(*record, parse_labelname(tag, print));
  if (!self_closing) record->set("content", content);
  return record;
}

std::string_view LabelSteps::text_before(const OpenTag& open, std::size_t first) const {
  first = std::min(first, text_.size());
  if (open.resume >= first) return {};
  return text_.substr(open.resume, first - open.resume);
}

const std::optional<std::string>& LabelSteps::name_of(OpenTag& open) {
  if (!open.name) open.name = tag_name(open.labelhead);
  if (!*open.name) say(print_, kNameNotFoundLine);
  return *open.name;
}

const script::Table& LabelSteps::attributes_of(OpenTag& open) {
  if (!open.attributes) open.attributes = parse_label_head(open.labelhead);
  return *open.attributes;
}

void LabelSteps::add_text_record(OpenTag& open, std::string_view content) {
  if (content.empty()) return;
  auto record = std::make_shared<script::Table>(attributes_of(open));
  set_labelname(*record, name_of(open));
  record->set("content", content);
  records_.push_back(std::move(record));
}

void LabelSteps::add_link_record(OpenTag& open, std::string_view link_tag) {
  auto record = script::Table::make();
  set_labelname(*record, name_of(open));
  insert_attributes(*record, link_tag);
  record->set("url", record->get("value"));
  records_.push_back(std::move(record));
  open.link = records_.size() - 1;
}

void LabelSteps::finish_link(OpenTag& open, std::string_view link_text) {
  std::optional<std::size_t> link = std::exchange(open.link, std::nullopt);
  if (!link || *link >= records_.size() || !records_[*link]) {
    // A closing link tag that ends no link: its text stays the open tag's.
    add_text_record(open, link_text);
    return;
  }
  script::Table& record = *records_[*link];
  record.set("content", link_text);
  record.set("value", attributes_of(open).get("value"));
}

void LabelSteps::dispose_label_head(std::string_view tag, std::size_t first, std::size_t last) {
  if (stack_.empty()) {
    stack_.push_back(OpenTag(tag, last + 1));
    return;
  }
  OpenTag& top = stack_.back();
  add_text_record(top, text_before(top, first));
  if (is_link_tag(tag)) {
    add_link_record(top, tag);
    top.resume = last + 1;
    return;
  }
  stack_.push_back(OpenTag(tag, last + 1));
}

void LabelSteps::dispose_label_tail(std::string_view tag, std::size_t first, std::size_t last, bool self_closing) {
  if (is_link_tag(tag)) {
    if (stack_.empty()) return;
    OpenTag& top = stack_.back();
    finish_link(top, text_before(top, first));
    top.resume = last + 1;
    return;
  }
  if (stack_.empty()) return;
  OpenTag open = std::move(stack_.back());
  stack_.pop_back();
  std::optional<std::string> open_name = name_of(open);
  std::optional<std::string> closing_name = parse_labelname(tag, print_);
  if (open_name != closing_name) {
    say(print_, mismatch_line(open.labelhead, tag));
  } else if (self_closing) {
    attributes_of(open);
    // The entry is gone from the stack, so its attributes can become the record.
    ParseRecord record = std::move(open.attributes);
    set_labelname(*record, name_of(open));
    records_.push_back(std::move(record));
  } else {
    add_text_record(open, text_before(open, first));
  }
  if (!stack_.empty()) stack_.back().resume = last + 1;
}

void LabelSteps::dispose_label_self_closing(std::string_view tag, std::size_t first, std::size_t last) {
  if (stack_.empty() && is_link_tag(tag)) {
    // No tag stands around it, so the link is made of the tag itself.
    stack_.push_back(OpenTag(tag, last + 1));
    add_link_record(stack_.back(), tag);
    finish_link(stack_.back(), {});
    stack_.pop_back();
    return;
  }
  dispose_label_head(tag, first, last);
  dispose_label_tail(tag, first, last, true);
}

}  // namespace startline::richtext
