// The reference interpreter, for tests that compare our reader and formatting
// with it: a fresh state without libraries (so its globals start empty),
// conversion of its values into ours, and a deep comparison of values that
// also checks that shared tables are shared alike.
#pragma once

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script/value.h"

namespace startline::script::testing {

class LuaState {
 public:
  explicit LuaState(bool with_libraries = false) : L_(luaL_newstate()) {
    if (with_libraries) luaL_openlibs(L_);
  }
  ~LuaState() { lua_close(L_); }
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;
  lua_State* get() const { return L_; }

  // Compiles the chunk only: its syntax error, or nothing.
  std::optional<std::string> compile_error(std::string_view source, const char* chunk = "=module") {
    int rc = luaL_loadbuffer(L_, source.data(), source.size(), chunk);
    std::optional<std::string> err;
    if (rc != LUA_OK) err = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    return err;
  }

  // Runs the chunk; on success its first result is on the stack top.
  std::optional<std::string> run(std::string_view source, const char* chunk = "=module") {
    int rc = luaL_loadbuffer(L_, source.data(), source.size(), chunk);
    if (rc == LUA_OK) rc = lua_pcall(L_, 0, 1, 0);
    if (rc != LUA_OK) {
      std::string err = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error object)";
      lua_pop(L_, 1);
      return err;
    }
    return std::nullopt;
  }

 private:
  lua_State* L_;
};

// The value at `idx` as one of ours; a table met twice becomes one table.
class LuaConverter {
 public:
  explicit LuaConverter(lua_State* L) : L_(L) {}

  Value convert(int idx) {
    idx = lua_absindex(L_, idx);
    switch (lua_type(L_, idx)) {
      case LUA_TNIL: return {};
      case LUA_TBOOLEAN: return Value(lua_toboolean(L_, idx) != 0);
      case LUA_TNUMBER:
        if (lua_isinteger(L_, idx)) return Value::integer(static_cast<double>(lua_tointeger(L_, idx)));
        return Value(static_cast<double>(lua_tonumber(L_, idx)));
      case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L_, idx, &len);
        return Value(std::string(s, len));
      }
      case LUA_TTABLE: {
        const void* id = lua_topointer(L_, idx);
        if (auto it = seen_.find(id); it != seen_.end()) return Value(it->second);
        auto t = Table::make();
        seen_[id] = t;
        lua_pushnil(L_);
        while (lua_next(L_, idx) != 0) {
          Value v = convert(-1);
          Value k = convert(-2);
          t->set(k, std::move(v));
          lua_pop(L_, 1);
        }
        return Value(t);
      }
      default:
        return Value(std::string("<") + lua_typename(L_, lua_type(L_, idx)) + ">");
    }
  }

  Value globals() {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    Value g = convert(-1);
    lua_pop(L_, 1);
    return g;
  }

 private:
  lua_State* L_;
  std::unordered_map<const void*, TablePtr> seen_;
};

// Tables are shared by reference, so a module like `t.self = t` makes a
// cycle that outlives its last outside reference; emptying every table
// reachable from `v` breaks such cycles at the end of a test.
inline std::vector<Value> reachable_tables(const Value& v) {
  std::vector<Value> all;
  std::unordered_map<const Table*, bool> seen;
  std::vector<Value> todo{v};
  while (!todo.empty()) {
    Value x = std::move(todo.back());
    todo.pop_back();
    if (!x.is_table() || seen[x.table_ptr().get()]) continue;
    seen[x.table_ptr().get()] = true;
    all.push_back(x);
    x.as_table().for_each([&](const Value& k, const Value& item) {
      todo.push_back(k);
      todo.push_back(item);
    });
  }
  return all;
}

inline void release_tables(const Value& v) {
  for (const Value& t : reachable_tables(v)) *t.table_ptr() = Table();
}

// Deep comparison: types (integer and float apart), numbers by value (NaN
// equal to NaN), strings byte for byte, tables by contents; a table paired
// once must stay paired with the same table. `why` says where they differ.
class DeepCompare {
 public:
  bool equal(const Value& a, const Value& b, const std::string& path = "value") {
    if (a.type() != b.type()) return differ(path, "type " + std::string(a.type_name()) + " vs " + b.type_name());
    switch (a.type()) {
      case Type::Number: {
        if (a.is_integer() != b.is_integer()) return differ(path, "integer vs float: " + a.to_text() + " / " + b.to_text());
        double x = a.as_number(), y = b.as_number();
        if (x != y && !(x != x && y != y)) return differ(path, a.to_text() + " vs " + b.to_text());
        if (x == 0 && y == 0 && std::signbit(x) != std::signbit(y)) return differ(path, "signed zero");
        return true;
      }
      case Type::Table: return equal_tables(a.table_ptr(), b.table_ptr(), path);
      default:
        if (!(a == b)) return differ(path, "'" + a.to_text() + "' vs '" + b.to_text() + "'");
        return true;
    }
  }
  const std::string& why() const { return why_; }

 private:
  bool differ(const std::string& path, const std::string& what) {
    why_ = path + ": " + what;
    return false;
  }
  bool equal_tables(const TablePtr& a, const TablePtr& b, const std::string& path) {
    auto ia = forward_.find(a.get());
    auto ib = backward_.find(b.get());
    if (ia != forward_.end() || ib != backward_.end()) {
      if (ia == forward_.end() || ia->second != b.get()) return differ(path, "tables shared differently");
      return true;
    }
    forward_[a.get()] = b.get();
    backward_[b.get()] = a.get();
    if (a->size() != b->size())
      return differ(path, "size " + std::to_string(a->size()) + " vs " + std::to_string(b->size()));
    bool ok = true;
    a->for_each([&](const Value& k, const Value& v) {
      if (!ok) return;
      std::string sub = path + "[" + k.to_text() + "]";
      if (k.is_table()) return;  // keys by identity: not compared
      Value other = b->get(k);
      if (other.is_nil()) {
        ok = differ(sub, "missing");
        return;
      }
      ok = equal(v, other, sub);
    });
    if (ok) {
      // Keys of the same number type on both sides.
      b->for_each([&](const Value& k, const Value&) {
        if (!ok || !k.is_number()) return;
        a->for_each([&](const Value& ka, const Value&) {
          if (ka.is_number() && ka == k && ka.is_integer() != k.is_integer())
            ok = differ(path + "[" + k.to_text() + "]", "key integer vs float");
        });
      });
    }
    return ok;
  }

  std::unordered_map<const Table*, const Table*> forward_, backward_;
  std::string why_;
};

}  // namespace startline::script::testing
