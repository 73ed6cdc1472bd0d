// The monster tables 20036 to 20068 as the game's code reads them: each list
// by its own length, pages from each row, repeated rows as frames of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "atlas/loader.h"

namespace startline::atlas {
namespace {

// Checks list lengths, repeated frames, page use and key sets of these shipped tables. Lengths and
// key counts come from the script value that require returns, while frame comparisons use typed
// tables. The fixture keeps typed tables by id in a map, so a test can hold references to several
// lists at once. This array names the tables that the key check at the end walks through.
const char* const kTables[] = {"20036", "20042", "20043", "20044", "20045", "20046", "20047",
                               "20060", "20061", "20063", "20065", "20067", "20068"};

class Monsters3105 : public ::testing::Test {
 protected:
  script::Value table(const std::string& id) { return source.host().require("config/action/monster/" + id); }
  std::size_t rows(const std::string& id, const std::string& key) { return table(id).get(key).as_table().length(); }
  // Loads a table on first use and then answers from the map. The returned reference stays valid
  // while more tables are added, because std::map does not move its elements. The key must exist,
  // since the result of find is dereferenced unchecked.
  const std::vector<AtlasFrame>& list(const std::string& id, const char* key) {
    auto it = tables.find(id);
    if (it == tables.end()) it = tables.emplace(id, source.action_table("config/action/monster/" + id)).first;
    return *it->second.find(key);
  }

  TableSource source{STARTLINE_RES_DIR};
  std::map<std::string, ActionTable> tables;
};

TEST_F(Monsters3105, EachListIsReadByItsOwnLength) {
  struct Length {
    const char* table;
    const char* key;
    std::size_t rows;
  };
  // Lengths differ within one table: 20043 has lists of 3, 4, 9 and 10 rows. A reader that took
  // one length for a whole table, or one for both attack directions, would fail here.
  for (const auto& l : {Length{"20043", "run_right", 3}, Length{"20043", "run_upright", 4}, Length{"20043", "attack1_down", 9},
                        Length{"20043", "attack2_down", 9}, Length{"20043", "attack1_downright", 10},
                        Length{"20047", "attack1_up", 8}, Length{"20047", "attack2_up", 8}, Length{"20047", "attack1_upright", 9},
                        Length{"20044", "run_up", 9}, Length{"20044", "run_upright", 9}, Length{"20042", "attack1_right", 12},
                        Length{"20065", "run_down", 3}, Length{"20068", "attack1_up", 7}})
    EXPECT_EQ(rows(l.table, l.key), l.rows) << l.table << " " << l.key;
}

TEST_F(Monsters3105, FirstRowTablesHoldOneAttackTwoRow) {
  for (const char* id : {"20065", "20067", "20068"})
    for (const char* facing : {"up", "upright", "right", "downright", "down"}) {
      const auto& a2 = list(id, (std::string("attack2_") + facing).c_str());
      // Guards the index below and pins the rule for these three tables: attack2 holds one row,
      // equal to the first attack1 row.
      ASSERT_EQ(a2.size(), 1u) << id << " " << facing;
      EXPECT_EQ(a2[0], list(id, (std::string("attack1_") + facing).c_str())[0]) << id << " " << facing;
    }
}

TEST_F(Monsters3105, RepeatedRowsAreFramesOfTheirOwn) {
  const auto& upright = list("20042", "attack1_upright");
  const auto& right = list("20042", "attack1_right");
  for (std::size_t i = 0; i < 12; ++i) {
    // Indexes 6 and 7 are rows 7 and 8, the only two where the lists show different pictures. The
    // other ten rows must agree in every field, offsets included.
    if (i == 6 || i == 7) EXPECT_FALSE(upright[i].same_picture(right[i])) << i + 1;
    else EXPECT_EQ(upright[i], right[i]) << i + 1;
  }
  EXPECT_EQ(list("20042", "attack2_right"), right);
  EXPECT_EQ(list("20063", "stand_up")[0], list("20063", "stand_up")[1]);
  EXPECT_EQ(list("20065", "stand_up")[0], list("20065", "stand_up")[3]);
  EXPECT_NE(list("20065", "stand_up")[0], list("20065", "stand_up")[1]);
}

TEST_F(Monsters3105, PagesFilledToTheEdgeAndReadUpright) {
  for (const char* id : {"20060", "20067"}) {
    // Collects the furthest right and bottom ends of the page 1 pictures. The ends come from rect,
    // which takes turned pictures as they lie on the page.
    int x = 0, y = 0;
    for (const auto& l : source.action_table(std::string("config/action/monster/") + id).lists)
      for (const auto& f : l.frames)
        if (f.page == 1) x = std::max(x, f.rect().x1), y = std::max(y, f.rect().y1);
    EXPECT_EQ(std::pair(x, y), std::pair(2048, 2048)) << id;
  }
  // Read as width by height, 20060's turned pictures of page 1 would reach
  // 2288 along x; as they lie, height by width, they end within the page.
  int upright = 0, turned = 0;
  // Only turned pictures of page 1 count here. The same x is extended once by width and once by
  // height, so the two maxima show which reading fits a page 2048 wide.
  for (const auto& l : source.action_table("config/action/monster/20060").lists)
    for (const auto& f : l.frames)
      if (f.page == 1 && f.rotated) upright = std::max(upright, f.x + f.width), turned = std::max(turned, f.x + f.height);
  EXPECT_EQ(upright, 2288);
  EXPECT_LE(turned, 2048);
}

TEST_F(Monsters3105, NoKeyFacesLeft) {
  for (const char* id : kTables) {
    script::Value t = table(id);
    for (const char* key : {"stand_left", "run_upleft", "attack1_downleft", "attack2_left"}) EXPECT_TRUE(t.get(key).is_nil()) << id;
    std::size_t keys = 0;
    // The lookups above try only some left-facing names. The count closes the gap: four actions in
    // five facings make 20 keys, and paths makes 21, so there is no room for another.
    t.as_table().for_each([&](const script::Value&, const script::Value&) { ++keys; });
    EXPECT_EQ(keys, 21u) << id;  // paths and the twenty keys
  }
}

}  // namespace
}  // namespace startline::atlas
