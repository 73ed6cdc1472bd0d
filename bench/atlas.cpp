// Loading every shipped sprite-sheet table module into the typed tables by
// module path, through the script host and its module cache, side by side with
// the reference interpreter running the same files. Prints the ratio of the two
// and the memory each holds once the tables are loaded; on both sides scripts
// can then require every table by its path and read the same values. Scripts
// that do so on our side have the typed tables made into script values: that
// is timed and measured apart.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "atlas/catalogue.h"
#include "atlas/loader.h"
#include "atlas/synthesizer.h"

// Live heap bytes of this process, for what the typed tables hold.
// GCC takes the replaced operators below for the library's own and warns that
// free() meets memory from new; here both sides are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<long long> g_live{0};
void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  g_live += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace startline::atlas;

struct Loaded {
  std::vector<ActionTable> actions;
  std::vector<IconAtlas> icons;
};

Loaded load_typed(TableSource& source) {
  Loaded out;
  for (const auto& t : builtin_catalogue().tables) {
    if (t.animation()) out.actions.push_back(source.action_table(t.module));
    else out.icons.push_back(source.icon_atlas(t.module));
  }
  return out;
}

std::vector<std::string> module_files() {
  std::vector<std::string> files;
  for (const auto& t : builtin_catalogue().tables) files.push_back(std::string(STARTLINE_RES_DIR) + "/" + t.module + ".lua");
  return files;
}

// Runs every module in a fresh state and keeps what each returns.
bool load_lua(lua_State* L, const std::vector<std::string>& files) {
  lua_newtable(L);
  lua_setglobal(L, "GameConfig");
  lua_newtable(L);  // the results, kept alive
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (luaL_loadfile(L, files[i].c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) return false;
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return true;
}

void BM_TypedThroughHost(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    TableSource source(STARTLINE_RES_DIR);
    Loaded t = load_typed(source);
    rows = 0;
    for (const auto& a : t.actions) rows += a.row_count();
    for (const auto& a : t.icons) rows += a.items.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// Every module required by scripts as well, once the typed tables are loaded.
void require_all(TableSource& source) {
  for (const auto& t : builtin_catalogue().tables) benchmark::DoNotOptimize(source.host().require(t.module));
}

void BM_TypedThenRequiredByScripts(benchmark::State& state) {
  for (auto _ : state) {
    TableSource source(STARTLINE_RES_DIR);
    Loaded t = load_typed(source);
    require_all(source);
    benchmark::DoNotOptimize(t.actions.data());
  }
}

void BM_ReferenceInterpreter(benchmark::State& state) {
  const auto files = module_files();
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    if (!load_lua(L, files)) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_close(L);
      break;
    }
    benchmark::DoNotOptimize(lua_gettop(L));
    lua_close(L);
  }
}

BENCHMARK(BM_TypedThroughHost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceInterpreter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedThenRequiredByScripts)->Unit(benchmark::kMicrosecond);

// Making one table from its catalogue entry (with the tables it is measured
// against), checks of every attempt included.
void BM_Synthesize(benchmark::State& state, std::string id) {
  for (auto _ : state) {
    try {
      auto made = synthesize(builtin_catalogue(), {id}, STARTLINE_RES_DIR);
      benchmark::DoNotOptimize(made.data());
    } catch (const SynthError& e) {
      state.SkipWithError(e.what());  // made on its own, the table cannot be: say why, and time the others
      break;
    }
  }
}

// Making the whole set in one run, as `startline atlas synth` does: every
// table, then the figures over several tables.
void BM_SynthesizeAll(benchmark::State& state) {
  std::size_t bytes = 0, modules = 0;
  for (auto _ : state) {
    try {
      auto made = synthesize(builtin_catalogue());
      modules = made.size();
      bytes = 0;
      for (const auto& m : made) bytes += m.text.size();
      benchmark::DoNotOptimize(made.data());
    } catch (const SynthError& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.counters["modules"] = static_cast<double>(modules);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void register_synthesis() {
  benchmark::RegisterBenchmark("BM_SynthesizeAll", BM_SynthesizeAll)->Unit(benchmark::kMillisecond)->Iterations(1);
  for (const auto& t : builtin_catalogue().tables)
    benchmark::RegisterBenchmark(("BM_Synthesize/" + t.id).c_str(), BM_Synthesize, t.id)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

void report_memory() {
  long long before = g_live;
  auto* source = new TableSource(STARTLINE_RES_DIR);
  long long empty_host = g_live;
  auto* typed = new Loaded(load_typed(*source));
  long long with_host = g_live;
  delete source;  // the host's module cache goes; the typed tables stay
  long long typed_only = g_live - before;
  std::printf("memory held: typed tables %lld bytes; with the host's module cache %lld bytes\n", typed_only,
              with_host - empty_host);
  std::printf("tables loaded: %zu animation tables, %zu icon atlases\n", typed->actions.size(), typed->icons.size());
  delete typed;

  long long before_scripts = g_live;
  source = new TableSource(STARTLINE_RES_DIR);
  typed = new Loaded(load_typed(*source));
  require_all(*source);
  std::printf("memory held: typed tables and the module cache once scripts have required every table %lld bytes\n",
              g_live - before_scripts);
  delete typed;
  delete source;

  long long before_synth = g_live;
  try {
    auto* made = new std::vector<MadeModule>(synthesize(builtin_catalogue()));
    std::size_t text = 0;
    for (const auto& m : *made) text += m.text.size();
    std::printf("memory held: the synthesizer's %zu modules %lld bytes (%zu bytes of module text)\n", made->size(),
                g_live - before_synth, text);
    delete made;
  } catch (const SynthError& e) {
    std::printf("synthesizer: %s\n", e.what());
  }

  lua_State* L = luaL_newstate();
  auto used = [&] { return lua_gc(L, LUA_GCCOUNT, 0) * 1024LL + lua_gc(L, LUA_GCCOUNTB, 0); };
  lua_gc(L, LUA_GCCOLLECT, 0);
  long long lua_before = used();
  if (load_lua(L, module_files())) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    std::printf("memory held: reference interpreter %lld bytes (over its empty state)\n", used() - lua_before);
  }
  lua_close(L);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_synthesis();
  startline::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.times.find("BM_TypedThroughHost");
  auto lua = reporter.times.find("BM_ReferenceInterpreter");
  if (ours != reporter.times.end() && lua != reporter.times.end())
    std::printf("ratio reference/ours: %.2fx (above 1: ours is faster)\n", lua->second / ours->second);
  auto required = reporter.times.find("BM_TypedThenRequiredByScripts");
  if (required != reporter.times.end() && lua != reporter.times.end())
    std::printf("ratio reference/ours once scripts have required every table: %.2fx\n", lua->second / required->second);
  report_memory();
  benchmark::Shutdown();
  return 0;
}
