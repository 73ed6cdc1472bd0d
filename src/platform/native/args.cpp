/*
 * Reads script arguments by their script-side number and turns a mismatch into a script error
 * through bad, which does not return.
 */
#include "platform/native/args.h"

namespace startline::native {

using script::Value;

const Value& Args::at(std::size_t n) const {
  // Static, so the reference returned for an absent argument stays valid after the call.
  static const Value nil;
  // For a method call first is 1, so argument 2 is values[2]; for a plain function it is
  // values[1].
  std::size_t i = first + n - 1;
  return i < values.size() ? values[i] : nil;
}

std::string Args::string(std::size_t n) const {
  const Value& v = at(n);
  if (v.is_string()) return v.as_string();
  if (v.is_number()) return v.to_text();
  bad(n, "string");
}

double Args::number(std::size_t n) const {
  const Value& v = at(n);
  if (!v.is_number()) bad(n, "number");
  return v.as_number();
}

void Args::bad(std::size_t n, const char* expected) const {
  std::size_t i = first + n - 1;
  const char* got = i < values.size() ? values[i].type_name() : "no value";
  host.raise_text("bad argument #" + std::to_string(n) + " to '" + function + "' (" + expected + " expected, got " +
                  got + ")");
}

}  // namespace startline::native
