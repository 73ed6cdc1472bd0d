// Formatting against the reference interpreter's string.format: the same
// text, or the same error message.
#include "platform/script/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/script/error.h"
#include "platform/script/reader.h"
#include "script/lua_reference.h"

namespace startline::script {
namespace {

using testing::LuaState;

// Success and failure share one shape, so comparing both fields covers the output as well as the
// error message.
struct Result {
  bool ok;
  std::string text;  // the output, or the error message without its position
};

// The chunk built by reference_format is a single line, so its position always ends in ":1: ". In
// "module:1: bad argument" the match is at 6 and the text is kept from 10. A message without a
// position comes back unchanged.
std::string strip_position(std::string message) {
  // "module:1: bad argument ..." -> "bad argument ..."
  auto at = message.find(":1: ");
  return at == std::string::npos ? message : message.substr(at + 4);
}

Result reference_format(LuaState& lua, const std::string& fmt, const std::string& args) {
  // The long bracket keeps quotes and backslashes in `fmt` as they are, so `fmt` must not contain
  // "]==]". `args` is pasted as Lua source, so its escapes are evaluated by the interpreter.
  std::string chunk = "return string.format([==[" + fmt + "]==]" + (args.empty() ? "" : ", " + args) + ")";
  if (auto err = lua.run(chunk)) return {false, strip_position(*err)};
  std::size_t len = 0;
  const char* s = lua_tolstring(lua.get(), -1, &len);
  // Built with the explicit length, because a result such as 'a\0b' holds a zero byte. The copy is
  // made before the pop, after which the interpreter may free the string.
  Result r{true, std::string(s, len)};
  lua_pop(lua.get(), 1);
  return r;
}

Result our_format(LuaState& lua, const std::string& fmt, const std::string& args) {
  // The arguments, read by our reader; their count from the reference.
  Table globals;
  Value list = read_data_module("return {" + args + "}", "args", globals);
  int count = 0;
  if (!args.empty()) {
    // A table can't tell a trailing nil from no element, so its length would lose arguments. For
    // "'str', 12, 1.5, true, nil" select returns 5, and list.get(5) then supplies the nil. This
    // needs a state opened with libraries.
    EXPECT_FALSE(lua.run("return select('#', " + args + ")"));
    count = static_cast<int>(lua_tointeger(lua.get(), -1));
    lua_pop(lua.get(), 1);
  }
  std::vector<Value> values;
  for (int i = 1; i <= count; ++i) values.push_back(list.get(i));
  try {
    return {true, format(fmt, values)};
  } catch (const ScriptError& e) {
    // Only script errors become a result to compare; another exception escapes and fails the test.
    // The message is taken whole, without stripping a position.
    return {false, e.value().to_text()};
  }
}

void expect_same(LuaState& lua, const std::string& fmt, const std::string& args) {
  Result theirs = reference_format(lua, fmt, args);
  Result ours = our_format(lua, fmt, args);
  EXPECT_EQ(ours.ok, theirs.ok) << fmt << " with " << args << ": " << ours.text << " / " << theirs.text;
  EXPECT_EQ(ours.text, theirs.text) << fmt << " with " << args;
}

TEST(Format, AgreesWithReferenceOnCases) {
  LuaState lua(true);
  // `args` is Lua source for the argument list. Empty means no argument at all, which the
  // reference reports differently from an explicit nil, so "%d" appears with both.
  struct Case {
    const char* fmt;
    const char* args;
  } cases[] = {
      {"plain text", ""},
      {"100%% sure", ""},
      {"%d|%5d|%-5d|%05d|%+d|% d|%.3d", "42, 42, 42, 42, 42, 42, 42"},
      {"%i %d %d", "-7, 3.0, '12'"},
      {"%d", "1.5"},
      {"%d", "'1.5'"},
      {"%d", "'0x10'"},
      {"%d", "' 12 '"},
      {"%d", "'abc'"},
      {"%d", "true"},
      {"%d", "nil"},
      {"%d", "{}"},
      {"%d", "1e100"},
      {"%d %d", "1"},
      {"%d", ""},
      {"%u %u", "42, -1"},
      {"%c%c%c", "72, 105, 0"},
      {"%-3c|", "65"},
      {"%x %X %#x %o %#o %08x", "255, 255, 255, 8, 8, 255"},
      {"%x", "-1"},
      {"%e %E %.2e %12.4E", "12345.678, 0.000123, 1, -1"},
      {"%f %.0f %10.3f %-10.1f| %+f %#.0f", "3.14159, 2.5, -1.0005, 7, 1, 3"},
      {"%g %G %.3g %#g %g %g", "100000, 1e-10, 3.14159, 1, 1e20, 0.0001"},
      {"%a %A %.2a", "1.0, 0.5, 3"},
      {"%.99f", "1e308"},
      {"%5.1f", "'2.25'"},
      {"%f", "'x'"},
      {"%s %s %s %s %s", "'str', 12, 1.5, true, nil"},
      {"%s", "1334.0"},
      {"%s %s", "1e100, -0.0"},
      {"%10s|%-10s|%.2s|%5.1s|", "'abc', 'abc', 'abc', 'abc'"},
      {"%5s", "'\\0'"},
      {"%s", "'a\\0b'"},
      {"%.3s", "12345"},
      {"%99s|", "'x'"},
      {"%q", "'he said \"hi\"\\n\\\\ \\r \\0 \\0001 \\1a \\127'"},
      {"%q %q %q %q %q", "1, -5, 1.5, 0.1, 1e100"},
      {"%q %q", "nil, false"},
      {"%q", "1e400"},
      {"%q", "-1e400"},
      {"%q", "{}"},
      {"%5q", "'x'"},
      {"%y", "1"},
      {"%", "1"},
      {"%-10", "1"},
      {"%100d", "1"},
      {"%.100f", "1"},
      {"%5.3c", "65"},
      {"%+x", "1"},
      {"%#d", "1"},
      {"% u", "1"},
      {"%05s", "'x'"},
      {"%#c", "65"},
      {"%--------------------d", "1"},
      {"%ld", "1"},
      {"%.3q", "1"},
      {"%s and %s", "'a'"},
  };
  for (const auto& c : cases) expect_same(lua, c.fmt, c.args);
}

TEST(Format, AgreesWithReferenceOnGeneratedSpecifications) {
  LuaState lua(true);
  // The seed is fixed and the engine's sequence is set by the C++ standard. Taking a remainder
  // instead of using a library distribution, whose results may vary, gives the same specifications
  // on every platform.
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char conversions[] = "diucxXoeEfgGaAqs";
  static const char* const flags[] = {"", "-", "+", " ", "#", "0", "-0", "+ ", "#0", "-+ #0"};
  static const char* const args[] = {"0", "1", "-1", "42", "3.0", "2.5", "-0.0", "1e15", "123456789", "0.1",
                                     "'17'", "' 0x1F '", "'2.5'", "'abc'", "''", "true", "nil",
                                     "9007199254740992", "1e300", "-123.456", "'a\\nb'"};
  for (int n = 0; n < 4000; ++n) {
    std::string spec = "%";
    // The 10 is the number of entries in `flags` and has to change with it.
    spec += flags[pick(10)];
    // Width and precision are each present about half the time, from 0 to 24. Flags "-+ #0", width
    // 5, precision 3 and 'd' give "%-+ #05.3d".
    if (pick(2)) spec += std::to_string(pick(25));
    if (pick(2)) spec += "." + std::to_string(pick(25));
    // One is taken off for the terminating zero, which sizeof counts.
    spec += conversions[pick(static_cast<int>(sizeof conversions - 1))];
    // The angle brackets make leading and trailing padding visible in a failure message.
    expect_same(lua, "<" + spec + ">", args[pick(static_cast<int>(std::size(args)))]);
    // Stops at the first disagreement, so the log shows one specification rather than thousands.
    if (::testing::Test::HasFailure()) return;
  }
}

// The reference has no %F; we take it as C does (%f with capitals for inf).
TEST(Format, UpperCaseFixedPoint) {
  // 1e20 is exactly representable as a double, so all its printed digits are certain. The string
  // "2.5" checks that numeric text is converted here too.
  std::vector<Value> args{Value(1e20), Value(HUGE_VAL), Value("2.5")};
  EXPECT_EQ(format("%F %F %.1F", args), "100000000000000000000.000000 INF 2.5");
}

}  // namespace
}  // namespace startline::script
