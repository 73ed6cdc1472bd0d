/*
 * Checks values and tables on their own, without the reader: which C++ types convert to a value,
 * how tables order, find and normalise their keys, and how values compare and print. Setting a key
 * to nil is how an entry is removed, and several table tests build on that. keys_of walks a table
 * in its own order, which is what the order checks compare.
 */
#include "platform/script/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace startline::script {
namespace {

// A pointer or a boolean never becomes a value by accident; numbers and texts do.
static_assert(!std::is_constructible_v<Value, const Table*>);
// A bool can be wrapped explicitly but not implicitly: is_convertible asks for the implicit form,
// while is_constructible also accepts the explicit one.
static_assert(!std::is_convertible_v<bool, Value>);
static_assert(std::is_constructible_v<Value, bool>);
static_assert(!std::is_convertible_v<char, Value>);
static_assert(std::is_convertible_v<int, Value> && std::is_convertible_v<double, Value>);
static_assert(std::is_convertible_v<const char*, Value> && std::is_convertible_v<std::string_view, Value>);

std::vector<std::string> keys_of(const Table& t) {
  std::vector<std::string> keys;
  t.for_each([&](const Value& k, const Value&) { keys.push_back(k.to_text()); });
  return keys;
}

TEST(Table, KeepsOrderOfFirstSetting) {
  Table t;
  t.set("b", Value(1));
  t.set("a", Value(2));
  t.set("c", Value(3));
  t.set("a", Value(4));  // setting again keeps the place
  EXPECT_EQ(keys_of(t), (std::vector<std::string>{"b", "a", "c"}));
  t.set("b", Value());  // removed, then set again: goes last
  t.set("b", Value(5));
  EXPECT_EQ(keys_of(t), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(t.get("b").as_number(), 5);
  EXPECT_EQ(t.size(), 3u);
}

TEST(Table, ManyRemovalsKeepLookupsAndOrder) {
  Table t;
  for (int i = 0; i < 1000; ++i) t.set(Value("k" + std::to_string(i)), Value(i));
  for (int i = 0; i < 1000; ++i)
    if (i % 3 != 0) t.set(Value("k" + std::to_string(i)), Value());
  // The multiples of 3 from 0 to 999 remain: 333 of them above zero, plus 0 itself, make 334.
  EXPECT_EQ(t.size(), 334u);
  std::vector<std::string> keys = keys_of(t);
  ASSERT_EQ(keys.size(), 334u);
  EXPECT_EQ(keys.front(), "k0");
  EXPECT_EQ(keys[1], "k3");
  EXPECT_EQ(keys.back(), "k999");
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(t.has(Value("k" + std::to_string(i))), i % 3 == 0) << i;
}

TEST(Table, ArrayPartAndLength) {
  Table t;
  for (int i = 1; i <= 5; ++i) t.push(Value(i * 10));
  EXPECT_EQ(t.length(), 5u);
  EXPECT_EQ(t.list().size(), 5u);
  // Entries 4 and 5 stay in the table, so size is 4 while length is 2; filling the hole joins both
  // runs to 5 again.
  t.set(3, Value());  // a hole: the length is the run before it
  EXPECT_EQ(t.length(), 2u);
  EXPECT_EQ(t.get(4).as_number(), 40);
  EXPECT_EQ(t.size(), 4u);
  t.set(3, Value(30));
  EXPECT_EQ(t.length(), 5u);
  t.set("name", Value("x"));
  // push appends at length + 1 and the string key does not count, so 60 lands at 6.
  t.push(Value(60));
  EXPECT_EQ(t.length(), 6u);
  EXPECT_EQ(t.get(6).as_number(), 60);
}

TEST(Table, IntegerAndFloatKeysAreOneKey) {
  Table t;
  t.set(Value(2.0), Value("two"));
  EXPECT_EQ(t.get(2).as_string(), "two");
  t.set(Value(7), Value("seven"));
  EXPECT_EQ(t.get(Value(7.0)).as_string(), "seven");
  t.set(Value(-0.0), Value("zero"));
  EXPECT_EQ(t.get(Value(0)).as_string(), "zero");
  t.set(Value(1.5), Value("half"));
  EXPECT_TRUE(t.get(1).is_nil());
  // A float key with an integer value is stored as that integer; an infinite one stays a float.
  t.set(Value(HUGE_VAL), Value("inf"));
  t.for_each([](const Value& k, const Value&) {
    if (k.is_number()) {
      // floor leaves infinity unchanged, so without isfinite the infinite key would be expected to
      // be an integer.
      EXPECT_EQ(k.is_integer(), k.as_number() == std::floor(k.as_number()) && std::isfinite(k.as_number()));
    }
  });
  EXPECT_THROW(t.set(Value(), Value(1)), std::invalid_argument);
  EXPECT_THROW(t.set(Value(NAN), Value(1)), std::invalid_argument);
  t.set("absent", Value());  // removing what is not there changes nothing
  // The five keys are 2, 7, 0, 1.5 and infinity; the two refused keys and the removal added
  // nothing.
  EXPECT_EQ(t.size(), 5u);
}

TEST(Value, TextAndEquality) {
  EXPECT_EQ(Value(12).to_text(), "12");
  EXPECT_EQ(Value(1334.0).to_text(), "1334.0");
  EXPECT_EQ(Value(1.5).to_text(), "1.5");
  EXPECT_EQ(Value(1e100).to_text(), "1e+100");
  EXPECT_EQ(Value(-HUGE_VAL).to_text(), "-inf");
  // -2^63 is the smallest 64-bit integer and prints in full, while 2^63 is one past the largest
  // and prints as a float.
  EXPECT_EQ(Value::integer(-9223372036854775808.0).to_text(), "-9223372036854775808");
  EXPECT_EQ(Value::integer(9223372036854775808.0).to_text(), "9.2233720368548e+18");  // beyond 64 bits
  EXPECT_EQ(Value(true).to_text(), "true");
  EXPECT_EQ(Value().to_text(), "nil");
  EXPECT_TRUE(Value(1) == Value(1.0));
  EXPECT_FALSE(Value("1") == Value(1));
  auto a = Table::make(), b = Table::make();
  EXPECT_TRUE(Value(a) == Value(a));
  EXPECT_FALSE(Value(a) == Value(b));
  EXPECT_TRUE(Value(TablePtr()).is_nil());
  EXPECT_FALSE(Value(false).truthy());
  EXPECT_TRUE(Value(0).truthy());
}

// Dropping tables nested far deeper than the stack could recurse, through
// values and through keys.
TEST(Table, DeepNestingGoesWithoutExhaustingTheStack) {
  for (bool as_key : {false, true}) {
    TablePtr outer = Table::make();
    for (int i = 0; i < 200000; ++i) {
      TablePtr next = Table::make();
      if (as_key) {
        next->set(Value(outer), Value(1));
      } else {
        next->push(Value(outer));
      }
      // After the move the previous table is referred to by its wrapper alone. Resetting outer at
      // the end therefore releases the whole chain of 200001 tables, each one freed because the
      // table around it went.
      outer = std::move(next);
    }
    outer.reset();
  }
}

}  // namespace
}  // namespace startline::script
