// Value: what the script host passes around. Nil, boolean, number, string,
// table (shared by reference), native function and native object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace startline::script {

class Host;
class Table;
class Function;
class Object;

using TablePtr = std::shared_ptr<Table>;
using FunctionPtr = std::shared_ptr<Function>;
using ObjectPtr = std::shared_ptr<Object>;

enum class Type { Nil, Boolean, Number, String, Table, Function, Object };

// A number keeps whether it was an integer: 1334 and 1334.0 compare equal but
// print differently, as in the module language.
struct Number {
  double value = 0;
  bool integral = false;
};

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  // Explicit: a pointer or a condition that becomes a boolean by accident is
  // a fault the compiler should catch.
  explicit Value(bool b) : v_(b) {}
  // Numbers of any arithmetic type but bool and the character types.
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char> &&
             !std::is_same_v<I, char8_t> && !std::is_same_v<I, char16_t> && !std::is_same_v<I, char32_t> &&
             !std::is_same_v<I, wchar_t>)
  Value(I i) : v_(Number{static_cast<double>(i), true}) {}
  template <class F>
    requires std::is_floating_point_v<F>
  Value(F d) : v_(Number{static_cast<double>(d), false}) {}
  Value(Number n) : v_(n) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  // Any other pointer would become a boolean.
  template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>)
  Value(T*) = delete;
  Value(TablePtr t);
  Value(FunctionPtr f);
  Value(ObjectPtr o);
  template <class T>
    requires std::is_base_of_v<Object, T>
  Value(std::shared_ptr<T> o) : Value(ObjectPtr(std::move(o))) {}

  static Value integer(double d) { return Value(Number{d, true}); }

  Type type() const { return static_cast<Type>(v_.index()); }
  const char* type_name() const;

  bool is_nil() const { return type() == Type::Nil; }
  bool is_boolean() const { return type() == Type::Boolean; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_table() const { return type() == Type::Table; }
  bool is_function() const { return type() == Type::Function; }
  bool is_object() const { return type() == Type::Object; }
  // Anything but nil and false.
  bool truthy() const;
  bool is_false() const { return is_boolean() && !std::get<bool>(v_); }

  // Accessors; calling the wrong one throws TypeMismatch, which names the
  // type expected and the type found.
  bool as_boolean() const { return get_as<bool>("boolean"); }
  double as_number() const { return get_as<Number>("number").value; }
  const Number& as_number_value() const { return get_as<Number>("number"); }
  bool is_integer() const { return is_number() && std::get<Number>(v_).integral; }
  const std::string& as_string() const { return get_as<std::string>("string"); }
  Table& as_table() const { return *get_as<TablePtr>("table"); }
  const TablePtr& table_ptr() const { return get_as<TablePtr>("table"); }
  Function& as_function() const { return *get_as<FunctionPtr>("function"); }
  const FunctionPtr& function_ptr() const { return get_as<FunctionPtr>("function"); }
  Object& as_object() const { return *get_as<ObjectPtr>("userdata"); }
  const ObjectPtr& object_ptr() const { return get_as<ObjectPtr>("userdata"); }
  // The object as T, or null when it is not one.
  template <class T>
  std::shared_ptr<T> object_as() const {
    if (!is_object()) return nullptr;
    return std::dynamic_pointer_cast<T>(std::get<ObjectPtr>(v_));
  }

  // Field of a table (nil for anything else); fields of an object come from it.
  Value get(const Value& key) const;

  // The text form: what the host's tostring gives ("12", "1.5", "1334.0",
  // "true", "table: 0x...").
  std::string to_text() const;

  // Raw equality: numbers by value, strings by bytes, the rest by identity.
  friend bool operator==(const Value& a, const Value& b);
  std::size_t hash() const;

 private:
  template <class T>
  const T& get_as(const char* expected) const {
    if (const T* p = std::get_if<T>(&v_)) return *p;
    mismatch(expected);
  }
  [[noreturn]] void mismatch(const char* expected) const;

  std::variant<std::monostate, bool, Number, std::string, TablePtr, FunctionPtr, ObjectPtr> v_;
};

// A value of the wrong type where native code needs a certain one. The host
// turns it into a script error with its message ("number expected, got
// string").
class TypeMismatch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ValueHash {
  std::size_t operator()(const Value& v) const { return v.hash(); }
};

// Text form of a number as the module language prints it.
std::string number_to_text(const Number& n);

// A table: keys of any non-nil value. It remembers the order in which keys were
// first set; a key set to nil leaves the table and a later set adds it at the
// end. Keys 1..n set in sequence before any other key live in a plain array.
class Table {
 public:
  static TablePtr make() { return std::make_shared<Table>(); }

  Table() = default;
  Table(const Table&) = default;
  Table(Table&&) noexcept = default;
  Table& operator=(const Table&) = default;
  Table& operator=(Table&&) noexcept = default;
  // Tables nested to any depth are destroyed without exhausting the stack.
  ~Table();

  Value get(const Value& key) const;
  Value get(std::string_view key) const;
  Value get(const char* key) const { return get(std::string_view(key)); }
  Value get(int index) const { return get(Value(index)); }
  // Throws std::invalid_argument for a nil key or a NaN number key.
  void set(const Value& key, Value value) { set(Value(key), std::move(value)); }
  void set(Value&& key, Value value);
  void set(std::string_view key, Value value) { set(Value(key), std::move(value)); }
  void set(const char* key, Value value) { set(Value(key), std::move(value)); }
  void set(int index, Value value) { set(Value(index), std::move(value)); }
  bool has(const Value& key) const { return !get(key).is_nil(); }
  // Makes room for `array` items at 1..n and `other` further keys, for
  // builders that know the sizes.
  void reserve(std::size_t array, std::size_t other);
  // set(first + i, items[i]) for each item in turn, moving them out; fast
  // when they extend the array part.
  void set_sequence(std::size_t first, std::span<Value> items);

  // Appends at #t + 1.
  void push(Value value);
  // The length: the last index of the run of keys 1, 2, ... that are set.
  std::size_t length() const;
  std::size_t size() const;  // number of keys set
  bool empty() const { return size() == 0; }

  // Calls f(key, value) for every key in order of first setting.
  template <class F>
  void for_each(F&& f) const {
    for (std::size_t i = 0; i < array_.size(); ++i) f(Value(static_cast<int>(i + 1)), array_[i]);
    for (const auto& e : hash_)
      if (!e.second.is_nil()) f(e.first, e.second);
  }
  std::vector<std::pair<Value, Value>> entries() const;
  // The array part 1..length as a vector.
  std::vector<Value> list() const;

  // Kept by the data-module reader, which bounds how deep a module's tables
  // nest: how many levels of tables lie below this one, and whether the
  // reader put it inside another table.
  std::uint16_t levels_below() const { return levels_below_; }
  void set_levels_below(std::uint16_t levels) { levels_below_ = levels; }
  bool held() const { return held_; }
  void set_held() { held_ = true; }

 private:
  // Moves out the tables of which this one holds the last reference.
  void take_last_references(std::vector<TablePtr>& out);

  static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
  // Up to this many other keys are found by a scan, without an index.
  static constexpr std::size_t kLinearKeys = 8;
  // The slot of `key` in slots_, or of the empty slot where it would go.
  std::size_t find_slot(const Value& key, std::size_t hash) const;
  std::size_t find_entry(const Value& key) const;  // index into hash_, or kNoEntry
  void rebuild_index(std::size_t slot_count);      // also drops removed entries

  std::vector<Value> array_;                   // keys 1..array_.size()
  // Other keys in order of first setting; a removed key stays as a nil
  // value until the next rebuild, so that its slot keeps probe chains whole.
  std::vector<std::pair<Value, Value>> hash_;
  // The hash of each key of hash_, kept once the index exists (empty before).
  std::vector<std::size_t> hashes_;
  // Open addressing over hash_ (none while the table is small): 0 is empty,
  // else entry index + 1.
  std::vector<std::uint32_t> slots_;
  std::uint32_t hash_live_ = 0;  // (the index holds 32-bit positions)
  std::uint16_t levels_below_ = 0;
  bool held_ = false;
};

// A native function. It gets the arguments as given (for a method call the
// object comes first) and returns one value.
class Function {
 public:
  using Body = std::function<Value(Host&, std::span<const Value>)>;
  Function(std::string name, Body body) : name_(std::move(name)), body_(std::move(body)) {}
  const std::string& name() const { return name_; }
  Value invoke(Host& host, std::span<const Value> args) const { return body_(host, args); }

 private:
  std::string name_;
  Body body_;
};

FunctionPtr make_function(std::string name, Function::Body body);

// A native object (a scene node, a downloader). Its fields are what `field`
// returns, typically bound methods.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  virtual const char* kind() const { return "userdata"; }
  virtual Value field(const std::string& name) const;
};

}  // namespace startline::script
