// The shipped icon atlases and hair tables, loaded by module path as the
// client loads them.
#include <gtest/gtest.h>

#include <set>

#include "atlas/checker.h"
#include "atlas/loader.h"
#include "platform/script/reader.h"
#include "atlas_fixture.h"

namespace startline::atlas {
namespace {

namespace fs = std::filesystem;

// Checks the packaged tables in two ways: check_resources measures them against the built-in
// catalogue, and a TableSource loads single atlases and hair tables whose rows are compared with
// fixed figures. The source also exposes the script host, which lets a test look at the globals
// that loading filled. The offset test needs neither, as it reads a small module from a string.
// Failures in a report are turned into test failures one by one, so a single run shows them
// together.
class Shipped : public ::testing::Test {
 protected:
  TableSource source{STARTLINE_RES_DIR};
};

TEST_F(Shipped, EveryTableHoldsItsFormatAndFigures) {
  CheckReport report = check_resources(builtin_catalogue(), STARTLINE_RES_DIR);
  for (const auto& f : report.failures) ADD_FAILURE() << f.text();
  // An empty failure list alone would also fit a run that skipped tables, so the number checked
  // must match the catalogue.
  EXPECT_EQ(report.checked.size(), builtin_catalogue().tables.size());
}

// A table whose figures speak of others is checked with them read beside it,
// and only it is reported on; without them the check fails and names them.
TEST_F(Shipped, ATableIsCheckedAgainstTheTablesItSpeaksOf) {
  for (const char* id : {"9426", "6803", "ItemsSmall"}) {
    CheckReport report = check_resources(builtin_catalogue(), STARTLINE_RES_DIR, {id});
    for (const auto& f : report.failures) ADD_FAILURE() << id << ": " << f.text();
    EXPECT_EQ(report.checked, std::vector<std::string>{id});
  }
  // This folder holds just two modules, so table 9401, which the figures of 9426 refer to, cannot
  // be loaded from it.
  test_atlas::TempDir dir;
  for (const char* module : {"config/action/monster/9426.lua", "config/action/monster/9427.lua"})
    test_atlas::write_file(dir.path / module, test_atlas::read_file(fs::path(STARTLINE_RES_DIR) / module));
  CheckReport report = check_resources(builtin_catalogue(), dir.path, {"9426"});
  bool names_missing = false;
  // Other failures may stand beside the expected one, so the flag stays set once a load failure
  // for 9401 has been seen.
  for (const auto& f : report.failures) names_missing = names_missing || (f.table == "9401" && f.figure == "load");
  EXPECT_TRUE(names_missing);
  EXPECT_EQ(report.checked, std::vector<std::string>{"9426"});
}

TEST_F(Shipped, LargeAndSmallIcons) {
  IconAtlas large = source.icon_atlas("UI/itemIcon/Items");
  IconAtlas small = source.icon_atlas("UI/itemIcon/ItemsSmall");
  // The atlases live in GameConfig under their keys.
  EXPECT_TRUE(source.host().global("GameConfig").get("Icon_Items").is_table());
  // Looked at after both loads, so this also shows that the second atlas did not push the first
  // out of GameConfig.
  EXPECT_TRUE(source.host().global("GameConfig").get("Icon_ItemsSmall").is_table());
  ASSERT_EQ(large.paths.size(), 3u);
  const AtlasFrame* big = large.find(10251);
  const AtlasFrame* little = small.find(10251);
  ASSERT_TRUE(big && little);
  EXPECT_EQ(big->page, 2);
  EXPECT_EQ(large.page_file(*big), "UI/itemIcon/Items_2.png");
  EXPECT_EQ(std::pair(big->width, big->height), std::pair(62, 64));
  EXPECT_EQ(little->page, 1);
  EXPECT_EQ(std::pair(little->width, little->height), std::pair(31, 33));
  const AtlasFrame* turned = large.find(10287);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->rotated, 1);
  EXPECT_EQ(std::pair(turned->width, turned->height), std::pair(56, 54));
  // A turned picture swaps its sides on the page: width 56 and height 54 cover 999 - 945 = 54
  // across and 1539 - 1483 = 56 down.
  EXPECT_EQ(turned->rect(), (PageRect{945, 1483, 999, 1539}));
  // Both lists go on without a gap past their given rows, and every page of
  // both atlases holds pictures.
  for (const IconAtlas* atlas : {&large, &small}) {
    ASSERT_EQ(atlas->items.size(), 150u);
    std::set<int> pages;
    for (std::size_t i = 0; i < atlas->items.size(); ++i) {
      // Ids run on from 10251 by position, so row 149 is 10400, and 10401 below is the first id
      // past the end.
      EXPECT_EQ(atlas->items[i].item, 10251 + static_cast<int>(i));
      pages.insert(atlas->items[i].frame.page);
    }
    // As many different page numbers as paths means that no page is left without a picture.
    EXPECT_EQ(pages.size(), atlas->paths.size());
    EXPECT_EQ(atlas->find(10401), nullptr);  // no icon in that atlas
  }
  EXPECT_EQ(large.find(10289)->page, 1);
  EXPECT_EQ(large.find(10400)->page, 3);
  for (int item = 10251; item <= 10288; ++item) {
    const AtlasFrame *l = large.find(item), *s = small.find(item);
    ASSERT_TRUE(l && s) << item;
    // Large icons are about twice the small ones, give or take a tenth. For 10251 the small 31 x
    // 33 allows a width of 55.8 to 68.2 and a height of 59.4 to 72.6, and the large one is 62 x
    // 64.
    EXPECT_GE(l->width, 1.8 * s->width) << item;
    EXPECT_LE(l->width, 2.2 * s->width) << item;
    EXPECT_GE(l->height, 1.8 * s->height) << item;
    EXPECT_LE(l->height, 2.2 * s->height) << item;
  }
}

TEST(IconOffsets, WholeAndDecimalFormsReadAlike) {
  script::Table globals;
  auto read = [&](const char* offset) {
    std::string module = std::string("return { i1 = { 0, 0, 4, 4, ") + offset + ", 0, 0, 1 } }";
    // Script tables count from one, so index 5 is the offset spliced in after the four leading
    // numbers.
    return script::read_data_module(module, "m", globals).get("i1").get(5);
  };
  EXPECT_EQ(read("-3"), read("-3.0"));
  EXPECT_EQ(read("-3").as_number(), -3);
}

TEST_F(Shipped, HairTables) {
  ActionTable a = source.action_table("config/action/hair/12700");
  ActionTable b = source.action_table("config/action/hair/13700");
  EXPECT_EQ(a.name, "Action_douli_12700");
  EXPECT_EQ(a.paths, std::vector<std::string>{"resource/action/hair/12700_1.pvr.ccz"});
  ASSERT_EQ(a.lists.size(), 30u);
  for (const ActionTable* t : {&a, &b}) {
    for (Facing f : kFacings) {
      const auto* ready = t->find({ActionName::ready, f});
      const auto* attack1 = t->find({ActionName::attack1, f});
      ASSERT_TRUE(ready && attack1);
      // Guards the front() call below, which is undefined on an empty list.
      ASSERT_EQ(ready->size(), 1u);
      EXPECT_EQ(ready->front(), attack1->front());  // the ready pose is the first frame of the first attack
      EXPECT_EQ(t->find({ActionName::dead, f})->size(), 1u);
    }
    for (const auto& l : t->lists) {
      for (const auto& r : l.frames) {
        // Works one way only: a negative offset_y may occur in these two lists and nowhere else,
        // but they need not have one.
        if (r.offset_y < 0) {
          EXPECT_TRUE(l.key.text() == "dead_downright" || l.key.text() == "dead_down") << l.key.text();
        }
      }
    }
  }
  for (std::size_t i = 0; i < a.lists.size(); ++i) {
    // Keys agree position by position, and lengths too, so a key and row number that fit the first
    // table fit the second.
    EXPECT_EQ(a.lists[i].key, b.lists[i].key);
    EXPECT_EQ(a.lists[i].frames.size(), b.lists[i].frames.size()) << a.lists[i].key.text();
  }
  int turned = 0, reach_x = 0, reach_y = 0;
  for (const auto& l : b.lists)
    for (const auto& r : l.frames) {
      turned += r.rotated;
      // Tracks the farthest corner of the rects, which gives the smallest area from the page
      // origin that holds them: 256 x 324.
      reach_x = std::max(reach_x, r.rect().x1);
      reach_y = std::max(reach_y, r.rect().y1);
    }
  EXPECT_EQ(turned, 50);
  EXPECT_EQ(std::pair(reach_x, reach_y), std::pair(256, 324));
  const AtlasFrame& dead_right = a.find({ActionName::dead, Facing::right})->front();
  EXPECT_EQ(std::pair(dead_right.offset_x, dead_right.offset_y), std::pair(67.0, 6.0));
}

}  // namespace
}  // namespace startline::atlas
