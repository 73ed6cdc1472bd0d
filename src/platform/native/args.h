// Argument checks for the native functions, with the messages the module
// language gives ("bad argument #2 to 'UnzipFile' (string expected, got nil)").
// Arguments are numbered as the script writes them: for a method call the
// object is not counted.
#pragma once

#include <span>
#include <string>

#include "platform/script/host.h"

namespace startline::native {

struct Args {
  script::Host& host;
  std::span<const script::Value> values;
  const char* function;
  // 1 for a method call (values[0] is the object), 0 for a plain function.
  std::size_t first = 0;

  const script::Value& at(std::size_t n) const;  // n counts from 1; nil when absent
  std::string string(std::size_t n) const;       // a string (a number as its text)
  double number(std::size_t n) const;
  [[noreturn]] void bad(std::size_t n, const char* expected) const;
};

}  // namespace startline::native
