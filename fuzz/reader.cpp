// Any input to the data-module reader: a value or a clear error, never a
// crash, an overflow of the stack or a change to the globals by a module that
// failed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/script/error.h"
#include "platform/script/reader.h"

namespace {

using startline::script::Table;
using startline::script::TablePtr;
using startline::script::Value;

// Tables are shared by reference, so `t.self = t` makes a cycle; empty every
// table reachable from the roots so that nothing leaks between inputs.
void release(const std::vector<Value>& roots) {
  std::vector<TablePtr> all;
  std::unordered_set<const Table*> seen;
  std::vector<Value> todo(roots);
  while (!todo.empty()) {
    Value v = std::move(todo.back());
    todo.pop_back();
    if (!v.is_table() || !seen.insert(v.table_ptr().get()).second) continue;
    all.push_back(v.table_ptr());
    v.as_table().for_each([&](const Value& k, const Value& x) {
      todo.push_back(k);
      todo.push_back(x);
    });
  }
  for (auto& t : all) *t = Table();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  auto globals = Table::make();
  auto kept = Table::make();
  kept->set("x", Value(1));
  globals->set("Kept", Value(kept));
  Value result;
  try {
    result = startline::script::read_data_module(source, "fuzz.lua", *globals);
  } catch (const startline::script::ScriptError& e) {
    if (!e.value().is_string()) __builtin_trap();
    // A failed module changes nothing.
    if (globals->size() != 1 || !(globals->get("Kept") == Value(kept)) || kept->size() != 1 ||
        !(kept->get("x") == Value(1)))
      __builtin_trap();
  }
  release({Value(globals), result, Value(kept)});  // the module may have dropped Kept from a cycle
  return 0;
}
