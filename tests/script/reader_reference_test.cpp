// The reader against the reference interpreter on generated modules: the
// same returned value and the same globals afterwards (types, integer or
// float, bytes of strings, contents and sharing of tables); a module that
// fails leaves our globals as they were.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/script/error.h"
#include "platform/script/reader.h"
#include "script/lua_reference.h"
#include "script/module_generator.h"

namespace startline::script {
namespace {

using testing::DeepCompare;
using testing::LuaConverter;
using testing::LuaState;
using testing::ModuleGenerator;

Value deep_copy(const Value& v, std::unordered_map<const Table*, TablePtr>& seen) {
  if (!v.is_table()) return v;
  if (auto it = seen.find(v.table_ptr().get()); it != seen.end()) return Value(it->second);
  auto t = Table::make();
  seen[v.table_ptr().get()] = t;
  v.as_table().for_each([&](const Value& k, const Value& x) { t->set(k, deep_copy(x, seen)); });
  return Value(t);
}

struct Outcome {
  bool ok = false;
  std::string error;
  Value result;
};

Outcome read_ours(const std::string& source, const TablePtr& globals) {
  Outcome o;
  try {
    o.result = read_data_module(source, "module", *globals);
    o.ok = true;
  } catch (const ScriptError& e) {
    o.error = e.value().to_text();
  }
  return o;
}

// Reads `source` with both after the prelude. What we read, the reference
// runs to the same values (so its syntax errors are errors of ours). When
// `must_agree_on_failure` (generated modules use only accepted forms), a
// module that fails for us fails for the reference too.
void compare(const std::string& source, bool must_agree_on_failure) {
  SCOPED_TRACE(source);
  auto globals = Table::make();
  read_data_module(ModuleGenerator::kPrelude, "prelude", *globals);
  std::unordered_map<const Table*, TablePtr> seen;
  Value before = deep_copy(Value(globals), seen);

  LuaState lua;
  ASSERT_FALSE(lua.run(ModuleGenerator::kPrelude));
  // A module may tie a table of the prelude into a cycle and then drop it
  // (values are reference counted): release every table there was as well.
  std::vector<Value> prelude_tables = testing::reachable_tables(Value(globals));
  Outcome ours = read_ours(source, globals);
  struct Release {
    std::vector<Value> values;
    ~Release() {
      for (const auto& v : values) testing::release_tables(v);
    }
  } release{{Value(globals), before, ours.result}};
  release.values.insert(release.values.end(), prelude_tables.begin(), prelude_tables.end());

  if (!ours.ok) {
    DeepCompare unchanged;
    EXPECT_TRUE(unchanged.equal(Value(globals), before, "globals")) << "failed module changed " << unchanged.why();
    if (must_agree_on_failure) {
      EXPECT_TRUE(lua.run(source)) << "only we failed: " << ours.error;
    }
    return;
  }
  if (auto err = lua.run(source)) {
    ADD_FAILURE() << "we read what the reference refuses: " << *err;
    return;
  }
  LuaConverter convert(lua.get());
  Value theirs = convert.convert(-1);
  Value their_globals = convert.globals();
  release.values.push_back(theirs);
  release.values.push_back(their_globals);
  DeepCompare cmp;
  EXPECT_TRUE(cmp.equal(ours.result, theirs, "return")) << cmp.why();
  EXPECT_TRUE(cmp.equal(Value(globals), their_globals, "globals")) << cmp.why();
}

TEST(ReaderReference, GeneratedModulesAgree) {
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    ModuleGenerator gen(seed);
    compare(gen.module(), true);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

TEST(ReaderReference, MangledModulesNeverReadDifferently) {
  static const char pool[] = "{}[]()=,;.-\"'\\\n x1e+0=]#:";
  std::mt19937 rng(7);
  for (std::uint32_t seed = 1; seed <= 4000; ++seed) {
    ModuleGenerator gen(seed + 100000);
    std::string source = gen.module();
    int edits = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < edits && !source.empty(); ++i) {
      std::size_t at = rng() % source.size();
      switch (rng() % 3) {
        case 0: source.erase(at, 1); break;
        case 1: source.insert(at, 1, pool[rng() % (sizeof pool - 1)]); break;
        default: source[at] = pool[rng() % (sizeof pool - 1)];
      }
    }
    compare(source, false);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

}  // namespace
}  // namespace startline::script
