/*
 * Stores what a parse produces in flat arrays and reads it back through indexes and views. An
 * attribute set is built by begin_attribute_set, then additions, then end_attribute_set; it grows
 * at the tail of an array shared by all sets, so only one can be open at a time. Larger sets also
 * get a hash table, which lookups use later. Hidden records are only marked at first; drop_hidden
 * removes them in one pass and moves the message positions to match.
 */
#include "richtext/parse_records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace startline::richtext {

namespace {

// Sets up to this size are searched in place; larger ones get an index.
constexpr std::size_t kScannedSet = 16;
constexpr std::size_t kBlockSize = 64 * 1024;

// The cast keeps bytes above 127 from being sign-extended. The upper half is folded into the lower
// because only 32 bits are kept.
std::uint32_t name_hash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Hash in the upper half, position plus one in the lower, so that zero can mean an empty slot even
// for hash 0 at position 0.
std::uint64_t slot_of(std::uint32_t hash, std::size_t position) {
  return std::uint64_t{hash} << 32 | static_cast<std::uint32_t>(position + 1);
}

// The slot that holds `name` in the table over `items`, or the empty slot where
// it would go.
std::size_t probe(std::span<const std::uint64_t> table, std::span<const Attribute> items, std::string_view name,
                  std::uint32_t hash) {
  // The mask needs a table size that is a power of two. The loop ends only at a match or an empty
  // slot, so the table must never be full.
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = table[i];
    if (slot == 0) return i;
    // The stored hash rules out most other names without touching their text; the name comparison
    // decides.
    if (slot >> 32 == hash && items[(slot & 0xFFFF'FFFF) - 1].name() == name) return i;
  }
}

}  // namespace

bool operator==(const RecordValue& a, const RecordValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case RecordValue::Kind::Text: return a.as_text() == b.as_text();
    case RecordValue::Kind::Number: return a.as_number() == b.as_number();
    case RecordValue::Kind::Boolean: return a.as_boolean() == b.as_boolean();
  }
  return false;
}

const RecordValue* AttributeSet::find(std::string_view name) const {
  if (table_.empty()) {
    for (const Attribute& a : items_)
      if (a.name() == name) return &a.value;
    return nullptr;
  }
  const std::uint64_t slot = table_[probe(table_, items_, name, name_hash(name))];
  return slot == 0 ? nullptr : &items_[(slot & 0xFFFF'FFFF) - 1].value;
}

AttributeSet ParseRecord::own() const { return result_->attribute_set(data_->attributes); }

std::optional<RecordValue> ParseRecord::around_value() const {
  const RecordValue* v = result_->attribute_set(data_->around).find("value");
  return v ? std::optional<RecordValue>(*v) : std::nullopt;
}

// Names built into a record come before attributes of the same name, except that a link's own
// labelname attribute beats its tag's name.
std::optional<RecordValue> ParseRecord::get(std::string_view field) const {
  const RecordData& d = *data_;
  const AttributeSet attributes = own();
  auto attribute = [&](std::string_view name) -> std::optional<RecordValue> {
    const RecordValue* v = attributes.find(name);
    return v ? std::optional<RecordValue>(*v) : std::nullopt;
  };
  auto labelname = [&]() -> std::optional<RecordValue> {
    return d.named() ? std::optional<RecordValue>(RecordValue::text(result_->name_text(d.name))) : std::nullopt;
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
  // `url` is the link's own value attribute. `value` gives the same until the link is finished,
  // then that of the tag around it: a link with value 5 inside a tag with value 7 has url 5 and,
  // once finished, value 7.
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
  names_.push_back(Name{nullptr, 0});
}

// A small cache keyed by address and length, not by content. The same name at another place in the
// text gets another id, so different ids do not mean different names.
std::uint32_t ParseResult::name_id(std::string_view name) {
  const auto place = reinterpret_cast<std::uintptr_t>(name.data());
  std::uint32_t& recent = recent_names_[((place >> 2) ^ name.size()) % recent_names_.size()];
  if (recent != 0 && names_[recent].data == name.data() && names_[recent].size == name.size()) return recent;
  if (names_.size() >= std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("markup text has too many tags");
  names_.push_back(Name{name.data(), static_cast<std::uint32_t>(name.size())});
  recent = static_cast<std::uint32_t>(names_.size() - 1);
  return recent;
}

AttributeSet ParseResult::attribute_set(std::uint32_t index) const {
  const SetEntry& s = sets_[index];
  std::span<const Attribute> items(attributes_.data() + s.begin, s.count);
  if (s.table == 0) return AttributeSet(items, {});
  return AttributeSet(items, tables_[s.table - 1]);
}

// Joins the parts into one stretch of bytes. A block that is too full is left as it is and a new
// one begun, so views handed out earlier stay valid: with 536 bytes left, a text of 600 opens a
// new block.
std::string_view ParseResult::keep(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  if (total == 0) return {};
  if (blocks_.list.empty() || total > block_size_ - block_used_) {
    // A large text gets a block of its own; small ones share.
    std::size_t size = std::max(kBlockSize, total);
    blocks_.list.push_back(TextBlock{static_cast<char*>(detail::allocate_large(size)), size});
    block_size_ = size;
    block_used_ = 0;
  }
  char* const at = blocks_.list.back().data + block_used_;
  char* out = at;
  for (std::string_view part : parts) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  block_used_ += total;
  return {at, total};
}

// `most` is an upper limit on the names to come; it only sets the size of the first table.
void ParseResult::begin_attribute_set(std::size_t most) {
  open_begin_ = attributes_.size();
  open_most_ = most;
  open_table_.clear();
  open_table_used_ = 0;
}

void ParseResult::add_attribute(const Attribute& a) {
  if (open_table_.empty()) {
    for (std::size_t i = open_begin_; i < attributes_.size(); ++i) {
      if (attributes_[i].name() == a.name()) {
        // A repeated name keeps its first position and takes the latest value.
        attributes_[i].value = a.value;
        return;
      }
    }
    attributes_.push_back(a);
    // The 17th different name brings the index into being; up to 16 are searched in place.
    if (attributes_.size() - open_begin_ > kScannedSet) grow_open_table();
    return;
  }
  add_hashed(a, name_hash(a.name()));
}

void ParseResult::add_hashed(const Attribute& a, std::uint32_t hash) {
  std::span<const Attribute> items(attributes_.data() + open_begin_, attributes_.size() - open_begin_);
  const std::size_t at = probe(open_table_, items, a.name(), hash);
  if (open_table_[at] != 0) {
    attributes_[open_begin_ + (open_table_[at] & 0xFFFF'FFFF) - 1].value = a.value;
    return;
  }
  // The new item will land at items.size(), so its slot can be written before it is appended.
  open_table_[at] = slot_of(hash, items.size());
  attributes_.push_back(a);
  // Grows above 70 percent full, which keeps empty slots for probe to stop at. With 64 slots that
  // happens at the 45th name, as 450 is more than 448.
  if (10 * ++open_table_used_ > 7 * open_table_.size()) grow_open_table();
}

void ParseResult::add_attributes(std::span<const Attribute> batch) {
  std::size_t i = 0;
  for (; i < batch.size() && open_table_.empty(); ++i) add_attribute(batch[i]);
  if (i == batch.size()) return;
  // The hashes first, so that each slot is fetched a little ahead of its use:
  // a large table is mostly out of cache.
  batch_hashes_.resize(batch.size());
  for (std::size_t k = i; k < batch.size(); ++k) batch_hashes_[k] = name_hash(batch[k].name());
  constexpr std::size_t kAhead = 16;
  for (; i < batch.size(); ++i) {
    // The mask is read afresh each time, as add_hashed may have doubled the table. A prefetch made
    // before such a change is merely wasted.
    if (i + kAhead < batch.size())
      __builtin_prefetch(open_table_.data() + (batch_hashes_[i + kAhead] & (open_table_.size() - 1)));
    add_hashed(batch[i], batch_hashes_[i]);
  }
}

// A table for the set being made, at first large enough for as many names as
// the set can hold, later twice the size of the one before; filled from the
// set's names.
void ParseResult::grow_open_table() {
  std::span<const Attribute> items(attributes_.data() + open_begin_, attributes_.size() - open_begin_);
  // The first table is at most two thirds full even when all `most` names come: for 100 names, 64
  // and 128 are too small and 256 is taken. With a correct limit it never has to grow again.
  std::size_t size = std::max<std::size_t>(64, 2 * open_table_.size());
  while (2 * size < 3 * std::max(items.size(), open_table_.empty() ? open_most_ : 0)) size *= 2;
  open_table_.assign(size, 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::uint32_t hash = name_hash(items[i].name());
    open_table_[probe(open_table_, items, items[i].name(), hash)] = slot_of(hash, i);
  }
  open_table_used_ = items.size();
}

std::uint32_t ParseResult::end_attribute_set() {
  SetEntry entry;
  entry.begin = open_begin_;
  entry.count = attributes_.size() - open_begin_;
  // Nothing was appended, so the shared empty set is used and no entry is made.
  if (entry.count == 0) return 0;
  if (sets_.size() >= std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("markup text has too many tags");
  if (!open_table_.empty()) {
    tables_.push_back(std::move(open_table_));
    // A moved-from vector has no promised content, and an empty table is what tells add_attribute
    // to search in place.
    open_table_.clear();
    // Counted from one, because a table of 0 marks a set without an index.
    entry.table = tables_.size();
  }
  sets_.push_back(entry);
  return static_cast<std::uint32_t>(sets_.size() - 1);
}

void ParseResult::add_message(const ParseMessage& m) {
  StoredMessage stored{m.records_before, 0, m.kind};
  // The two tag texts go in a separate list, so other messages do not carry room for them.
  if (m.kind == MessageKind::Mismatch) {
    stored.mismatch = static_cast<std::uint32_t>(mismatches_.size());
    mismatches_.emplace_back(m.open_tag, m.closing_tag);
  }
  messages_.push_back(stored);
}

void ParseResult::hide(std::size_t record) {
  // Counts a record once, however often it is hidden.
  if (!records_[record].hidden) ++hidden_;
  records_[record].hidden = true;
}

// Relies on messages being in order of records_before. If record 1 of four is hidden, a message
// placed before record 3 moves to 2. Record indexes taken earlier no longer hold past the first
// hidden one.
void ParseResult::drop_hidden() {
  if (hidden_ == 0) return;
  std::size_t kept = 0, next_message = 0;
  // Runs one step past the last record to reach messages that follow them all.
  for (std::size_t i = 0; i <= records_.size(); ++i) {
    for (; next_message < messages_.size() && messages_[next_message].records_before == i; ++next_message)
      messages_[next_message].records_before = kept;
    if (i == records_.size()) break;
    if (!records_[i].hidden) records_[kept++] = records_[i];
  }
  records_.shrink(kept);
  hidden_ = 0;
}

ParseMessage ParseResult::message(std::size_t i) const {
  const StoredMessage& m = messages_[i];
  ParseMessage out{m.records_before, m.kind, {}, {}};
  if (m.kind == MessageKind::Mismatch) std::tie(out.open_tag, out.closing_tag) = mismatches_[m.mismatch];
  return out;
}

}  // namespace startline::richtext
