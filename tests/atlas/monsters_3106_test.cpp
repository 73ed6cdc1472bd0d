// The monster tables 6801 to 8013 as the game's code reads them: the
// stand-and-run key set, two tables that are one animation under two ids, and
// offsets in tenths kept as written.
#include <gtest/gtest.h>

#include "atlas/loader.h"

namespace startline::atlas {
namespace {

// Checks shipped tables of two kinds: some carry only stand and run lists, others also have the
// two attacks. The fixture reads a module either as the script value or as a typed table, and both
// views share one host. When a test takes the script value first, the typed table is converted
// from that cached value. The names below are the ten attack keys that stand-and-run tables must
// lack.
const char* const kAttackKeys[] = {"attack1_up",   "attack1_upright", "attack1_right",   "attack1_downright", "attack1_down",
                                   "attack2_up",   "attack2_upright", "attack2_right",   "attack2_downright", "attack2_down"};

class Monsters3106 : public ::testing::Test {
 protected:
  script::Value module(const std::string& id) { return source.host().require("config/action/monster/" + id); }
  ActionTable table(const std::string& id) { return source.action_table("config/action/monster/" + id); }
  TableSource source{STARTLINE_RES_DIR};
};

TEST_F(Monsters3106, StandAndRunTablesHaveNoAttackKeyAtAll) {
  for (const char* id : {"6801", "6802", "6803", "6804"}) {
    SCOPED_TRACE(id);
    script::Value t = module(id);
    for (const char* key : kAttackKeys) EXPECT_TRUE(t.get(key).is_nil()) << key;  // absent, not empty
    ActionTable a = table(id);
    // Two actions in five facings give ten lists. The front and back checks also fix their order,
    // from stand_up to run_down.
    ASSERT_EQ(a.lists.size(), 10u);
    EXPECT_EQ(a.lists.front().key.text(), "stand_up");
    EXPECT_EQ(a.lists.back().key.text(), "run_down");
    for (const auto& l : a.lists) EXPECT_EQ(l.frames.size(), 4u) << l.key.text();
  }
}

TEST_F(Monsters3106, TheFirstStandUpRowOf6801) {
  ActionTable t = table("6801");
  const AtlasFrame& f = t.find("stand_up")->at(0);
  EXPECT_EQ(f, (AtlasFrame{943, 684, 122, 210, 13.0, 27.0, 1, 1}));
  // The end points follow from the turned size: 943 + 210 = 1153 and 684 + 122 = 806.
  EXPECT_EQ(f.rect(), (PageRect{943, 684, 1153, 806}));  // turned: 210 along x, 122 along y
  EXPECT_EQ(t.page_file(f), "resource/action/monster/6801_1.pvr.ccz");
}

TEST_F(Monsters3106, CopiesYieldTheSameRowsFromTheirOwnPage) {
  // Each pair names the copy first and the table it repeats second.
  for (auto [copy, original] : {std::pair{"6804", "6803"}, std::pair{"8013", "8012"}}) {
    SCOPED_TRACE(copy);
    ActionTable a = table(copy), b = table(original);
    // The lists are compared by index, so the counts must match before the loop. Keys are compared
    // at each index too, which makes a different order fail.
    ASSERT_EQ(a.lists.size(), b.lists.size());
    for (std::size_t i = 0; i < a.lists.size(); ++i) {
      EXPECT_EQ(a.lists[i].key, b.lists[i].key);
      EXPECT_EQ(a.lists[i].frames, b.lists[i].frames) << a.lists[i].key.text();
    }
    EXPECT_EQ(a.name, std::string("Action_Monster_") + copy);
    EXPECT_EQ(a.paths, std::vector<std::string>{std::string("resource/action/monster/") + copy + "_1.pvr.ccz"});
    // Equal rows carry equal page numbers, yet each table resolves page 1 through its own paths,
    // so the copy points to its own file.
    EXPECT_EQ(a.page_file(a.lists[0].frames[0]), a.paths[0]);
    EXPECT_NE(a.paths, b.paths);
  }
}

TEST_F(Monsters3106, AttackTwoOfTheMonsterKeySet) {
  ActionTable t8010 = table("8010");
  ASSERT_EQ(t8010.find("attack1_up")->size(), 6u);
  EXPECT_EQ(*t8010.find("attack2_up"), *t8010.find("attack1_up"));
  ActionTable t8012 = table("8012");
  ASSERT_EQ(t8012.find("attack2_down")->size(), 1u);
  // The reference points into t8012, so the table is kept in a named variable for as long as the
  // frame is used.
  const AtlasFrame& first = t8012.find("attack2_down")->at(0);
  EXPECT_EQ(first, t8012.find("attack1_down")->at(0));
  EXPECT_EQ(first.rotated, 1);
  // A turned picture lies on its side, so its extent along x is its height.
  EXPECT_EQ(first.rect().extent_x(), first.height);
}

TEST_F(Monsters3106, TenthsAreKeptAsWritten) {
  script::Value first = module("8010").get("stand_up").get(1);
  // Exact comparison works because the number read from the text 30.8 and the literal here round
  // to the same double. A value that had passed through a narrower type would differ.
  EXPECT_EQ(first.get(5).as_number(), 30.8);
  EXPECT_EQ(first.get(6).as_number(), 61.4);
  // The sixth attack1 row is drawn like the fourth stand row, from a picture of its own.
  ActionTable t = table("8010");
  for (const char* facing : {"up", "upright", "right", "downright", "down"}) {
    // Index 5 is the sixth attack row and index 3 the fourth stand row. Size and offsets agree,
    // while same_picture shows they are cut from different places.
    const AtlasFrame& a = t.find(std::string("attack1_") + facing)->at(5);
    const AtlasFrame& s = t.find(std::string("stand_") + facing)->at(3);
    EXPECT_EQ(std::tuple(a.width, a.height, a.offset_x, a.offset_y), std::tuple(s.width, s.height, s.offset_x, s.offset_y)) << facing;
    EXPECT_FALSE(a.same_picture(s)) << facing;
  }
}

TEST_F(Monsters3106, A8011PictureWhollyAboveTheAnchorPoint) {
  ActionTable t = table("8011");
  Placement p = t.find("attack1_down")->at(2).placement();
  // The bottom edge lies 2.6 above the anchor point, so the picture cannot contain it. The edge is
  // computed from offset and size, which can leave a rounding error, hence the tolerance.
  EXPECT_NEAR(p.bottom, 2.6, 1e-9);
  EXPECT_FALSE(p.contains_anchor());
  EXPECT_NEAR(t.find("attack1_right")->at(0).placement().left, -0.5, 1e-9);
}

}  // namespace
}  // namespace startline::atlas
