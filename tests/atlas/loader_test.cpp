// Loading table modules by path through the script host, as the client does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atlas/loader.h"
#include "atlas/writer.h"
#include "platform/script/error.h"

namespace startline::atlas {
namespace {

namespace fs = std::filesystem;

struct TempResources {
  fs::path dir = fs::temp_directory_path() / ("atlas-loader-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempResources() { fs::create_directories(dir); }
  ~TempResources() { fs::remove_all(dir); }
  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative, std::ios::binary) << text;
  }
};

ActionTable table_9421() {
  ActionTable t;
  t.name = "Action_Monster_9421";
  t.paths = {"resource/action/monster/9421_1.pvr.ccz"};
  for (auto key : keys_of(KeySet::monster)) t.lists.push_back({key, {}});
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
  without.host().set_global("GameConfig", script::Value());
  EXPECT_THROW(without.icon_atlas("UI/itemIcon/Items"), script::ScriptError);
  EXPECT_TRUE(without.host().global("GameConfig").is_nil());
}

TEST(Loader, ClearErrorsForMissingAndMisshapenModules) {
  TempResources res;
  res.write("config/action/monster/1.lua", "return { paths = { \"a\" }, stand_up = { { 1, 2, 3 } } }\n");
  res.write("config/action/monster/2.lua", "local t = 5\nreturn t\n");
  TableSource source(res.dir);
  try {
    source.action_table("config/action/monster/1");
    FAIL();
  } catch (const AtlasFormatError& e) {
    EXPECT_EQ(std::string(e.what()), "config/action/monster/1: stand_up row 1: expected 8 numbers, found 3 entries");
  }
  EXPECT_THROW(source.action_table("config/action/monster/2"), AtlasFormatError);
  EXPECT_THROW(source.action_table("config/action/monster/3"), script::ScriptError);
}

}  // namespace
}  // namespace startline::atlas
