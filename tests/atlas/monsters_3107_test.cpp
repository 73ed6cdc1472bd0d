// The monster tables 9001 to 90806 as the game's code reads them: one attack
// frame, lists drawn from three pages, pictures above the anchor point.
#include <gtest/gtest.h>

#include <algorithm>

#include "atlas/loader.h"

namespace startline::atlas {
namespace {

// Checks shipped tables through the typed loader only: lengths of attack lists, the page each row
// comes from and where pictures lie around the anchor point. Every call of table returns an
// ActionTable by value, so a test keeps it in a variable before holding references to its lists or
// frames. Positions on a page come from rect, positions around the anchor from placement.
class Monsters3107 : public ::testing::Test {
 protected:
  ActionTable table(const std::string& id) { return source.action_table("config/action/monster/" + id); }
  TableSource source{STARTLINE_RES_DIR};
};

TEST_F(Monsters3107, NineThousandOneAttacksWithOneFrame) {
  ActionTable t = table("9001");
  for (const char* facing : {"up", "upright", "right", "downright", "down"}) {
    const auto& a1 = *t.find(std::string("attack1_") + facing);
    ASSERT_EQ(a1.size(), 1u) << facing;
    EXPECT_EQ(*t.find(std::string("attack2_") + facing), a1) << facing;
  }
  // The minima start at the page size and the maximum at 0, so the first frame replaces them
  // unless it lies exactly at those limits.
  int least_x = 2048, least_y = 2048, reach_y = 0;
  for (const auto& l : t.lists)
    for (const auto& f : l.frames) {
      least_x = std::min(least_x, f.x);
      least_y = std::min(least_y, f.y);
      // Uses the end from rect rather than y + height, because a turned picture extends along y by
      // its width.
      reach_y = std::max(reach_y, f.rect().y1);
    }
  EXPECT_EQ(least_x, 148);
  EXPECT_EQ(least_y, 188);
  EXPECT_EQ(reach_y, 2048);  // ends exactly at the page's edge, none beyond
}

TEST_F(Monsters3107, EachRowOf9005IsCutFromItsOwnPage) {
  ActionTable t = table("9005");
  ASSERT_EQ(t.paths.size(), 3u);
  const auto& right = *t.find("attack1_right");
  std::vector<int> pages;
  for (const auto& f : right) pages.push_back(f.page);
  // The seven numbers follow the rows in order: the second row is cut from page 3 and the fourth
  // from page 2, as the file names below confirm.
  EXPECT_EQ(pages, (std::vector<int>{1, 3, 3, 2, 3, 3, 3}));
  EXPECT_EQ(t.page_file(right[1]), "resource/action/monster/9005_3.pvr.ccz");
  EXPECT_EQ(t.page_file(right[3]), "resource/action/monster/9005_2.pvr.ccz");
  pages.clear();
  for (const auto& f : *t.find("stand_upright")) pages.push_back(f.page);
  EXPECT_EQ(pages, (std::vector<int>{1, 3, 3, 3}));
  ASSERT_EQ(t.find("attack2_right")->size(), 1u);
  EXPECT_EQ(t.find("attack2_right")->at(0), right[0]);
}

TEST_F(Monsters3107, ShorterAttackOf90802) {
  for (const char* id : {"90801", "90802", "90803", "90804", "90805", "90806"}) {
    ActionTable t = table(id);
    EXPECT_EQ(t.find("attack1_up")->size(), std::string(id) == "90802" ? 5u : 7u) << id;
    ASSERT_EQ(t.find("attack2_up")->size(), 1u) << id;
    EXPECT_EQ(t.find("attack2_up")->at(0), t.find("attack1_up")->at(0)) << id;
  }
}

TEST_F(Monsters3107, PicturesBesideAndAboveTheAnchorPoint) {
  // The frame is copied because the table is a temporary that is gone after this statement. A
  // reference would be left dangling.
  const AtlasFrame square = table("90801").find("attack1_down")->at(1);
  EXPECT_EQ(std::tuple(square.width, square.height, square.offset_y, square.rotated), std::tuple(170, 170, 87.0, 0));
  // The offset gives the picture's centre: 87 minus half of 170 is 2, so the bottom edge is two
  // above the anchor point.
  EXPECT_EQ(square.placement().bottom, 2);
  EXPECT_EQ(table("90803").find("attack1_downright")->at(2).placement().bottom, 0);  // on the edge: inside
  ActionTable t = table("9003");
  // Starting at 0 means only negative offsets can lower the result, and the expected least value
  // is -7.
  double least_y = 0;
  int outside = 0;
  for (const auto& l : t.lists)
    for (const auto& f : l.frames) {
      least_y = std::min(least_y, f.offset_y);
      // The test yields true or false and adds 1 or 0, so this counts the frames that miss the
      // anchor point.
      outside += !f.placement().contains_anchor();
    }
  EXPECT_EQ(least_y, -7);  // centre below the anchor point
  EXPECT_EQ(outside, 26);
}

}  // namespace
}  // namespace startline::atlas
