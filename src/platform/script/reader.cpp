#include "platform/script/reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/script/error.h"
#include "platform/script/lexer.h"

namespace startline::script {

namespace {

using detail::Lexer;
using detail::Tok;

// Deeper nesting than this is refused, whether written or made by references
// (`local t = {t}` again and again), so that no input can exhaust the stack
// of whatever walks the tables. Shipped modules nest three deep.
constexpr int kMaxDepth = 200;
// What a module may build: its values, tables, copies of strings and staged
// writes, counted in bytes. Far above any real module (the largest shipped one
// builds well under a megabyte), and below what would exhaust a device.
constexpr std::size_t kMaxBuiltBytes = std::size_t{256} << 20;
// The module language stores the positional items of a constructor in batches
// of this many; a keyed field can only overwrite an item of a finished batch.
constexpr std::size_t kItemsPerBatch = 50;

// The integer value of a number key, or 0 when it is not a positive integer.
std::size_t positive_index(const Value& key) {
  if (!key.is_number()) return 0;
  double d = key.as_number();
  if (!(d >= 1 && d <= 1e15) || d != std::floor(d)) return 0;
  return static_cast<std::size_t>(d);
}

class Reader {
 public:
  Reader(std::string_view source, std::string_view chunkname, Table& globals)
      : lex_(source, chunkname), globals_(globals), source_size_(source.size()) {}

  // Reads the whole module; nothing reaches the globals before commit().
  Value run();
  void commit();
  // Tables are shared by reference, so assignments like `t.self = t` can make
  // cycles that would outlive the module. Empties the tables of this module
  // that nothing outside will see (all of them when `kept` is null).
  void release_unreachable(const Value* kept);
  // Once the module is read, where an assignment may have nested tables too
  // deeply: counts how deep the tables it reaches nest, refuses the module
  // past the limit and else keeps the exact counts in the tables.
  void check_depth(const Value& result);

 private:
  // How a value was reached, for "attempt to index a nil value (global 'x')".
  struct Origin {
    const char* kind = "global";
    std::string_view name;  // of a local or global: in the source
    Value key;              // of a field
    std::string describe() const {
      std::string shown = kind[0] != 'f' ? std::string(name) : key.is_string() ? key.as_string() : "?";
      return std::string(kind) + " '" + shown + "'";
    }
  };
  // The target of an assignment or the end of a reference: a name alone, or
  // `holder[key]`.
  struct Place {
    std::string_view name;
    bool is_name = true;
    Value holder;
    Value key;
    Origin holder_origin;
    int line = 0;
  };
  struct Local {
    std::string_view name;
    Value value;
  };
  struct Write {
    Value holder;  // nil: the globals
    Value key;
    Value value;
    std::size_t hash;  // of the key
  };
  class Depth {
   public:
    explicit Depth(Reader& r) : r_(r) {
      if (++r_.depth_ > kMaxDepth)
        r_.fail("too many nested levels in a data module (limit is " + std::to_string(kMaxDepth) + ")");
    }
    ~Depth() { --r_.depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

   private:
    Reader& r_;
  };

  [[noreturn]] void fail(const std::string& message) const { lex_.fail(lex_.current().line, message); }
  [[noreturn]] void fail_at(int line, const std::string& message) const { lex_.fail(line, message); }
  [[noreturn]] void unexpected() const { fail("unexpected symbol near '" + lex_.near() + "'"); }
  [[noreturn]] void expected(const char* what) const {
    fail(std::string("'") + what + "' expected near '" + lex_.near() + "'");
  }
  [[noreturn]] void refuse_statement();

  void local_statement();
  void assignment_statement();
  Value expression();
  // (Out of line: expression() stays small enough to take in its cases.)
  [[gnu::noinline]] Value table_constructor();
  void positional_item();
  Value negate(const Value& operand, int line) const;
  Value reference();
  Place place();  // a name and its suffixes
  Value suffix_key();
  void refuse_call_after_reference() const;

  Value lookup(std::string_view name, Origin& origin) const;
  Value index(const Value& holder, const Value& key, const Origin& origin, int line) const;
  Value read_field(const Table& t, const Value& key) const;
  void assign(Place& p, Value&& value);
  void check_key(const Value& key, int line) const;
  Local* find_local(std::string_view name);
  bool created_here(const Table* t);
  void stage(Value&& holder, Value&& key, Value&& value);
  // Counts what the module builds against kMaxBuiltBytes.
  void charge(std::size_t bytes) {
    built_ += bytes;
    if (built_ > kMaxBuiltBytes) fail_too_large();
  }
  // A string read by reference is copied. (Out of line: it keeps the reading
  // of expressions small enough to inline.)
  [[gnu::noinline]] void charge_copy(const std::string& s) { charge(s.size()); }
  [[noreturn]] void fail_too_large() const;
  [[noreturn]] void fail_too_deep(int line) const;
  // For a table made or deepened at `line` past the limit: refuses the module
  // there while the counts are exact, else leaves it to check_depth() and
  // gives the count to keep.
  int beyond_limit(int line) {
    if (recheck_line_ == 0) fail_too_deep(line);
    if (!past_limit_) recheck_line_ = line;
    past_limit_ = true;
    return kMaxDepth + 1;
  }
  // Marks `v` as put inside another table and gives its levels through it.
  static int hold(const Value& v) {
    if (!v.is_table()) return 0;
    v.as_table().set_held();
    return v.as_table().levels_below() + 1;
  }

  Lexer lex_;
  Table& globals_;
  std::size_t source_size_;
  int depth_ = 0;
  std::size_t built_ = 0;
  // Set once the levels kept in the tables may be more than the nesting (see
  // assign()): then check_depth() counts them exactly. The line of the first
  // table past the limit, or else of the last assignment that deepened a
  // table already held.
  int recheck_line_ = 0;
  bool past_limit_ = false;
  std::vector<Local> locals_;
  // Scratch for constructors being read: positional items, and keyed fields
  // with whether a later positional item may take their key.
  std::vector<Value> items_;
  struct Field {
    Value key;
    Value value;
    std::size_t index;  // the key as a positive integer, or 0
  };
  std::vector<Field> fields_;
  // Writes to the globals and to tables that existed before the module, kept
  // until the module has been read to its end; reads see them.
  std::vector<Write> writes_;
  // The last write of each key to one table: open addressing over writes_
  // (0 is empty, else position + 1), compared by the key stored there, so
  // that staging copies no key.
  struct Overlay {
    const Table* target;
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(16, 0);
    std::size_t count = 0;
  };
  // The slot of `key` in o.slots, or of the empty slot where it would go.
  std::size_t overlay_slot(const Overlay& o, const Value& key, std::size_t hash) const;
  std::vector<Overlay> overlays_;  // few: the globals and the old tables written
  std::vector<const Table*> created_;
  std::unordered_set<const Table*> created_set_;
  std::size_t created_indexed_ = 0;
  const Table* last_created_ = nullptr;  // the last table created_here() found
  std::vector<std::weak_ptr<Table>> linked_;  // tables of this module assigned a table into
  const Table* last_linked_ = nullptr;        // the table of linked_.back()
};

Value Reader::run() {
  lex_.next();
  for (;;) {
    switch (lex_.kind()) {
      case Tok::Eof:
        return {};
      case Tok::Semi:
        lex_.next();
        break;
      case Tok::Local:
        local_statement();
        break;
      case Tok::Name:
        assignment_statement();
        break;
      case Tok::Return: {
        lex_.next();
        Value result;
        if (lex_.kind() != Tok::Eof && lex_.kind() != Tok::Semi) result = expression();
        if (lex_.kind() == Tok::Comma) fail("only one value can be returned from a data module");
        if (lex_.kind() == Tok::Semi) lex_.next();
        if (lex_.kind() != Tok::Eof) expected("<eof>");
        return result;
      }
      default:
        refuse_statement();
    }
  }
}

void Reader::refuse_statement() {
  switch (lex_.kind()) {
    case Tok::Function: fail("functions are not allowed in a data module");
    case Tok::If: case Tok::For: case Tok::While: case Tok::Repeat: case Tok::Do:
      fail(std::string("'") + detail::token_spelling(lex_.kind()) + "' statements are not allowed in a data module");
    case Tok::Goto: fail("'goto' is not allowed in a data module");
    case Tok::Break: fail("'break' is not allowed in a data module");
    case Tok::DColon: fail("labels are not allowed in a data module");
    default: unexpected();
  }
}

void Reader::local_statement() {
  lex_.next();
  if (lex_.kind() == Tok::Function) fail("functions are not allowed in a data module");
  if (lex_.kind() != Tok::Name) expected("<name>");
  std::string_view name = lex_.current().text;
  lex_.next();
  if (lex_.kind() == Tok::Lt) fail("attributes are not allowed in a data module");
  if (lex_.kind() == Tok::Comma) fail("multiple assignment is not allowed in a data module");
  Value value;
  if (lex_.kind() == Tok::Assign) {
    lex_.next();
    value = expression();
    if (lex_.kind() == Tok::Comma) fail("multiple assignment is not allowed in a data module");
  }
  // Visible from the next statement on: `local x = x` reads the outer x.
  charge(sizeof(Local));
  locals_.push_back({name, std::move(value)});
}

void Reader::assignment_statement() {
  Place target = place();
  refuse_call_after_reference();
  if (lex_.kind() == Tok::Comma) fail("multiple assignment is not allowed in a data module");
  if (lex_.kind() != Tok::Assign) {
    if (detail::is_binary_operator(lex_.kind())) fail("operators are not allowed in a data module");
    expected("=");
  }
  lex_.next();
  Value value = expression();
  if (lex_.kind() == Tok::Comma) fail("multiple assignment is not allowed in a data module");
  assign(target, std::move(value));
}

Reader::Place Reader::place() {
  Place p;
  p.name = lex_.current().text;
  p.line = lex_.current().line;
  lex_.next();
  while (lex_.kind() == Tok::Dot || lex_.kind() == Tok::LBracket) {
    int line = lex_.current().line;
    Value key = suffix_key();
    if (p.is_name) {
      p.holder = lookup(p.name, p.holder_origin);
      p.is_name = false;
    } else {
      p.holder = index(p.holder, p.key, p.holder_origin, p.line);
      p.holder_origin.kind = "field";
      p.holder_origin.key = std::move(p.key);
    }
    p.key = std::move(key);
    p.line = line;
  }
  return p;
}

Value Reader::suffix_key() {
  if (lex_.kind() == Tok::Dot) {
    lex_.next();
    if (lex_.kind() != Tok::Name) expected("<name>");
    Value key(lex_.current().text);
    lex_.next();
    return key;
  }
  lex_.next();  // '['
  Value key = expression();
  if (lex_.kind() != Tok::RBracket) expected("]");
  lex_.next();
  return key;
}

void Reader::refuse_call_after_reference() const {
  switch (lex_.kind()) {
    case Tok::LParen: case Tok::String: case Tok::LBrace:
      fail("calls are not allowed in a data module");
    case Tok::Colon:
      fail("method calls are not allowed in a data module");
    default:
      return;
  }
}

Value Reader::reference() {
  Place p = place();
  refuse_call_after_reference();
  Origin ignored;
  Value v = p.is_name ? lookup(p.name, ignored) : index(p.holder, p.key, p.holder_origin, p.line);
  if (v.is_string()) charge_copy(v.as_string());
  return v;
}

Value Reader::expression() {
  Depth depth(*this);
  const auto& t = lex_.current();
  if (t.kind == Tok::Minus) {
    int line = t.line;
    lex_.next();
    return negate(expression(), line);  // the operand already checked what follows
  }
  // Built in place (each branch returns a new value), moved nowhere.
  Value v = [&]() -> Value {
    switch (t.kind) {
      case Tok::Nil: lex_.next(); return Value();
      case Tok::True: lex_.next(); return Value(true);
      case Tok::False: lex_.next(); return Value(false);
      case Tok::Number: {
        Number n = t.number;
        lex_.next();
        return Value(n);
      }
      case Tok::String: {
        Value text(t.str);  // (the text may not outlive the next token)
        lex_.next();
        return text;
      }
      case Tok::LBrace: return table_constructor();
      case Tok::Name: return reference();
      case Tok::Function: fail("functions are not allowed in a data module");
      case Tok::Dots: fail("'...' is not allowed in a data module");
      case Tok::Not: case Tok::Hash: case Tok::Tilde:
        fail("operators are not allowed in a data module");
      case Tok::LParen: fail("parenthesized expressions are not allowed in a data module");
      default: unexpected();
    }
  }();
  if (detail::is_binary_operator(lex_.kind())) fail("operators are not allowed in a data module");
  return v;
}

Value Reader::negate(const Value& operand, int line) const {
  if (!operand.is_number()) fail_at(line, "unary minus applies to numbers only in a data module");
  Number n = operand.as_number_value();
  // (0 - x for an integer, so that -0 stays the integer 0.)
  n.value = n.integral ? 0.0 - n.value : -n.value;
  return Value(n);
}

void Reader::positional_item() {
  // Literals straight into place: most items of big tables are numbers.
  switch (lex_.kind()) {
    case Tok::Number:
      items_.emplace_back(lex_.current().number);
      lex_.next();
      break;
    case Tok::String:
      items_.emplace_back(std::string(lex_.current().str));
      lex_.next();
      break;
    case Tok::Minus: {
      int line = lex_.current().line;
      lex_.next();
      if (lex_.kind() != Tok::Number) {
        items_.push_back(negate(expression(), line));
        return;
      }
      items_.push_back(negate(Value(lex_.current().number), line));
      lex_.next();
      break;
    }
    default:
      items_.push_back(expression());
      return;
  }
  if (detail::is_binary_operator(lex_.kind())) fail("operators are not allowed in a data module");
}

Value Reader::table_constructor() {
  int open_line = lex_.current().line;
  lex_.next();  // '{'
  const std::size_t item_base = items_.size();
  const std::size_t field_base = fields_.size();
  std::size_t stored = 0;   // positional items of finished batches
  std::size_t pending = 0;  // positional items of the batch being read
  int levels = 0;           // of tables below the one being made
  while (lex_.kind() != Tok::RBrace) {
    if (pending == kItemsPerBatch) {
      stored += pending;
      pending = 0;
    }
    Value key;
    bool keyed = false;
    if (lex_.kind() == Tok::Name && lex_.next_is_assign()) {
      key = Value(lex_.current().text);
      lex_.next();
      lex_.next();
      keyed = true;
    } else if (lex_.kind() == Tok::LBracket) {
      lex_.next();
      key = expression();
      if (lex_.kind() != Tok::RBracket) expected("]");
      lex_.next();
      if (lex_.kind() != Tok::Assign) expected("=");
      lex_.next();
      keyed = true;
    }
    if (keyed) {
      int line = lex_.current().line;
      Value value = expression();
      check_key(key, line);
      levels = std::max({levels, hold(key), hold(value)});
      std::size_t index = positive_index(key);
      if (index != 0 && index <= stored) {
        items_[item_base + index - 1] = std::move(value);  // overwrites a stored item
      } else if (index == 0 || index > stored + pending) {
        fields_.push_back(Field{std::move(key), std::move(value), index});
      }
      // else: a pending item will be stored over it
    } else {
      positional_item();
      levels = std::max(levels, hold(items_.back()));
      ++pending;
    }
    if (lex_.kind() == Tok::Comma || lex_.kind() == Tok::Semi) {
      lex_.next();
    } else if (lex_.kind() != Tok::RBrace) {
      if (lex_.current().line == open_line) expected("}");
      fail("'}' expected (to close '{' at line " + std::to_string(open_line) + ") near '" + lex_.near() + "'");
    }
  }
  lex_.next();  // '}'

  const std::size_t count = items_.size() - item_base;
  if (levels > kMaxDepth) levels = beyond_limit(open_line);
  charge(sizeof(Table) + sizeof(Value) * (count + 2 * (fields_.size() - field_base)));
  auto table = std::make_shared<Table>();
  table->set_levels_below(static_cast<std::uint16_t>(levels));
  table->reserve(count, fields_.size() - field_base);
  table->set_sequence(1, std::span<Value>(items_.data() + item_base, count));
  for (std::size_t i = field_base; i < fields_.size(); ++i) {
    Field& f = fields_[i];
    if (f.index != 0 && f.index <= count) continue;  // a later positional item took the key
    table->set(std::move(f.key), std::move(f.value));
  }
  items_.resize(item_base);
  fields_.resize(field_base);
  created_.push_back(table.get());
  return Value(std::move(table));
}

Value Reader::lookup(std::string_view name, Origin& origin) const {
  for (auto it = locals_.rbegin(); it != locals_.rend(); ++it) {
    if (it->name == name) {
      origin.kind = "local";
      origin.name = name;
      return it->value;
    }
  }
  origin.kind = "global";
  origin.name = name;
  return read_field(globals_, Value(name));
}

Value Reader::index(const Value& holder, const Value& key, const Origin& origin, int line) const {
  if (holder.is_table()) return read_field(holder.as_table(), key);
  if (holder.is_object()) return holder.get(key);
  fail_at(line, std::string("attempt to index a ") + holder.type_name() + " value (" + origin.describe() + ")");
}

std::size_t Reader::overlay_slot(const Overlay& o, const Value& key, std::size_t hash) const {
  std::size_t mask = o.slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint32_t s = o.slots[i];
    if (s == 0 || (writes_[s - 1].hash == hash && writes_[s - 1].key == key)) return i;
  }
}

Value Reader::read_field(const Table& t, const Value& key) const {
  for (const auto& o : overlays_) {
    if (o.target != &t) continue;
    std::uint32_t s = o.slots[overlay_slot(o, key, key.hash())];
    if (s != 0) return writes_[s - 1].value;
    break;
  }
  return t.get(key);
}

void Reader::check_key(const Value& key, int line) const {
  if (key.is_nil()) fail_at(line, "table index is nil");
  if (key.is_number() && std::isnan(key.as_number())) fail_at(line, "table index is NaN");
}

Reader::Local* Reader::find_local(std::string_view name) {
  for (auto it = locals_.rbegin(); it != locals_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

bool Reader::created_here(const Table* t) {
  // Statements in a row mostly fill the same table.
  if (t != nullptr && t == last_created_) return true;
  if (created_indexed_ < created_.size()) created_set_.reserve(created_.size());
  for (; created_indexed_ < created_.size(); ++created_indexed_) created_set_.insert(created_[created_indexed_]);
  if (created_set_.count(t) == 0) return false;
  last_created_ = t;
  return true;
}

void Reader::assign(Place& p, Value&& value) {
  if (p.is_name) {
    if (Local* local = find_local(p.name)) {
      local->value = std::move(value);
      return;
    }
    stage(Value(), Value(p.name), std::move(value));
    return;
  }
  if (!p.holder.is_table()) {
    fail_at(p.line,
            std::string("attempt to index a ") + p.holder.type_name() + " value (" + p.holder_origin.describe() + ")");
  }
  check_key(p.key, p.line);
  Table* target = &p.holder.as_table();
  if (created_here(target)) {
    int levels = std::max(hold(p.key), hold(value));
    if (levels > target->levels_below()) {
      // Deeper below a table already held: the tables that hold it are
      // counted at the end of the module. (A cycle adds to these counts at
      // each pass, not to the nesting.)
      if (levels > kMaxDepth) {
        levels = beyond_limit(p.line);
      } else if (target->held() && !past_limit_) {
        recheck_line_ = p.line;
      }
      target->set_levels_below(static_cast<std::uint16_t>(levels));
    }
    charge(2 * sizeof(Value));
    // (Not twice in a row: the last entry is this table while it lives.)
    if ((value.is_table() || p.key.is_table()) && (linked_.empty() || last_linked_ != target || linked_.back().expired())) {
      linked_.push_back(p.holder.table_ptr());
      last_linked_ = target;
    }
    target->set(std::move(p.key), std::move(value));
    return;
  }
  stage(std::move(p.holder), std::move(p.key), std::move(value));
}

void Reader::stage(Value&& holder, Value&& key, Value&& value) {
  const Table* target = holder.is_nil() ? &globals_ : &holder.as_table();
  Overlay* overlay = nullptr;
  for (auto& o : overlays_)
    if (o.target == target) overlay = &o;
  if (!overlay) overlay = &overlays_.emplace_back(Overlay{target});
  charge(sizeof(Write));
  // A module that writes globals usually writes many: one statement takes
  // some tens of bytes.
  if (writes_.empty()) {
    writes_.reserve(16 + source_size_ / 48);
    // Room for all those keys in the first table written (mostly the globals).
    std::size_t slots = overlay->slots.size();
    while (slots < 2 * writes_.capacity()) slots *= 2;
    overlay->slots.assign(slots, 0);
  }
  std::size_t hash = key.hash();
  std::size_t at = overlay_slot(*overlay, key, hash);
  bool added = overlay->slots[at] == 0;
  overlay->slots[at] = static_cast<std::uint32_t>(writes_.size() + 1);
  writes_.push_back(Write{std::move(holder), std::move(key), std::move(value), hash});
  if (added && 2 * ++overlay->count > overlay->slots.size()) {
    std::vector<std::uint32_t> old(overlay->slots.size() * 2, 0);
    old.swap(overlay->slots);
    for (std::uint32_t s : old)
      if (s != 0) overlay->slots[overlay_slot(*overlay, writes_[s - 1].key, writes_[s - 1].hash)] = s;
  }
}

void Reader::fail_too_large() const {
  fail("a data module may build at most " + std::to_string(kMaxBuiltBytes >> 20) + " MB of values");
}

void Reader::fail_too_deep(int line) const {
  fail_at(line, "too many nested levels in a data module (limit is " + std::to_string(kMaxDepth) + ")");
}

void Reader::check_depth(const Value& result) {
  if (recheck_line_ == 0) return;
  // The longest chain of tables below each table, found without recursion;
  // a table met again on its own chain (a cycle) adds nothing.
  std::vector<Value> roots{result};
  for (const auto& local : locals_) roots.push_back(local.value);
  for (const auto& w : writes_) {
    roots.push_back(w.key);
    roots.push_back(w.value);
  }
  struct Frame {
    Table* table;
    std::vector<Table*> below;
    std::size_t next = 0;
    int levels = 0;
  };
  std::unordered_map<Table*, int> levels_of;
  std::unordered_set<const Table*> on_chain;
  std::vector<Frame> chain;
  auto enter = [&](Table* t) {
    Frame f{t, {}};
    t->for_each([&](const Value& k, const Value& v) {
      if (k.is_table()) f.below.push_back(k.table_ptr().get());
      if (v.is_table()) f.below.push_back(v.table_ptr().get());
    });
    on_chain.insert(t);
    chain.push_back(std::move(f));
  };
  for (const Value& root : roots) {
    if (!root.is_table() || levels_of.count(root.table_ptr().get())) continue;
    enter(root.table_ptr().get());
    while (!chain.empty()) {
      Frame& f = chain.back();
      if (f.next < f.below.size()) {
        Table* t = f.below[f.next++];
        if (auto it = levels_of.find(t); it != levels_of.end()) {
          f.levels = std::max(f.levels, it->second + 1);
        } else if (!on_chain.count(t)) {
          enter(t);
        }
        continue;
      }
      int levels = f.levels;
      if (levels > kMaxDepth) fail_too_deep(recheck_line_);
      levels_of.emplace(f.table, levels);
      on_chain.erase(f.table);
      chain.pop_back();
      if (!chain.empty()) chain.back().levels = std::max(chain.back().levels, levels + 1);
    }
  }
  for (auto [t, levels] : levels_of) t->set_levels_below(static_cast<std::uint16_t>(levels));
}

void Reader::commit() {
  overlays_.clear();
  if (!writes_.empty()) globals_.reserve(0, globals_.size() + writes_.size());
  for (auto& w : writes_) {
    Table& target = w.holder.is_nil() ? globals_ : w.holder.as_table();
    target.set(std::move(w.key), std::move(w.value));
  }
  writes_.clear();
}

void Reader::release_unreachable(const Value* kept) {
  // Every cycle among this module's tables passes through a table that was
  // assigned into (constructors only refer to tables made before them).
  std::vector<TablePtr> linked;
  std::unordered_set<const Table*> pending;
  for (const auto& w : linked_) {
    if (TablePtr t = w.lock(); t && pending.insert(t.get()).second) linked.push_back(std::move(t));
  }
  if (linked.empty()) return;
  if (kept) {
    // What the module returns or writes stays whole; look for the linked
    // tables there, stopping once all are found.
    created_here(nullptr);  // indexes every table made
    std::vector<Value> todo{*kept};
    // The last write of each key only: what an earlier one wrote is dropped.
    for (const auto& o : overlays_) {
      for (std::uint32_t s : o.slots) {
        if (s == 0) continue;
        const Write& w = writes_[s - 1];
        if (w.key.is_table()) todo.push_back(w.key);
        if (w.value.is_table()) todo.push_back(w.value);
      }
    }
    std::unordered_set<const Table*> seen;
    while (!todo.empty() && !pending.empty()) {
      Value v = std::move(todo.back());
      todo.pop_back();
      if (!v.is_table() || !created_set_.count(v.table_ptr().get())) continue;
      if (!seen.insert(v.table_ptr().get()).second) continue;
      pending.erase(v.table_ptr().get());
      if (pending.empty()) break;
      v.as_table().for_each([&](const Value& k, const Value& x) {
        if (k.is_table()) todo.push_back(k);
        if (x.is_table()) todo.push_back(x);
      });
    }
  }
  for (auto& t : linked)
    if (pending.count(t.get())) *t = Table();
}

}  // namespace

void check_data_module_size(std::uintmax_t size, std::string_view chunkname) {
  if (size <= kMaxDataModuleBytes) return;
  throw ScriptError(Value(std::string(chunkname) + ":1: a data module may have at most " +
                          std::to_string(kMaxDataModuleBytes >> 20) + " MB (this one has " + std::to_string(size) +
                          " bytes)"));
}

Value read_data_module(std::string_view source, std::string_view chunkname, Table& globals) {
  check_data_module_size(source.size(), chunkname);
  Reader reader(source, chunkname, globals);
  Value result;
  try {
    result = reader.run();
    reader.check_depth(result);
  } catch (...) {
    reader.release_unreachable(nullptr);
    throw;
  }
  reader.release_unreachable(&result);
  reader.commit();
  return result;
}

}  // namespace startline::script
