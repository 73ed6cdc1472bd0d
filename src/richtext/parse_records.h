// Parse records as the parser keeps them: flat entries whose texts are views
// into the parsed text (or into the result's own store of lower-cased names),
// and whose attributes are one immutable set per tag, shared by every record
// made of that tag. A record's fields, in order, are worked out when read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "richtext/block_list.h"
#include "richtext/large_buffer.h"

namespace startline::richtext {

// A typed attribute value: a text, a number (a double) or a boolean. A text
// is a view, at most 4 GiB long.
class RecordValue {
 public:
  enum class Kind : std::uint8_t { Text, Number, Boolean };

  RecordValue() : text_(nullptr) {}
  static RecordValue text(std::string_view s) {
    RecordValue v;
    v.text_ = s.data();
    v.size_ = static_cast<std::uint32_t>(s.size());
    return v;
  }
  static RecordValue number(double d) {
    RecordValue v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    return v;
  }
  static RecordValue boolean(bool b) {
    RecordValue v;
    v.kind_ = Kind::Boolean;
    v.flag_ = b;
    return v;
  }

  Kind kind() const { return kind_; }
  bool is_text() const { return kind_ == Kind::Text; }
  bool is_number() const { return kind_ == Kind::Number; }
  bool is_boolean() const { return kind_ == Kind::Boolean; }
  std::string_view as_text() const { return {text_, size_}; }
  double as_number() const { return number_; }
  bool as_boolean() const { return flag_; }
  friend bool operator==(const RecordValue& a, const RecordValue& b);

 private:
  union {
    const char* text_;
    double number_;
  };
  std::uint32_t size_ = 0;
  Kind kind_ = Kind::Text;
  bool flag_ = false;
};

class Attribute {
 public:
  Attribute(std::string_view name, const RecordValue& value)
      : name_(name.data()), name_size_(static_cast<std::uint32_t>(name.size())), value(value) {}
  std::string_view name() const { return {name_, name_size_}; }

 private:
  const char* name_;  // lower-cased
  std::uint32_t name_size_;

 public:
  RecordValue value;
};

// The attributes of one tag: each name once, at the place where the tag first
// gives it, with the value it gives last.
class AttributeSet {
 public:
  AttributeSet() = default;
  AttributeSet(std::span<const Attribute> items, std::span<const std::uint64_t> table)
      : items_(items), table_(table) {}

  std::span<const Attribute> items() const { return items_; }
  const RecordValue* find(std::string_view name) const;

 private:
  std::span<const Attribute> items_;
  // Large sets: open addressing over a power-of-two number of slots, each the
  // name's hash above and its position + 1 below (0: empty).
  std::span<const std::uint64_t> table_;
};

enum class RecordKind : std::uint8_t { Text, SelfClosing, Link };

// How a record is stored; ParseRecord reads it. Sizes and indices fit 32 bits,
// as parsed texts stay below 4 GiB.
struct RecordData {
  std::string_view content() const { return {content_data, content_size}; }
  void set_content(std::string_view s) {
    content_data = s.data();
    content_size = static_cast<std::uint32_t>(s.size());
  }
  bool named() const { return name != 0; }

  const char* content_data = nullptr;  // a text record's piece; a finished link's text
  std::uint32_t content_size = 0;
  std::uint32_t name = 0;        // the labelname, as ParseResult::name_text gives it; 0: none
  std::uint32_t attributes = 0;  // the tag's set; a link record's is the link tag's
  std::uint32_t around = 0;      // a link record: the set of the tag around the link
  RecordKind kind = RecordKind::Text;
  bool finished = false;  // a link record whose text has come
  bool hidden = false;    // dropped when the parse ends
};

using RecordList = BlockList<RecordData>;

class ParseResult;

// One parse record: a map from field name to a typed value, with these
// fields in this order:
// - a text record: the tag's attributes, `labelname` (absent for a tag without
//   a name) and `content`, the last two over attributes of the same names;
// - a self-closing record: the tag's attributes and `labelname`;
// - a link record: `labelname` of the tag around the link, the link tag's
//   attributes over it, `url` (the link tag's VALUE), and once the link's
//   text has come `content` and `value` (the VALUE of the tag around it).
class ParseRecord {
 public:
  ParseRecord(const ParseResult& result, const RecordData& data) : result_(&result), data_(&data) {}

  RecordKind kind() const { return data_->kind; }
  // The field's value, or nothing when the record does not have it.
  std::optional<RecordValue> get(std::string_view field) const;
  // f(name, value) for each field in order.
  template <class F>
  void for_each_field(F&& f) const;

 private:
  AttributeSet own() const;
  std::optional<RecordValue> around_value() const;

  const ParseResult* result_;
  const RecordData* data_;
};

enum class MessageKind : std::uint8_t { NameNotFound, Mismatch };

inline constexpr std::string_view kNameNotFoundLine = "labelparser # error: label name not found";

// An error line the parser printed, and where it fell among the records.
struct ParseMessage {
  std::size_t records_before = 0;
  MessageKind kind = MessageKind::NameNotFound;
  std::string_view open_tag;     // a mismatch: the open tag's whole text
  std::string_view closing_tag;  // and the closing tag's
  // "labelparser # error: label name not found", or
  // "labelparser # error: label can not match(OPEN, CLOSE)"
  std::string line() const;
};

// What a parse gives: the records and the error lines, in order. It owns the
// text that its records view, so it may outlive the caller's text.
class ParseResult {
 public:
  ParseResult();
  ParseResult(ParseResult&&) noexcept = default;
  ParseResult& operator=(ParseResult&&) noexcept = default;
  ParseResult(const ParseResult&) = delete;
  ParseResult& operator=(const ParseResult&) = delete;

  // The longest text a result can hold.
  static constexpr std::size_t kMaxText = 0xFFFF'FF00;

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.size() == 0; }
  ParseRecord operator[](std::size_t i) const { return {*this, records_[i]}; }
  std::size_t message_count() const { return messages_.size(); }
  ParseMessage message(std::size_t i) const;

  AttributeSet attribute_set(std::uint32_t index) const;
  std::string_view name_text(std::uint32_t id) const { return {names_[id].data, names_[id].size}; }

  // ---- building, for the parser
  // A copy of `text`, or of the parts joined, that lives as long as the result.
  std::string_view keep(std::string_view text) { return keep({text}); }
  std::string_view keep(std::initializer_list<std::string_view> parts);
  // An id for a tag name whose text lives as long as the result; a name seen
  // again at the same place keeps its id.
  std::uint32_t name_id(std::string_view name);
  // A set made of the attributes added between begin and end, in order;
  // names may repeat, and the later value counts. Its index.
  // `most`: how many attributes the set can hold at most.
  void begin_attribute_set(std::size_t most);
  void add_attribute(const Attribute& a);
  // The same for each in turn, faster for many.
  void add_attributes(std::span<const Attribute> batch);
  std::uint32_t end_attribute_set();
  RecordList& records() { return records_; }
  void add_message(const ParseMessage& m);
  // Drops the record when the parse ends.
  void hide(std::size_t record);
  // Drops the hidden records, keeping every line where it fell among the rest.
  void drop_hidden();

 private:
  void grow_open_table();
  void add_hashed(const Attribute& a, std::uint32_t hash);

  struct StoredMessage {
    std::size_t records_before = 0;
    std::uint32_t mismatch = 0;  // into mismatches_
    MessageKind kind = MessageKind::NameNotFound;
  };
  struct SetEntry {
    std::size_t begin = 0, count = 0;  // into attributes_
    std::size_t table = 0;             // 1 + its index in tables_; 0: none
  };

  // Kept texts live in blocks that never move.
  struct TextBlock {
    char* data;
    std::size_t size;
  };
  struct TextBlocks {
    TextBlocks() = default;
    TextBlocks(TextBlocks&& other) noexcept : list(std::move(other.list)) { other.list.clear(); }
    TextBlocks& operator=(TextBlocks&& other) noexcept {
      std::swap(list, other.list);
      return *this;
    }
    ~TextBlocks() {
      for (const TextBlock& b : list) detail::free_large(b.data, b.size);
    }
    std::vector<TextBlock> list;
  };
  template <class T>
  using LargeVector = std::vector<T, detail::LargeAllocator<T>>;

  TextBlocks blocks_;
  std::size_t block_used_ = 0, block_size_ = 0;
  LargeVector<Attribute> attributes_;
  std::vector<LargeVector<std::uint64_t>> tables_;
  LargeVector<SetEntry> sets_;
  RecordList records_;
  std::size_t hidden_ = 0;
  struct Name {
    const char* data;
    std::uint32_t size;
  };
  BlockList<Name> names_;  // by id; 0 stands for none
  std::array<std::uint32_t, 16> recent_names_{};
  BlockList<StoredMessage> messages_;
  std::vector<std::pair<std::string_view, std::string_view>> mismatches_;
  // The set being made: where it begins, and its table once it has too many
  // names to search.
  std::size_t open_begin_ = 0;
  LargeVector<std::uint64_t> open_table_;
  std::size_t open_table_used_ = 0;
  std::size_t open_most_ = 0;
  std::vector<std::uint32_t> batch_hashes_;
};

template <class F>
void ParseRecord::for_each_field(F&& f) const {
  const RecordData& d = *data_;
  const AttributeSet attributes = own();
  auto labelname = [&] { return RecordValue::text(result_->name_text(d.name)); };
  switch (d.kind) {
    case RecordKind::Text:
    case RecordKind::SelfClosing: {
      const bool text = d.kind == RecordKind::Text;
      bool had_name = false, had_content = false;
      for (const Attribute& a : attributes.items()) {
        if (a.name() == "labelname") {
          had_name = true;
          if (d.named()) f(a.name(), labelname());
        } else if (text && a.name() == "content") {
          had_content = true;
          f(a.name(), RecordValue::text(d.content()));
        } else {
          f(a.name(), a.value);
        }
      }
      if (!had_name && d.named()) f(std::string_view("labelname"), labelname());
      if (text && !had_content) f(std::string_view("content"), RecordValue::text(d.content()));
      break;
    }
    case RecordKind::Link: {
      const RecordValue* link_value = attributes.find("value");
      const std::optional<RecordValue> value = d.finished ? around_value() : std::nullopt;
      if (d.named()) {
        const RecordValue* own_name = attributes.find("labelname");
        f(std::string_view("labelname"), own_name ? *own_name : labelname());
      }
      bool had_url = false, had_content = false, had_value = false;
      for (const Attribute& a : attributes.items()) {
        if (a.name() == "labelname") {
          if (!d.named()) f(a.name(), a.value);
        } else if (a.name() == "url") {
          had_url = true;
          if (link_value) f(a.name(), *link_value);
        } else if (a.name() == "content") {
          had_content = true;
          f(a.name(), d.finished ? RecordValue::text(d.content()) : a.value);
        } else if (a.name() == "value") {
          had_value = true;
          if (!d.finished) f(a.name(), a.value);
          else if (value) f(a.name(), *value);
        } else {
          f(a.name(), a.value);
        }
      }
      if (!had_url && link_value) f(std::string_view("url"), *link_value);
      if (d.finished && !had_content) f(std::string_view("content"), RecordValue::text(d.content()));
      if (d.finished && !had_value && value) f(std::string_view("value"), *value);
      break;
    }
  }
}

}  // namespace startline::richtext
