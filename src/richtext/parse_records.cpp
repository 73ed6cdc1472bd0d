#include "richtext/parse_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace startline::richtext {

namespace {

// Sets up to this size are searched in place; larger ones get an index.
constexpr std::size_t kScannedSet = 16;
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

bool operator==(const RecordValue& a, const RecordValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case RecordValue::Kind::Text: return a.text_value == b.text_value;
    case RecordValue::Kind::Number: return a.number_value == b.number_value;
    case RecordValue::Kind::Boolean: return a.flag == b.flag;
  }
  return false;
}

const RecordValue* AttributeSet::find(std::string_view name) const {
  if (by_name_.empty()) {
    for (const Attribute& a : items_)
      if (a.name == name) return &a.value;
    return nullptr;
  }
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                             [&](std::uint32_t i, std::string_view n) { return items_[i].name < n; });
  if (it == by_name_.end() || items_[*it].name != name) return nullptr;
  return &items_[*it].value;
}

AttributeSet ParseRecord::own() const { return result_->attribute_set(data_->attributes); }

std::optional<RecordValue> ParseRecord::around_value() const {
  const RecordValue* v = result_->attribute_set(data_->around).find("value");
  return v ? std::optional<RecordValue>(*v) : std::nullopt;
}

std::optional<RecordValue> ParseRecord::get(std::string_view field) const {
  const RecordData& d = *data_;
  const AttributeSet attributes = own();
  auto attribute = [&](std::string_view name) -> std::optional<RecordValue> {
    const RecordValue* v = attributes.find(name);
    return v ? std::optional<RecordValue>(*v) : std::nullopt;
  };
  auto labelname = [&]() -> std::optional<RecordValue> {
    return d.named ? std::optional<RecordValue>(RecordValue::text(d.labelname())) : std::nullopt;
  };
  if (d.kind != RecordKind::Link) {
    if (field == "labelname") return labelname();
    if (field == "content" && d.kind == RecordKind::Text) return RecordValue::text(d.content());
    return attribute(field);
  }
  if (field == "labelname") {
    std::optional<RecordValue> own_name = attribute(field);
    return own_name ? own_name : labelname();
  }
  if (field == "url") return attribute("value");
  if (field == "content" && d.finished) return RecordValue::text(d.content());
  if (field == "value" && d.finished) return around_value();
  return attribute(field);
}

std::string ParseMessage::line() const {
  if (kind == MessageKind::NameNotFound) return std::string(kNameNotFoundLine);
  std::string line = "labelparser # error: label can not match(";
  line.append(open_tag).append(", ").append(closing_tag).append(")");
  return line;
}

ParseResult::ParseResult() {
  // Set 0 is the empty set, shared by every tag without attributes.
  sets_.push_back(SetEntry{});
}

AttributeSet ParseResult::attribute_set(std::uint32_t index) const {
  const SetEntry& s = sets_[index];
  std::span<const Attribute> items(attributes_.data() + s.begin, s.count);
  if (!s.indexed) return AttributeSet(items, {});
  return AttributeSet(items, std::span<const std::uint32_t>(by_name_.data() + s.index_begin, s.count));
}

std::string_view ParseResult::keep(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  if (total == 0) return {};
  if (total > block_size_ - block_used_) {
    // A large text gets a block of its own; small ones share.
    std::size_t size = std::max(kBlockSize, total);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    block_size_ = size;
    block_used_ = 0;
  }
  char* const at = blocks_.back().get() + block_used_;
  char* out = at;
  for (std::string_view part : parts) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  block_used_ += total;
  return {at, total};
}

void ParseResult::begin_attribute_set() {
  open_begin_ = attributes_.size();
  if (!open_places_.empty()) open_places_.clear();
}

void ParseResult::add_attribute(const Attribute& a) {
  if (open_places_.empty()) {
    for (std::size_t i = open_begin_; i < attributes_.size(); ++i) {
      if (attributes_[i].name == a.name) {
        attributes_[i].value = a.value;
        return;
      }
    }
    attributes_.push_back(a);
    if (attributes_.size() - open_begin_ > kScannedSet)
      for (std::size_t i = open_begin_; i < attributes_.size(); ++i) open_places_.emplace(attributes_[i].name, i);
    return;
  }
  auto [it, added] = open_places_.try_emplace(a.name, attributes_.size());
  if (added) attributes_.push_back(a);
  else attributes_[it->second].value = a.value;
}

std::uint32_t ParseResult::end_attribute_set() {
  SetEntry entry;
  entry.begin = open_begin_;
  entry.count = attributes_.size() - open_begin_;
  if (entry.count == 0) return 0;
  if (sets_.size() >= std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("markup text has too many tags");
  if (entry.count > kScannedSet) {
    entry.indexed = true;
    entry.index_begin = by_name_.size();
    for (std::size_t i = 0; i < entry.count; ++i) by_name_.push_back(static_cast<std::uint32_t>(i));
    const Attribute* items = attributes_.data() + entry.begin;
    std::sort(by_name_.begin() + static_cast<std::ptrdiff_t>(entry.index_begin), by_name_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return items[a].name < items[b].name; });
  }
  sets_.push_back(entry);
  return static_cast<std::uint32_t>(sets_.size() - 1);
}

void ParseResult::add_message(const ParseMessage& m) {
  StoredMessage stored{m.records_before, 0, m.kind};
  if (m.kind == MessageKind::Mismatch) {
    stored.mismatch = static_cast<std::uint32_t>(mismatches_.size());
    mismatches_.emplace_back(m.open_tag, m.closing_tag);
  }
  messages_.push_back(stored);
}

ParseMessage ParseResult::message(std::size_t i) const {
  const StoredMessage& m = messages_[i];
  ParseMessage out{m.records_before, m.kind, {}, {}};
  if (m.kind == MessageKind::Mismatch) std::tie(out.open_tag, out.closing_tag) = mismatches_[m.mismatch];
  return out;
}

}  // namespace startline::richtext
