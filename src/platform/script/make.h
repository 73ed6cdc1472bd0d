// Small builders for values made in C++.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/script/value.h"

namespace startline::script {

// A table with these fields, in this order.
inline Value record(std::initializer_list<std::pair<std::string_view, Value>> fields) {
  auto t = Table::make();
  for (const auto& [k, v] : fields) t->set(k, v);
  return Value(t);
}

// A table holding these values at 1..n.
inline Value array(std::initializer_list<Value> items) {
  auto t = Table::make();
  for (const auto& v : items) t->push(v);
  return Value(t);
}

// A native function value.
inline Value function(std::string name, Function::Body body) { return Value(make_function(std::move(name), std::move(body))); }

}  // namespace startline::script
