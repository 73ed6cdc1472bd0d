// The monster tables 10229 to 19265 as the game's code reads them: each
// module's value through the script host, list lengths from the lists
// themselves, pages from each row.
#include <gtest/gtest.h>

#include <set>

#include "atlas/loader.h"

namespace startline::atlas {
namespace {

// Checks shipped monster tables mostly through the values that scripts receive from require. The
// helpers go from table to key to row, counting rows and fields from 1 as Lua does, and row copies
// the eight fields into a vector counted from 0. Repeated calls for one id are cheap because the
// host caches the module. One test uses the typed loader instead, for page files and frame
// comparison.
class Monsters3104 : public ::testing::Test {
 protected:
  script::Value table(const std::string& id) { return source.host().require("config/action/monster/" + id); }
  // The eight numbers of one row, as the reader sees them.
  std::vector<double> row(const std::string& id, const char* key, int n) {
    script::Value r = table(id).get(key).get(n);
    std::vector<double> out;
    for (int i = 1; i <= 8; ++i) out.push_back(r.get(i).as_number());
    return out;
  }
  std::size_t rows(const std::string& id, const char* key) { return table(id).get(key).as_table().length(); }

  TableSource source{STARTLINE_RES_DIR};
};

TEST_F(Monsters3104, NineteenTwoSixtyFiveHasOnlyStandFrames) {
  script::Value t = table("19265");
  ASSERT_TRUE(t.get("run_up").is_table());  // present and empty, not absent
  EXPECT_EQ(rows("19265", "run_up"), 0u);
  EXPECT_EQ(rows("19265", "attack1_down"), 0u);
  EXPECT_TRUE(t.get("ready_up").is_nil());
  EXPECT_TRUE(t.get("stand_left").is_nil());
  ASSERT_EQ(rows("19265", "stand_up"), 4u);
  for (int n = 1; n <= 4; ++n) {
    auto up = row("19265", "stand_up", n);
    EXPECT_EQ(up, row("19265", "stand_down", n)) << n;
    // Skipping x and y leaves width, height, both offsets, the turned flag and the page, which are
    // the same in all four rows.
    EXPECT_EQ(std::vector<double>(up.begin() + 2, up.end()), (std::vector<double>{400, 400, -10, 30, 0, 1})) << n;
    // Pictures are 400 wide, so one at 0 ends at 400 and the next begins at 402, leaving a gap of
    // two. The same holds for y below.
    EXPECT_TRUE(up[0] == 0 || up[0] == 402) << n;
    EXPECT_TRUE(up[1] == 0 || up[1] == 402) << n;
  }
}

TEST_F(Monsters3104, TenTwoSeventyOneOneByOneFrameAndPages) {
  ActionTable t = source.action_table("config/action/monster/10271");
  const auto* up = t.find("attack1_up");
  ASSERT_TRUE(up);
  ASSERT_EQ(up->size(), 6u);
  // Index 5 is the sixth and last row, which the size check above guarantees to exist.
  const AtlasFrame& tiny = (*up)[5];
  EXPECT_EQ(std::pair(tiny.width, tiny.height), std::pair(1, 1));
  EXPECT_EQ(std::pair(tiny.offset_x, tiny.offset_y), std::pair(-95.5, 201.5));
  EXPECT_EQ(t.page_file(tiny), "resource/action/monster/10271_1.pvr.ccz");
  EXPECT_EQ((*t.find("attack2_up"))[5], tiny);
  std::set<int> pages;
  for (const auto& f : *up) pages.insert(f.page);
  EXPECT_EQ(pages, (std::set<int>{1, 3}));  // one animation, two page files
}

TEST_F(Monsters3104, TenTwoSeventyOneStandDownShowsOnePictureTwice) {
  auto first = row("10271", "stand_down", 1), second = row("10271", "stand_down", 2);
  EXPECT_EQ(first[7], 2);  // page 2
  // Index 5, the vertical offset, is left out because it is the one field that differs: 81 in the
  // first row and 85 in the second.
  for (int field : {0, 1, 2, 3, 4, 6, 7}) EXPECT_EQ(first[field], second[field]) << field;
  EXPECT_EQ(first[5], 81);
  EXPECT_EQ(second[5], 85);
}

TEST_F(Monsters3104, AttackTwoRepeatsAttackOne) {
  for (const char* id : {"10229", "10230", "10231", "10271"})
    for (const char* facing : {"up", "upright", "right", "downright", "down"}) {
      std::string a1 = std::string("attack1_") + facing, a2 = std::string("attack2_") + facing;
      // Both lengths are checked before any row is read, since the loop below asks for rows 1 to 6
      // in both lists.
      ASSERT_EQ(rows(id, a1.c_str()), 6u) << id << " " << facing;
      ASSERT_EQ(rows(id, a2.c_str()), 6u) << id << " " << facing;
      for (int n = 1; n <= 6; ++n) EXPECT_EQ(row(id, a1.c_str(), n), row(id, a2.c_str(), n)) << id << " " << facing << " " << n;
    }
}

}  // namespace
}  // namespace startline::atlas
