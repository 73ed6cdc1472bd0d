/*
 * Runs the data module reader on fixed sources and checks the returned value, the globals left
 * behind and the error texts. The read helpers hand back the value, while the error_of helpers
 * turn a thrown ScriptError into text and name the source config.lua, which is why expected
 * messages begin with that name and a line. The overloads without a globals table start from an
 * empty one; tests that look at side effects pass their own. Tables are shared by reference, so a
 * test that keeps a cycle alive must break it with release_tables.
 */
#include "platform/script/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/script/error.h"
#include "script/lua_reference.h"

namespace startline::script {
namespace {

Value read(std::string_view source, Table& globals) { return read_data_module(source, "m.lua", globals); }

// The local globals table goes away on return, so this overload suits sources judged by their
// returned value; that value keeps the tables it refers to alive.
Value read(std::string_view source) {
  Table globals;
  return read(source, globals);
}

// The error text of reading `source`, or "" when it reads.
std::string error_of(std::string_view source, Table& globals) {
  // Only ScriptError is caught: another kind of exception leaves the helper and fails the calling
  // test instead of passing for an error of the module.
  try {
    read_data_module(source, "config.lua", globals);
  } catch (const ScriptError& e) {
    EXPECT_TRUE(e.value().is_string());
    return e.value().to_text();
  }
  return "";
}

std::string error_of(std::string_view source) {
  Table globals;
  return error_of(source, globals);
}

// The returned t has a list b that holds rows itself at 1 and, through rows[3], the number 30 at
// 2. That 30 then serves as a computed key in Names.
TEST(Reader, StatementsAndReferences) {
  Table g;
  Value r = read(R"(
    -- settings
    Config = {}
    Config.Cdn = "http://x/";
    Config["Port"] = 9000
    local rows = { 1, 2, 30, 40, 2.0, -16.5, 0, 1 }
    local t = { a = { b = { rows } } }
    t.a.b[2] = rows[3]
    Names = { first = Config.Cdn, [t.a.b[2]] = "thirty" }
    return t
  )", g);
  ASSERT_TRUE(g.get("Config").is_table());
  EXPECT_EQ(g.get("Config").get("Cdn").as_string(), "http://x/");
  EXPECT_TRUE(g.get("Config").get("Port").is_integer());
  EXPECT_EQ(g.get("Names").get("first").as_string(), "http://x/");
  EXPECT_EQ(g.get("Names").get(Value(30)).as_string(), "thirty");
  EXPECT_FALSE(g.has(Value("rows"))) << "locals do not become globals";
  Value rows = r.get("a").get("b").get(1);
  EXPECT_EQ(rows.as_table().length(), 8u);
  EXPECT_TRUE(rows.get(5).is_number() && !rows.get(5).is_integer());
  EXPECT_EQ(rows.get(6).as_number(), -16.5);
  EXPECT_EQ(r.get("a").get("b").get(2).as_number(), 30);
}

// as_number() yields a double for both kinds, so the expected kind is stated separately: 1334 and
// 1334.0 differ only in is_integer(). Hexadecimal integers wrap at 64 bits, hence -1 for sixteen f
// digits, whereas a decimal numeral that is too large becomes a float.
TEST(Reader, NumbersKeepIntegerOrFloat) {
  struct Case {
    const char* text;
    double value;
    bool integral;
  } cases[] = {
      {"1334", 1334, true},        {"1334.0", 1334, false},   {"0x10", 16, true},
      {"0XfF", 255, true},         {"1e3", 1000, false},      {"2.5E-1", 0.25, false},
      {".5", 0.5, false},          {"3.", 3, false},          {"0x1p4", 16, false},
      {"0x.8", 0.5, false},        {"-7", -7, true},          {"- -7", 7, true},
      {"-0x10", -16, true},        {"0xffffffffffffffff", -1, true},
      {"9223372036854775808", 9223372036854775808.0, false},  // too large for an integer
      {"1e400", HUGE_VAL, false},
  };
  for (const auto& c : cases) {
    Value v = read(std::string("return ") + c.text);
    ASSERT_TRUE(v.is_number()) << c.text;
    EXPECT_EQ(v.as_number(), c.value) << c.text;
    EXPECT_EQ(v.is_integer(), c.integral) << c.text;
  }
  // EXPECT_EQ treats -0.0 and 0 as equal, so the sign bit is tested directly. The float keeps its
  // sign; an integer zero has none.
  EXPECT_TRUE(std::signbit(read("return -0.0").as_number()));
  EXPECT_FALSE(std::signbit(read("return -0").as_number()));
}

// In the sources a backslash with digits is a decimal escape of at most three digits: \65 is A,
// \066 is B, and \0067 is byte 6 followed by the character 7. In the expected C++ text \006 is
// octal, which is the same byte.
TEST(Reader, StringEscapesAndLongStrings) {
  struct Case {
    const char* source;
    // A std::string rather than a char pointer, because the expected value of \0 is one zero byte,
    // which a terminated string cannot express.
    std::string expected;
  } cases[] = {
      {R"(return "a\nb\tc\\d\"e\'f")", "a\nb\tc\\d\"e'f"},
      {R"(return '\a\b\f\r\v')", "\a\b\f\r\v"},
      {R"(return "\x41\x6a\65\066\0067")", "AjAB\0067"},
      {R"(return "\0")", std::string("\0", 1)},
      {R"(return "\u{48}\u{e9}\u{20AC}\u{10FFFF}\u{7FFFFFFF}")",
       "H\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF\xFD\xBF\xBF\xBF\xBF\xBF"},
      {"return \"a\\z  \n\n   b\"", "ab"},
      {"return \"a\\\nb\"", "a\nb"},
      {"return \"a\\\r\nb\"", "a\nb"},
      {"return [[\nfirst]]", "first"},
      {"return [[\r\nx\r\ny\n\rz\rw]]", "x\ny\nz\nw"},
      {"return [==[a]]b]=]c]==]", "a]]b]=]c"},
      {"return [[]]", ""},
      {"--[==[ long\ncomment ]] ]==] return 'x' -- tail", "x"},
      {"--[ not long\nreturn 'y'", "y"},
  };
  for (const auto& c : cases) {
    Value v;
    ASSERT_NO_THROW(v = read(c.source)) << c.source;
    EXPECT_EQ(v.as_string(), c.expected) << c.source;
  }
}

TEST(Reader, TableConstructors) {
  // The positional items 1, 2 and 4 get the indexes 1 to 3 whatever keyed fields stand between
  // them. The key 10 lies beyond a gap and does not count towards the length.
  Value t = read("return { 1, 2; x = 'a', ['y z'] = true, [10] = 3, 4, }");
  EXPECT_EQ(t.as_table().length(), 3u);
  EXPECT_EQ(t.get(3).as_number(), 4);
  EXPECT_EQ(t.get("x").as_string(), "a");
  EXPECT_TRUE(t.get("y z").as_boolean());
  EXPECT_EQ(t.get(10).as_number(), 3);
  // Order of first setting: the items, then the keyed fields as written.
  std::vector<std::string> keys;
  t.as_table().for_each([&](const Value& k, const Value&) { keys.push_back(k.to_text()); });
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3", "x", "y z", "10"}));
  // A positional item wins over a keyed field of the same index, unless the
  // item was stored before the field (items are stored 50 at a time).
  EXPECT_EQ(read("return { [1] = 'k', 'p' }").get(1).as_string(), "p");
  // 'p' is written first but still waits in its batch when [1] is set, so it is stored later and
  // replaces 'k'.
  EXPECT_EQ(read("return { 'p', [1] = 'k' }").get(1).as_string(), "p");
  std::string fifty = "return {";
  for (int i = 0; i < 50; ++i) fifty += "0,";
  // The fiftieth item completes a batch, so the zeros are in the table before [1] is set and 'k'
  // replaces the first of them. The trailing 5 goes to index 51.
  EXPECT_EQ(read(fifty + "[1] = 'k', 5}").get(1).as_string(), "k");
  EXPECT_TRUE(read("return { [1.0] = 'a' }").as_table().list().size() == 1);
  EXPECT_TRUE(read("return {}").as_table().empty());
  EXPECT_TRUE(read("").is_nil());
  EXPECT_TRUE(read("return").is_nil());
  EXPECT_TRUE(read("return;").is_nil());
}

TEST(Reader, LocalsShadowGlobalsAndAreVisibleAfterTheirStatement) {
  Table g;
  g.set("x", Value(1));
  // The x on the right of local x = x is still the global, 1. The local exists only after that
  // statement, so x = 5 changes the local. y has no value and z was never set, so both read as
  // nil.
  Value r = read("local x = x; x = 5; local y; return { x, y, z }", g);
  EXPECT_EQ(r.get(1).as_number(), 5);
  EXPECT_TRUE(r.get(2).is_nil());
  EXPECT_EQ(g.get("x").as_number(), 1) << "the assignment went to the local";
}

TEST(Reader, RefusedFormsNameFileAndLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"x = 1\ny = 2\nz = f()", "config.lua:3: calls are not allowed in a data module"},
      {"x = f 'a'", "config.lua:1: calls are not allowed in a data module"},
      {"x = f { }", "config.lua:1: calls are not allowed in a data module"},
      {"f()", "config.lua:1: calls are not allowed in a data module"},
      {"x = a:b()", "config.lua:1: method calls are not allowed in a data module"},
      {"\nx = function() end", "config.lua:2: functions are not allowed in a data module"},
      {"local function f() end", "config.lua:1: functions are not allowed in a data module"},
      {"function f() end", "config.lua:1: functions are not allowed in a data module"},
      {"x = 1 + 2", "config.lua:1: operators are not allowed in a data module"},
      {"x = 'a' .. 'b'", "config.lua:1: operators are not allowed in a data module"},
      {"x = 1 == 1", "config.lua:1: operators are not allowed in a data module"},
      {"x = true and false", "config.lua:1: operators are not allowed in a data module"},
      {"x = not true", "config.lua:1: operators are not allowed in a data module"},
      {"x = #t", "config.lua:1: operators are not allowed in a data module"},
      {"x = { 1 - 1 }", "config.lua:1: operators are not allowed in a data module"},
      {"x = -'a'", "config.lua:1: unary minus applies to numbers only in a data module"},
      {"if x then end", "config.lua:1: 'if' statements are not allowed in a data module"},
      {"for i = 1, 2 do end", "config.lua:1: 'for' statements are not allowed in a data module"},
      {"while true do end", "config.lua:1: 'while' statements are not allowed in a data module"},
      {"do end", "config.lua:1: 'do' statements are not allowed in a data module"},
      {"goto x", "config.lua:1: 'goto' is not allowed in a data module"},
      {"::x::", "config.lua:1: labels are not allowed in a data module"},
      {"x = ...", "config.lua:1: '...' is not allowed in a data module"},
      {"x = (1)", "config.lua:1: parenthesized expressions are not allowed in a data module"},
      {"local a, b = 1, 2", "config.lua:1: multiple assignment is not allowed in a data module"},
      {"a, b = 1, 2", "config.lua:1: multiple assignment is not allowed in a data module"},
      {"local x <const> = 1", "config.lua:1: attributes are not allowed in a data module"},
      {"return 1, 2", "config.lua:1: only one value can be returned from a data module"},
      {"return 1\nx = 2", "config.lua:2: '<eof>' expected near 'x'"},
      {"x = ", "config.lua:1: unexpected symbol near '<eof>'"},
      {"x", "config.lua:1: '=' expected near '<eof>'"},
      {"x = { 1 2 }", "config.lua:1: '}' expected near '2'"},
      {"x = {\n1,\n2 3 }", "config.lua:3: '}' expected (to close '{' at line 1) near '3'"},
      {"x = { [1 = 2 }", "config.lua:1: ']' expected near '='"},
      {"x = \"abc", "config.lua:1: unfinished string near '<eof>'"},
      {"x = 'abc\ny'", "config.lua:1: unfinished string near ''abc'"},
      {"x = [[abc", "config.lua:1: unfinished long string (starting at line 1) near '<eof>'"},
      {"--[[ open\n\n", "config.lua:3: unfinished long comment (starting at line 1) near '<eof>'"},
      {"x = [=x", "config.lua:1: invalid long string delimiter near '[='"},
      {"x = '\\q'", "config.lua:1: invalid escape sequence near '\\q'"},
      {"x = '\\xZZ'", "config.lua:1: hexadecimal digit expected near '\\xZ'"},
      {"x = '\\300'", "config.lua:1: decimal escape too large near '\\300'"},
      {"x = '\\u{110000000}'", "config.lua:1: UTF-8 value too large near '\\u{110000000'"},
      {"x = '\\u123'", "config.lua:1: missing '{' in \\u{xxxx} near '\\u1'"},
      {"x = 3x", "config.lua:1: malformed number near '3x'"},
      {"x = 1..2", "config.lua:1: malformed number near '1..2'"},
      {"x = 0x", "config.lua:1: malformed number near '0x'"},
      {"x = @", "config.lua:1: unexpected symbol near '@'"},
      {"x = nope.field", "config.lua:1: attempt to index a nil value (global 'nope')"},
      {"local t = {}\nx = t.a.b", "config.lua:2: attempt to index a nil value (field 'a')"},
      {"local t\nt.a = 1", "config.lua:2: attempt to index a nil value (local 't')"},
      {"local t = 5\nx = t[1]", "config.lua:2: attempt to index a number value (local 't')"},
      {"local t = {}\nt[nil] = 1", "config.lua:2: table index is nil"},
      {"x = { [nil] = 1 }", "config.lua:1: table index is nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.source), c.error) << c.source;
}

TEST(Reader, NestingIsBounded) {
  std::string deep(100000, '{');
  EXPECT_NE(error_of("x = " + deep).find("too many nested levels"), std::string::npos);
  // ("--" starts a comment, hence the blanks.)
  std::string negations;
  // Minus signs nest expressions without opening a table, so the limit has to cover them as well.
  for (int i = 0; i < 5000; ++i) negations += "- ";
  EXPECT_NE(error_of("x = " + negations + "1").find("too many nested levels"), std::string::npos);
  std::string ok = "return " + std::string(150, '{') + std::string(150, '}');
  EXPECT_EQ(error_of(ok), "");
}

// What a module builds is bounded however it is written: nesting made by
// references, not syntax, and the size of the file and of what it builds.
TEST(Reader, HostileModulesAreRefusedWithFileAndLine) {
  auto repeat = [](const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
  };
  // `pattern` with i and i + 1, for i from `from` up to `to` or down to it.
  auto numbered = [](const char* pattern, int from, int to) {
    std::string out;
    char buf[96];
    // The end is exclusive in both directions: 0 to 301 gives 0 up to 300, and 299 to -1 gives 299
    // down to 0.
    for (int i = from; i != to; i += from < to ? 1 : -1) {
      std::snprintf(buf, sizeof buf, pattern, i, i + 1);
      out += buf;
    }
    return out;
  };
  std::string tables = numbered("local a%d = {}\n", 0, 301);  // lines 1 to 301
  const std::string deep = "too many nested levels in a data module (limit is 200)";
  struct Case {
    const char* what;
    // Two sources test size instead of depth. The huge file has 16777216 bytes of x plus the 6
    // characters of x = '' around them. In the other, 300 references to a 1 MB string amount to
    // about 300 MB, over the limit of 256, although the source is small.
    std::string source;
    std::string error;  // "" when the module reads
  } cases[] = {
      {"aliasing to the limit", repeat("local t = {t}\n", 201), ""},
      {"aliasing past it", repeat("local t = {t}\n", 1000000), "config.lua:202: " + deep},
      {"tables as keys", "local t = {}\n" + repeat("t = {[t] = 1}\n", 1000), "config.lua:202: " + deep},
      {"assigned from the inside out", tables + numbered("a%d.x = a%d\n", 299, -1), "config.lua:502: " + deep},
      {"assigned from the outside in", tables + numbered("a%d.x = a%d\n", 0, 300), "config.lua:601: " + deep},
      {"a cycle is not depth", "local t = {} t.self = t\n" + repeat("t.self = t\n", 500) + "u = {{t}}", ""},
      // (Named at the first table counted past the limit, before the count
      // that leaves the cycle out.)
      {"a chain past the limit over a cycle", "local t = {} t.self = t\n" + repeat("t = {t}\n", 300),
       "config.lua:201: " + deep},
      {"written nesting", "x = " + std::string(100000, '{'), "config.lua:1: " + deep},
      {"a huge file", "x = '" + std::string(kMaxDataModuleBytes, 'x') + "'",
       "config.lua:1: a data module may have at most 16 MB (this one has 16777222 bytes)"},
      {"a string copied many times", "local s = '" + std::string(1 << 20, 's') + "'\nx = {" + repeat("s, ", 300) + "}",
       "config.lua:2: a data module may build at most 256 MB of values"},
  };
  for (const auto& c : cases) {
    Table g;
    EXPECT_EQ(error_of(c.source, g), c.error) << c.what;
    if (!c.error.empty()) {
      EXPECT_TRUE(g.empty()) << c.what;
    }
    // Only the cycle case sets u, to a table that leads to the self-referring t. Reference
    // counting would not free that, so it is broken by hand; elsewhere u is nil.
    testing::release_tables(Value(g.get("u")));
  }
}

TEST(Reader, FailedModuleChangesNothing) {
  Table g;
  read("GameConfig = { Name = 'kept' }  Count = 1", g);
  // Held outside g so that the checks below can tell the original table from an equal copy, since
  // == on tables compares identity.
  const Value game_config = g.get("GameConfig");
  std::string err = error_of(R"(
    NewGlobal = 1
    Count = 2
    GameConfig.Icon_Items = { 1, 2, 3 }
    GameConfig.Name = nil
    local alias = GameConfig
    alias.Other = {}
    alias.Other.deep = true   -- a table of this module, reached through an old one
    broken = f()
  )", g);
  EXPECT_EQ(err, "config.lua:9: calls are not allowed in a data module");
  EXPECT_EQ(g.size(), 2u);
  EXPECT_FALSE(g.has(Value("NewGlobal")));
  EXPECT_EQ(g.get("Count").as_number(), 1);
  EXPECT_TRUE(g.get("GameConfig") == game_config);
  EXPECT_EQ(game_config.as_table().size(), 1u);
  EXPECT_EQ(game_config.get("Name").as_string(), "kept");
}

TEST(Reader, SuccessfulModuleWritesInOrderAndSeesItsOwnWrites) {
  Table g;
  read("GameConfig = { Name = 'old' }", g);
  // Statements must see earlier writes: Icon_Items[3] goes into a table created one line before
  // and takes Name while it is still 'old'; Later reads Name after its removal and gets nil.
  Value r = read(R"(
    GameConfig.Icon_Items = { 1, 2 }
    GameConfig.Icon_Items[3] = GameConfig.Name
    GameConfig.Name = nil
    Later = GameConfig.Name
    A = 1  B = 2  A = 3
    return GameConfig.Icon_Items
  )", g);
  EXPECT_EQ(r.as_table().length(), 3u);
  EXPECT_EQ(r.get(3).as_string(), "old");
  EXPECT_TRUE(g.get("GameConfig").get("Icon_Items") == r);
  EXPECT_FALSE(g.get("GameConfig").as_table().has(Value("Name")));
  EXPECT_TRUE(g.get("Later").is_nil());
  std::vector<std::string> keys;
  g.for_each([&](const Value& k, const Value&) { keys.push_back(k.to_text()); });
  // Later was assigned nil and has no entry, and A keeps its place although it is set again after
  // B.
  EXPECT_EQ(keys, (std::vector<std::string>{"GameConfig", "A", "B"}));
  EXPECT_EQ(g.get("A").as_number(), 3);
}

// Tables are shared by reference: a cycle the module made and left behind
// would never be freed (the sanitizer build reports it as a leak).
TEST(Reader, CyclesLeftBehindAreBroken) {
  // After t = 5 the table is referred to only by itself.
  EXPECT_EQ(read("local t = {} t.self = t t = 5 return 1").as_number(), 1);
  // This cycle runs through two tables and the module then fails, so the error path has to break
  // cycles too.
  EXPECT_NE(error_of("local t = { {} } t[1].up = t x = f()"), "");
  EXPECT_EQ(read("G = {} G.f = { G } G = 'replaced' return 1").as_number(), 1);
  Table g;
  Value kept = read("local t = {} t.self = t Loop = { t } return t", g);
  EXPECT_TRUE(kept.get("self") == kept) << "a cycle the module returns stays";
  EXPECT_TRUE(g.get("Loop").get(1) == kept);
  testing::release_tables(kept);
}

}  // namespace
}  // namespace startline::script
