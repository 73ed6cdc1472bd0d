// Loading table modules by path through the script host, as the client does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atlas/loader.h"
#include "atlas/writer.h"
#include "platform/script/error.h"
#include "platform/script/make.h"
#include "script/lua_reference.h"

namespace startline::atlas {
namespace {

namespace fs = std::filesystem;
using script::Value;

// Builds small tables or module texts, writes them under a temporary folder, points a TableSource
// at it and checks what comes back. Later tests compare two routes to one module. load asks the
// typed loader first and takes the scripts' value afterwards, while load_as_scripts_do makes the
// host require the module before it calls load. Each route fills a Loaded, and expect_same
// compares the two. The routes need separate TableSource objects, because a host answers from its
// module cache once it has read a module.
struct TempResources {
  // The process id and the test's name keep parallel runs and different tests apart. Two objects
  // alive in one test would share the folder, so loops build one per pass and let it go before the
  // next. A test must be running, since the name is taken from it.
  fs::path dir = fs::temp_directory_path() / ("atlas-loader-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempResources() { fs::create_directories(dir); }
  ~TempResources() { fs::remove_all(dir); }
  void write(const std::string& relative, const std::string& text) const {
    // An output stream creates no folders, so without this step the write would fail silently and
    // the loader would find no file.
    fs::create_directories((dir / relative).parent_path());
    // Binary mode keeps line ends as they are, which the byte comparisons rely on. The temporary
    // stream closes at the end of the statement, so the file is complete before a loader opens it.
    std::ofstream(dir / relative, std::ios::binary) << text;
  }
};

ActionTable table_9421() {
  ActionTable t;
  t.name = "Action_Monster_9421";
  t.paths = {"resource/action/monster/9421_1.pvr.ccz"};
  // Every key of the set gets an empty list first. The two find calls below are dereferenced
  // unchecked and rely on their keys being there.
  for (auto key : keys_of(KeySet::monster)) t.lists.push_back({key, {}});
  // Two rows here and three in the next list, so a reader that used one length for all lists would
  // be noticed. The offsets mix whole numbers with fractions such as -0.05 to exercise both number
  // forms in the written text.
  t.find(*AnimationKey::parse("run_up"))->assign({{0, 0, 214, 262, -33, -23, 0, 1}, {216, 0, 220, 300, 10, 2, 1, 1}});
  t.find(*AnimationKey::parse("run_upright"))->assign(3, {0, 0, 214, 262, -0.05, 10.25, 0, 1});
  return t;
}

TEST(Loader, ReadsAModuleByPathAndWritesTheSameBytes) {
  TempResources res;
  std::string text = write_action_table(table_9421());
  res.write("config/action/monster/9421.lua", text);
  TableSource source(res.dir);
  std::vector<FormIssue> forms;
  ActionTable t = source.action_table("config/action/monster/9421", &forms);
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(t.find("run_up")->size(), 2u);  // each list read by its own length
  EXPECT_EQ(t.find("run_upright")->size(), 3u);
  EXPECT_EQ(t.find("run_upright")->at(0).offset_x, -0.05);
  // A null pointer means the table has no such key. An empty list, as for attack1_up below, means
  // the key is present without rows.
  EXPECT_EQ(t.find("ready_up"), nullptr);
  EXPECT_TRUE(t.find("attack1_up")->empty());
  EXPECT_EQ(write_action_table(t), text);
  // The module cache keeps the table under its exact path.
  EXPECT_TRUE(source.host().is_loaded("config/action/monster/9421"));
}

TEST(Loader, IconAtlasLandsInGameConfigAndNeedsIt) {
  TempResources res;
  IconAtlas a;
  a.slot = "Icon_Items";
  a.paths = {"UI/itemIcon/Items_1.png", "UI/itemIcon/Items_2.png", "UI/itemIcon/Items_3.png"};
  // The last number is the page, counted from 1, so this item's 2 selects the second path,
  // Items_2.png.
  a.items.push_back({10251, {300, 200, 62, 64, -3, 5, 0, 2}});
  std::string text = write_icon_atlas(a);
  res.write("UI/itemIcon/Items.lua", text);
  {
    TableSource source(res.dir);
    IconAtlas read = source.icon_atlas("UI/itemIcon/Items");
    ASSERT_NE(read.find(10251), nullptr);
    EXPECT_EQ(read.page_file(*read.find(10251)), "UI/itemIcon/Items_2.png");
    EXPECT_EQ(read.find(10251)->offset_x, -3);
    EXPECT_EQ(write_icon_atlas(read), text);
  }
  TableSource without(res.dir);
  // An icon module returns nothing and assigns into the GameConfig table. With the global set to
  // nil that assignment has no table to write to, so the load throws, and the last check shows
  // that the loader did not create the global itself.
  without.host().set_global("GameConfig", script::Value());
  EXPECT_THROW(without.icon_atlas("UI/itemIcon/Items"), script::ScriptError);
  EXPECT_TRUE(without.host().global("GameConfig").is_nil());
}

TEST(Loader, ClearErrorsForMissingAndMisshapenModules) {
  TempResources res;
  // The row has three numbers where eight are needed. The message checked below names the module,
  // the key, the row counted from 1 and both counts.
  res.write("config/action/monster/1.lua", "return { paths = { \"a\" }, stand_up = { { 1, 2, 3 } } }\n");
  res.write("config/action/monster/2.lua", "local t = 5\nreturn t\n");
  TableSource source(res.dir);
  try {
    source.action_table("config/action/monster/1");
    FAIL();
  } catch (const AtlasFormatError& e) {
    EXPECT_EQ(std::string(e.what()), "config/action/monster/1: stand_up row 1: expected 8 numbers, found 3 entries");
  }
  // Module 2 runs but returns the number 5 instead of a table, which is an error of form. Module 3
  // was never written, so its error comes from the script host and has another type.
  EXPECT_THROW(source.action_table("config/action/monster/2"), AtlasFormatError);
  EXPECT_THROW(source.action_table("config/action/monster/3"), script::ScriptError);
}

// What a module gives the typed loader and the scripts: the table's bytes as
// written again, its notes, the value `require` returns (for an atlas, what it
// stored in `GameConfig`), or the error.
struct Loaded {
  // A throw leaves the fields set before it as they were, so error can stand beside notes or bytes
  // already gathered.
  std::string bytes;
  std::vector<FormIssue> forms;
  Value value;
  std::string error;
};

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool is_icons(const std::string& module) { return module.rfind("UI/itemIcon/", 0) == 0; }

// The order matters: the typed loader runs before the scripts' value is taken. If require came
// first, its value would already be in the cache and the typed loader would not read the file
// itself.
Loaded load(script::Host& host, const std::string& module) {
  Loaded out;
  try {
    if (is_icons(module)) {
      out.bytes = write_icon_atlas(load_icon_atlas(host, module, &out.forms));
      // The prefix UI/itemIcon/ is 12 characters long, so UI/itemIcon/Items leaves Items. The slot
      // looked up follows from the module's path, not from the slot the module assigned.
      out.value = host.global("GameConfig").get(Value(table_name(TableKind::icons, module.substr(12))));
    } else {
      out.bytes = write_action_table(load_action_table(host, module, &out.forms));
      out.value = host.require(module);
    }
  } catch (const std::exception& e) {
    // Script errors and format errors both end up as plain text, so the two routes can be compared
    // by message.
    out.error = e.what();
  }
  return out;
}

// The same module read by the host's data-module reader alone and converted,
// as scripts read it.
Loaded load_as_scripts_do(const fs::path& resources, const std::string& module) {
  TableSource source(resources);
  try {
    source.host().require(module);
  } catch (const std::exception& e) {
    // When the host cannot read the module, only the message is kept and the typed loader is not
    // tried.
    return {{}, {}, {}, e.what()};
  }
  // The cache now holds the scripts' value, so the typed loader inside load converts that value
  // instead of reading the file.
  return load(source.host(), module);
}

// Keys are listed in the order for_each visits them, so comparing two lists also compares
// iteration order. A value that is not a table gives an empty list.
std::vector<std::string> top_keys(const Value& v) {
  std::vector<std::string> keys;
  if (v.is_table()) v.as_table().for_each([&](const Value& k, const Value&) { keys.push_back(k.to_text()); });
  return keys;
}

void expect_same(const Loaded& typed, const Loaded& scripts, const std::string& what) {
  EXPECT_EQ(typed.error, scripts.error) << what;
  EXPECT_EQ(typed.bytes, scripts.bytes) << what;
  // Stops this helper when the counts differ, because the loop below indexes both lists with one
  // counter.
  ASSERT_EQ(typed.forms.size(), scripts.forms.size()) << what;
  for (std::size_t i = 0; i < typed.forms.size(); ++i)
    EXPECT_EQ(typed.forms[i].message, scripts.forms[i].message) << what;
  script::testing::DeepCompare deep;
  EXPECT_TRUE(deep.equal(typed.value, scripts.value)) << what << ": " << deep.why();
  EXPECT_EQ(top_keys(typed.value), top_keys(scripts.value)) << what;
}

TEST(Loader, ShippedModulesReadAsScriptsReadThem) {
  int modules = 0;
  for (const char* folder : {"config/action", "UI/itemIcon"}) {
    for (const auto& file : fs::recursive_directory_iterator(fs::path(STARTLINE_RES_DIR) / folder)) {
      if (file.path().extension() != ".lua") continue;
      // Turns a file path into the name scripts use: config/action/monster/9421.lua under the
      // resource folder becomes config/action/monster/9421, with forward slashes on every
      // platform.
      std::string module = fs::relative(file.path(), STARTLINE_RES_DIR).replace_extension().generic_string();
      TableSource source(STARTLINE_RES_DIR);
      if (!is_icons(module)) {
        // Loaded once ahead of the comparison, because load ends with require, which replaces the
        // typed table in the cache.
        load_action_table(source.host(), module);
        // Read in their written form, they wait in the cache as typed tables.
        EXPECT_NE(source.host().compact_module(module), nullptr) << module;
      }
      expect_same(load(source.host(), module), load_as_scripts_do(STARTLINE_RES_DIR, module), module);
      ++modules;
    }
  }
  // The fixed count keeps the test from passing when a folder is empty or modules go missing. It
  // has to change whenever a module is added or removed.
  EXPECT_EQ(modules, 107);
}

TEST(Loader, ScriptsAndTheTypedLoaderShareOneCacheEntry) {
  TempResources res;
  res.write("config/action/monster/9421.lua", write_action_table(table_9421()));
  const std::string module = "config/action/monster/9421";
  TableSource source(res.dir);
  load_action_table(source.host(), module);
  Value first = source.host().require(module);
  EXPECT_EQ(source.host().compact_module(module), nullptr);  // the value took the typed table's place
  EXPECT_EQ(source.host().require(module), first);           // the same table every time
  // A change a script makes is what the client reads afterwards.
  first.get(Value("run_up")).as_table().set(Value(1), first.get(Value("run_upright")).get(Value(1)));
  // The script's change put the first run_upright row in place of the first run_up row, so
  // offset_x goes from -33 to -0.05. Reading -33 here would mean the file or an old typed copy was
  // used.
  EXPECT_EQ(load_action_table(source.host(), module).find("run_up")->at(0).offset_x, -0.05);

  // A module the host finds before the file is loaded the host's way.
  TableSource shadowed(res.dir);
  // The native module has the same name as the file but holds only one list, stand_up. A count of
  // 1 proves that it was used, since the file carries the whole monster key set.
  shadowed.host().register_native_module(module, [](script::Host&) {
    return script::record({{"paths", script::array({})}, {"stand_up", script::array({})}});
  });
  EXPECT_EQ(load_action_table(shadowed.host(), module).lists.size(), 1u);
}

// Texts in and out of the written form: whichever reader takes each, the typed
// table, its notes, the scripts' value and the errors are those of the host's
// data-module reader.
TEST(Loader, EveryFormReadsAsTheDataModuleReaderReadsIt) {
  const char* row = "{ 0, 0, 214, 262, -33.0, -23.5, 0, 1 }";
  auto module = [&](std::string body) {
    std::string text = body;
    // Replaces each ROW with the sample row until none is left. The loop ends because the sample
    // row does not contain ROW itself.
    for (std::size_t at; (at = text.find("ROW")) != std::string::npos;) text.replace(at, 3, row);
    return text;
  };
  // Each case pairs a label with a module text, and no expected result is given: both routes must
  // agree, on the error message too. In the returned case the C++ text yields the Lua escape \50,
  // character code 50, so that path reads p2.
  const std::vector<std::pair<const char*, std::string>> actions = {
      {"written",
       module("local T =\n{\n\tpaths = {\n\t\t[1] = \"p1\",\n\t},\n\tstand_up = {\n\t\tROW,\n\t},\n\n}\n\nreturn T\n")},
      {"returned", module("return { paths = { 'p1', \"p\\50\" }; run_up = { ROW; ROW }, stand_up = {} }")},
      {"comments", module("-- t\nlocal T = { --[[ x ]] paths = { [1] = [[p1]] }, stand_up = { ROW } } return T;")},
      {"paths later", module("return { stand_up = { ROW }, paths = { 'p1' } }")},
      {"paths mixed", module("return { paths = { [1] = 'a', 'b' }, stand_up = { ROW } }")},
      {"key twice", module("return { paths = { 'p1' }, stand_up = { ROW }, stand_up = {} }")},
      {"key in brackets", module("return { paths = { 'p1' }, ['stand_up'] = { ROW } }")},
      {"global", module("T = { paths = { 'p1' }, stand_up = { ROW } } return T")},
      {"other local", module("local T = { paths = { 'p1' } } local U = T return U")},
      {"hexadecimal and signs", "return { paths = { 'p1' }, stand_up = { { 0x10, -0, 2, 3, -0.0, 1e1, 0, 1 } } }"},
      {"number forms", "return { paths = { 'p1' }, stand_up = { { 1.0, 0, 2, 3, 4, 5.5, 0, 1 } } }"},
      {"short row", module("return { paths = { 'p1' }, stand_up = { ROW, { 1, 2 } } }")},
      {"not a key", module("return { paths = { 'p1' }, stand_left = { ROW } }")},
      {"no paths", module("return { stand_up = { ROW } }")},
      {"operator", "return { paths = { 'p1' }, stand_up = { { 1 + 1, 0, 2, 3, 4.0, 5.5, 0, 1 } } }"},
      {"unfinished", "return { paths = { 'p1' }, stand_up = { { 1, 0, 2"},
      {"stray symbol", "return { paths = { 'p1' } @ }"},
  };
  for (const auto& [name, text] : actions) {
    TempResources res;
    res.write("config/action/monster/1.lua", text);
    // The module path is the same for every case, so each needs a fresh folder and a fresh host. A
    // reused host would answer from its cache with the previous text.
    TableSource source(res.dir);
    expect_same(load(source.host(), "config/action/monster/1"), load_as_scripts_do(res.dir, "config/action/monster/1"),
                name);
  }
  const char* item = "{ 945, 1483, 56, 54, -3, 5, 1, 2 }";
  const std::vector<std::pair<const char*, std::string>> atlases = {
      {"written",
       std::string("GameConfig.Icon_Items = {\n    paths = {\n        [1] = \"p1\",\n    },\n    i10287 = ") + item +
           ",\n}\n"},
      {"other slot", std::string("GameConfig.Icon_Other = { paths = { 'p1' }, i10287 = ") + item + " }"},
      {"item twice", std::string("GameConfig.Icon_Items = { paths = { 'p1' }, i1 = ") + item + ", i1 = " + item + " }"},
      {"offset with a point", "GameConfig.Icon_Items = { paths = { 'p1' }, i1 = { 1, 2, 3, 4, -3.0, 5, 0, 1 } }"},
  };
  for (const auto& [name, text] : atlases) {
    TempResources res;
    res.write("UI/itemIcon/Items.lua", text);
    TableSource source(res.dir);
    expect_same(load(source.host(), "UI/itemIcon/Items"), load_as_scripts_do(res.dir, "UI/itemIcon/Items"), name);
  }
}

}  // namespace
}  // namespace startline::atlas
