// The data-module reader side by side with the reference interpreter
// (compile, run, walk the resulting tables) on generated modules shaped like
// the client's: an animation table of thousands of 8-number rows and a
// configuration module. Prints the ratio of the two at the end.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "platform/script/reader.h"

namespace {

using startline::script::Table;
using startline::script::Value;

// Sixteen actions share the rows equally and a remainder is dropped: 2000 rows give 125 for each
// action, while 2010 would still give 2000 in all.
std::string animation_module(int rows) {
  std::mt19937 rng(42);
  std::string out = "-- animation table\nlocal actions = {\n";
  const char* names[] = {"stand", "run", "attack1", "attack2", "hurt", "die", "walk", "cast"};
  int per_action = rows / 16;
  char buf[160];
  for (int a = 0; a < 16; ++a) {
    // The eight names are used twice with a different suffix, so all keys are distinct: action 1
    // is run_0 and action 9 is run_1.
    std::snprintf(buf, sizeof buf, "  %s_%d = {\n", names[a % 8], a / 8);
    out += buf;
    for (int r = 0; r < per_action; ++r) {
      // Each row mixes integers, floats written with .0 and negative fractions. A draw of 3 for
      // the sixth number is written as -3.5, and a draw of 0 as 0.5.
      std::snprintf(buf, sizeof buf, "    { %d, %d, %d, %d, %d.0, %d.5, %d, %d },\n", static_cast<int>(rng() % 2048),
                    static_cast<int>(rng() % 2048), static_cast<int>(rng() % 200), static_cast<int>(rng() % 200),
                    static_cast<int>(rng() % 3), -static_cast<int>(rng() % 100), static_cast<int>(rng() % 2),
                    static_cast<int>(rng() % 4));
      out += buf;
    }
    out += "  },\n";
  }
  out += "}\nreturn actions\n";
  return out;
}

std::string config_module(int entries) {
  std::mt19937 engine(7);
  // The engine's result type may be wider than `unsigned`, and the %u conversions below need
  // exactly that type.
  auto rng = [&] { return static_cast<unsigned>(engine()); };
  // `Config` has to exist before the lines that assign its fields, or the reference interpreter
  // would stop with an error on indexing nil.
  std::string out = "-- settings\nConfig = {}\n";
  char buf[200];
  for (int i = 0; i < entries; ++i) {
    // The five kinds of line take turns, so 500 entries hold 100 of each. The index in every name
    // keeps them from overwriting one another.
    switch (i % 5) {
      case 0: std::snprintf(buf, sizeof buf, "Config.url_%d = \"http://127.0.0.1:8765/path/%u/file.lua\"\n", i, rng()); break;
      case 1: std::snprintf(buf, sizeof buf, "SETTING_%d = %u\n", i, rng() % 100000); break;
      case 2: std::snprintf(buf, sizeof buf, "FLAG_%d = %s -- switch\n", i, rng() % 2 ? "true" : "false"); break;
      case 3: std::snprintf(buf, sizeof buf, "SIZE_%d = %u.0\n", i, rng() % 2000); break;
      default:
        std::snprintf(buf, sizeof buf, "Config.pkg_%d = { name = 'package_%d', version = %u, size = %u, zip = true }\n", i,
                      i, rng() % 100, rng() % 100000);
    }
    out += buf;
  }
  return out;
}

// Each text is built once and lives until the program ends, so the returned reference stays valid
// and both benchmarks read identical source.
const std::string& module_source(int which) {
  static const std::string animation = animation_module(2000);
  static const std::string config = config_module(500);
  return which == 0 ? animation : config;
}

// Visits every key and value, so the whole result is really read, and folds them into one number.
// The table {10, "ab", true} gives 6 for its keys and 10 + 2 + 1 for its values, 19 in all.
// `lua_walk` counts by the same rules, so the two sides do matching work.
double walk(const Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_string()) return static_cast<double>(v.as_string().size());
  if (!v.is_table()) return v.truthy() ? 1 : 0;
  double sum = 0;
  v.as_table().for_each([&](const Value& k, const Value& x) { sum += walk(k) + walk(x); });
  return sum;
}

double lua_walk(lua_State* L, int idx, int depth) {
  // A relative index would point at another slot once the loop below pushes keys and values.
  idx = lua_absindex(L, idx);
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER: return lua_tonumber(L, idx);
    // Only real strings get here. Calling `lua_tolstring` on a number key would turn it into a
    // string in place and confuse `lua_next`.
    case LUA_TSTRING: {
      std::size_t len = 0;
      lua_tolstring(L, idx, &len);
      return static_cast<double>(len);
    }
    case LUA_TBOOLEAN: return lua_toboolean(L, idx);
    case LUA_TTABLE: {
      if (depth > 0) return 0;  // _G refers to itself
      double sum = 0;
      lua_pushnil(L);
      while (lua_next(L, idx) != 0) {
        sum += lua_walk(L, -1, depth) + lua_walk(L, -2, depth);
        // Removes the value and leaves the key, which `lua_next` needs to find the next pair.
        lua_pop(L, 1);
      }
      return sum;
    }
    default: return 0;
  }
}

void BM_Ours(benchmark::State& state) {
  const std::string& source = module_source(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // New for each iteration, so every reading starts with no globals. The configuration module
    // leaves its data here, not in a returned value, which is why both are walked.
    Table globals;
    Value result = startline::script::read_data_module(source, "module.lua", globals);
    double sum = walk(result);
    globals.for_each([&](const Value& k, const Value& v) { sum += walk(k) + walk(v); });
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_Lua(benchmark::State& state) {
  const std::string& source = module_source(static_cast<int>(state.range(0)));
  // One state serves all iterations, so creating it isn't timed. No standard libraries are opened,
  // so its globals hold just what the module sets.
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    // The source is compiled again in each iteration, as our reader also starts from text. A
    // module that returns nothing leaves nil, which adds 0 to the sum.
    if (luaL_loadbuffer(L, source.data(), source.size(), "=module.lua") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    double sum = lua_walk(L, -1, 0);
    lua_pop(L, 1);
    // Fetches the globals table from the registry, the counterpart of walking `globals` on our
    // side.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    sum += lua_walk(L, -1, 0);
    lua_pop(L, 1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  // Reached after an error too, since the loop is left with `break`.
  lua_close(L);
}

BENCHMARK(BM_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  startline::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const char* names[] = {"animation table (2000 rows)", "configuration (500 entries)"};
  double worst = 0;
  // The index is the benchmark's argument and so part of its reported name, as in BM_Ours/0. A
  // pair with either side filtered out is skipped.
  for (int i = 0; i < 2; ++i) {
    auto ours = reporter.times.find("BM_Ours/" + std::to_string(i));
    auto lua = reporter.times.find("BM_Lua/" + std::to_string(i));
    if (ours == reporter.times.end() || lua == reporter.times.end()) continue;
    double ratio = lua->second / ours->second;
    std::printf("%s: ratio lua/ours: %.1fx\n", names[i], ratio);
    // Keeps the smaller ratio, with 0 meaning none yet: ratios of 3.0 and 2.2 leave 2.2 as the
    // closing figure.
    worst = worst == 0 ? ratio : std::min(worst, ratio);
  }
  if (worst > 0) std::printf("ratio lua/ours: %.1fx\n", worst);
  benchmark::Shutdown();
  return 0;
}
