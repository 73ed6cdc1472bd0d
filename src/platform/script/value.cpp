#include "platform/script/value.h"

#include <cmath>
#include <cstdio>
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
      return std::hash<double>{}(d);
    }
    case Type::String: return std::hash<std::string>{}(as_string());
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

Value Table::get(const Value& key) const {
  long slot = array_slot(key);
  if (slot >= 0 && static_cast<std::size_t>(slot) < array_.size()) return array_[slot];
  if (index_.empty()) return {};
  auto it = index_.find(key);
  return it == index_.end() ? Value() : hash_[it->second].second;
}

Value Table::get(std::string_view key) const {
  if (index_.empty()) return {};
  return get(Value(key));
}

void Table::set(const Value& key, Value value) {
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
    // No other keys (so the index is empty): the next array item, or the first other key.
    if (value.is_nil()) return;
    if (slot >= 0 && static_cast<std::size_t>(slot) == array_.size()) {
      array_.push_back(std::move(value));
      return;
    }
  } else {
    auto it = index_.find(key);
    if (it != index_.end()) {
      auto& entry = hash_[it->second];
      if (value.is_nil()) {
        entry.second = Value();
        index_.erase(it);
        --hash_live_;
        if (hash_live_ == 0)
          hash_.clear();
        else if (hash_.size() > 2 * hash_live_ + 16)
          compact();
      } else {
        entry.second = std::move(value);
      }
      return;
    }
    if (value.is_nil()) return;
  }
  Value k = key;
  // A float key with an integer value is that integer (inside the 64-bit range).
  if (k.is_number() && !k.is_integer()) {
    double d = k.as_number();
    if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) k = Value::integer(d);
  }
  index_.emplace(k, hash_.size());
  hash_.emplace_back(std::move(k), std::move(value));
  ++hash_live_;
}

void Table::compact() {
  // Removed keys leave holes in the ordered part; squeeze them out once they
  // outnumber the live keys, keeping the order.
  std::size_t out = 0;
  for (std::size_t i = 0; i < hash_.size(); ++i) {
    if (hash_[i].second.is_nil()) continue;
    if (out != i) hash_[out] = std::move(hash_[i]);
    index_[hash_[out].first] = out;
    ++out;
  }
  hash_.resize(out);
}

void Table::reserve(std::size_t array, std::size_t other) {
  array_.reserve(array);
  if (other != 0) {
    hash_.reserve(other);
    index_.reserve(other);
  }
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
