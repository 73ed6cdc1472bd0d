#include "platform/script/value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace startline::script {

Value::Value(TablePtr t) {
  if (t) v_ = std::move(t);
}
Value::Value(FunctionPtr f) {
  if (f) v_ = std::move(f);
}
Value::Value(ObjectPtr o) {
  if (o) v_ = std::move(o);
}

const char* Value::type_name() const {
  switch (type()) {
    case Type::Nil: return "nil";
    case Type::Boolean: return "boolean";
    case Type::Number: return "number";
    case Type::String: return "string";
    case Type::Table: return "table";
    case Type::Function: return "function";
    case Type::Object: return "userdata";
  }
  return "?";
}

void Value::mismatch(const char* expected) const {
  throw TypeMismatch(std::string(expected) + " expected, got " + type_name());
}

bool Value::truthy() const {
  if (is_nil()) return false;
  if (is_boolean()) return as_boolean();
  return true;
}

Value Value::get(const Value& key) const {
  if (is_table()) return as_table().get(key);
  if (is_object() && key.is_string()) return as_object().field(key.as_string());
  return {};
}

std::string number_to_text(const Number& n) {
  char buf[64];
  // An integer prints as one while it is inside the 64-bit range (a value
  // outside it cannot be converted without undefined behaviour).
  if (n.integral && n.value >= -9223372036854775808.0 && n.value < 9223372036854775808.0) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n.value));
    return buf;
  }
  if (std::isnan(n.value)) return n.value > 0 || !std::signbit(n.value) ? "nan" : "-nan";
  if (std::isinf(n.value)) return n.value > 0 ? "inf" : "-inf";
  std::snprintf(buf, sizeof buf, "%.14g", n.value);
  std::string s = buf;
  // A float that looks like an integer keeps a ".0" so it reads back as a float.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string Value::to_text() const {
  char buf[64];
  switch (type()) {
    case Type::Nil: return "nil";
    case Type::Boolean: return as_boolean() ? "true" : "false";
    case Type::Number: return number_to_text(as_number_value());
    case Type::String: return as_string();
    case Type::Table:
      std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(table_ptr().get()));
      return buf;
    case Type::Function:
      std::snprintf(buf, sizeof buf, "function: %p", static_cast<const void*>(function_ptr().get()));
      return buf;
    case Type::Object:
      std::snprintf(buf, sizeof buf, "%s: %p", as_object().kind(), static_cast<const void*>(object_ptr().get()));
      return buf;
  }
  return {};
}

bool operator==(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Nil: return true;
    case Type::Boolean: return a.as_boolean() == b.as_boolean();
    case Type::Number: return a.as_number() == b.as_number();
    case Type::String: return a.as_string() == b.as_string();
    case Type::Table: return a.table_ptr() == b.table_ptr();
    case Type::Function: return a.function_ptr() == b.function_ptr();
    case Type::Object: return a.object_ptr() == b.object_ptr();
  }
  return false;
}

std::size_t Value::hash() const {
  switch (type()) {
    case Type::Nil: return 0;
    case Type::Boolean: return as_boolean() ? 1 : 2;
    case Type::Number: {
      double d = as_number();
      if (d == 0) d = 0;  // -0 and 0 are one key
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      bits ^= bits >> 33;  // a 64-bit finaliser: spreads small integers over the table
      bits *= 0xff51afd7ed558ccdull;
      bits ^= bits >> 33;
      return static_cast<std::size_t>(bits);
    }
    case Type::String: {
      // Eight bytes at a time, then a finaliser: keys are short, and this
      // beats a general-purpose byte-wise hash on them.
      const std::string& s = as_string();
      const char* p = s.data();
      std::size_t n = s.size();
      std::uint64_t h = n * 0x9e3779b97f4a7c15ull;
      std::uint64_t w;
      for (; n >= 8; p += 8, n -= 8) {
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 31;
      }
      // The last 0..7 bytes as a little-endian word, put together in a
      // register: a byte-wise copy to memory stalls the load that follows.
      auto byte = [](const char* q) { return static_cast<std::uint64_t>(static_cast<unsigned char>(*q)); };
      if (n >= 4) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        w = lo | (static_cast<std::uint64_t>(hi) << (8 * (n - 4)));
      } else if (n != 0) {
        w = byte(p) | byte(p + n / 2) << (8 * (n / 2)) | byte(p + n - 1) << (8 * (n - 1));
      } else {
        w = 0;
      }
      h = (h ^ w) * 0xff51afd7ed558ccdull;
      h ^= h >> 33;
      h *= 0xc4ceb9fe1a85ec53ull;
      h ^= h >> 33;
      return static_cast<std::size_t>(h);
    }
    case Type::Table: return std::hash<const void*>{}(table_ptr().get());
    case Type::Function: return std::hash<const void*>{}(function_ptr().get());
    case Type::Object: return std::hash<const void*>{}(object_ptr().get());
  }
  return 0;
}

namespace {
// The array slot of a key, or -1.
long array_slot(const Value& key) {
  if (!key.is_number()) return -1;
  double d = key.as_number();
  if (d < 1 || d > 1e15 || d != std::floor(d)) return -1;
  return static_cast<long>(d) - 1;
}
}  // namespace

namespace {
// Tables destroyed inside the destructors of the tables that hold them, now.
thread_local int table_teardown_depth = 0;
// Past this many, the tables that die with one are taken apart in a loop.
constexpr int kRecursiveTeardown = 64;
}  // namespace

Table::~Table() {
  if (table_teardown_depth < kRecursiveTeardown) {
    ++table_teardown_depth;
    array_.clear();
    hash_.clear();
    --table_teardown_depth;
    return;
  }
  // Each table that dies with this one is emptied here before it goes, so
  // its own destructor has nothing left to take.
  std::vector<TablePtr> dying;
  take_last_references(dying);
  while (!dying.empty()) {
    TablePtr t = std::move(dying.back());
    dying.pop_back();
    t->take_last_references(dying);
  }
}

void Table::take_last_references(std::vector<TablePtr>& out) {
  auto take = [&](Value& v) {
    if (!v.is_table() || v.table_ptr().use_count() != 1) return;
    out.push_back(v.table_ptr());
    v = Value();
  };
  for (Value& v : array_) take(v);
  // (Only a dying table comes here, so its index may go stale.)
  for (auto& [key, value] : hash_) {
    take(key);
    take(value);
  }
}

std::size_t Table::find_slot(const Value& key, std::size_t hash) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint32_t s = slots_[i];
    if (s == 0 || (hashes_[s - 1] == hash && hash_[s - 1].first == key)) return i;
  }
}

std::size_t Table::find_entry(const Value& key) const {
  if (slots_.empty()) {
    // A small table: a scan beats hashing.
    for (std::size_t i = 0; i < hash_.size(); ++i)
      if (!hash_[i].second.is_nil() && hash_[i].first == key) return i;
    return kNoEntry;
  }
  std::uint32_t s = slots_[find_slot(key, key.hash())];
  return s == 0 ? kNoEntry : s - 1;
}

void Table::rebuild_index(std::size_t slot_count) {
  if (hash_live_ != hash_.size()) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < hash_.size(); ++i) {
      if (hash_[i].second.is_nil()) continue;
      if (out != i) {
        hash_[out] = std::move(hash_[i]);
        if (!hashes_.empty()) hashes_[out] = hashes_[i];
      }
      ++out;
    }
    hash_.resize(out);
    if (!hashes_.empty()) hashes_.resize(out);
  }
  if (hashes_.size() != hash_.size()) {
    // Leaving the small form: the hashes were not kept while keys were scanned.
    hashes_.resize(hash_.size());
    for (std::size_t i = 0; i < hash_.size(); ++i) hashes_[i] = hash_[i].first.hash();
  }
  std::size_t n = 8;
  while (n < slot_count || n < 2 * hash_.size() + 2) n *= 2;
  slots_.assign(n, 0);
  for (std::size_t i = 0; i < hash_.size(); ++i)
    slots_[find_slot(hash_[i].first, hashes_[i])] = static_cast<std::uint32_t>(i + 1);
}

Value Table::get(const Value& key) const {
  long slot = array_slot(key);
  if (slot >= 0 && static_cast<std::size_t>(slot) < array_.size()) return array_[slot];
  if (hash_live_ == 0) return {};
  std::size_t e = find_entry(key);
  return e == kNoEntry ? Value() : hash_[e].second;
}

Value Table::get(std::string_view key) const {
  if (hash_live_ == 0) return {};
  return get(Value(key));
}

void Table::set(Value&& key, Value value) {
  if (key.is_nil()) throw std::invalid_argument("table index is nil");
  if (key.is_number() && std::isnan(key.as_number())) throw std::invalid_argument("table index is NaN");
  long slot = array_slot(key);
  if (slot >= 0 && static_cast<std::size_t>(slot) < array_.size()) {
    if (!value.is_nil()) {
      array_[slot] = std::move(value);
      return;
    }
    // Clearing inside the array: move the tail into the ordered part so that
    // the array stays a run without holes.
    std::vector<Value> tail(std::make_move_iterator(array_.begin() + slot + 1),
                            std::make_move_iterator(array_.end()));
    array_.resize(slot);
    for (std::size_t i = 0; i < tail.size(); ++i) set(Value(static_cast<int>(slot + 2 + i)), std::move(tail[i]));
    return;
  }
  if (hash_live_ == 0) {
    // No other keys: the next array item, or the first other key.
    if (value.is_nil()) return;
    if (slot >= 0 && static_cast<std::size_t>(slot) == array_.size()) {
      array_.push_back(std::move(value));
      return;
    }
  }
  // A float key with an integer value is that integer (inside the 64-bit range).
  Value& k = key;
  if (k.is_number() && !k.is_integer()) {
    double d = k.as_number();
    if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) k = Value::integer(d);
  }
  if (slots_.empty()) {
    std::size_t e = find_entry(k);
    if (e != kNoEntry) {
      if (!value.is_nil()) {
        hash_[e].second = std::move(value);
      } else {
        hash_[e].second = Value();
        if (--hash_live_ == 0) hash_.clear();
      }
      return;
    }
    if (value.is_nil()) return;
    hash_.emplace_back(std::move(k), std::move(value));
    ++hash_live_;
    if (hash_.size() > kLinearKeys) rebuild_index(0);
    return;
  }
  std::size_t hash = k.hash();
  std::size_t at = find_slot(k, hash);
  if (slots_[at] != 0) {
    auto& entry = hash_[slots_[at] - 1];
    if (!entry.second.is_nil()) {
      if (value.is_nil()) {
        entry.second = Value();
        --hash_live_;
        if (hash_live_ == 0) {
          hash_.clear();
          hashes_.clear();
          slots_.clear();
        } else if (hash_.size() > 2 * hash_live_ + 16) {
          rebuild_index(0);
        }
      } else {
        entry.second = std::move(value);
      }
      return;
    }
    // A removed key set again goes to the end of the order.
  }
  if (value.is_nil()) return;
  hash_.emplace_back(std::move(k), std::move(value));
  hashes_.push_back(hash);
  ++hash_live_;
  if (slots_[at] != 0 || 2 * hash_.size() <= slots_.size()) {
    slots_[at] = static_cast<std::uint32_t>(hash_.size());
  } else {
    rebuild_index(slots_.size() * 2);
  }
}

void Table::reserve(std::size_t array, std::size_t other) {
  array_.reserve(array);
  if (other != 0) {
    hash_.reserve(other);
    if (other > kLinearKeys) hashes_.reserve(other);
    if (other > kLinearKeys && slots_.size() < 2 * other + 2) rebuild_index(2 * other + 2);
  }
}

void Table::set_sequence(std::size_t first, std::span<Value> items) {
  std::size_t i = 0;
  if (hash_live_ == 0 && first == array_.size() + 1) {
    array_.reserve(array_.size() + items.size());
    for (; i < items.size() && !items[i].is_nil(); ++i) array_.push_back(std::move(items[i]));
  }
  for (; i < items.size(); ++i) set(Value(static_cast<long long>(first + i)), std::move(items[i]));
}

void Table::push(Value value) { set(Value(static_cast<long>(length() + 1)), std::move(value)); }

std::size_t Table::length() const {
  std::size_t n = array_.size();
  if (hash_live_ == 0) return n;
  while (!get(Value(static_cast<long>(n + 1))).is_nil()) ++n;
  return n;
}

std::size_t Table::size() const { return array_.size() + hash_live_; }

std::vector<std::pair<Value, Value>> Table::entries() const {
  std::vector<std::pair<Value, Value>> out;
  out.reserve(size());
  for_each([&](const Value& k, const Value& v) { out.emplace_back(k, v); });
  return out;
}

std::vector<Value> Table::list() const {
  std::size_t n = length();
  std::vector<Value> out;
  out.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) out.push_back(get(Value(static_cast<long>(i))));
  return out;
}

FunctionPtr make_function(std::string name, Function::Body body) {
  return std::make_shared<Function>(std::move(name), std::move(body));
}

Value Object::field(const std::string&) const { return {}; }

}  // namespace startline::script
