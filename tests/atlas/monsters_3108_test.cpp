// The monster tables 9101 to 9115 as the game's code reads them: lists over
// several pages, one picture shown at two places, equal rows as two frames,
// offsets at full precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "atlas/loader.h"

namespace startline::atlas {
namespace {

// Checks shipped tables through the typed loader: which pages a list draws from, which rows repeat
// a picture, and the range of the offsets. The pages helper reduces a list to the set of its page
// numbers, so order and repetition are lost, and it needs a key that exists. Each test keeps its
// tables in variables, because references to lists and frames point into them. Several tests walk
// through all lists of a table to find extremes.
class Monsters3108 : public ::testing::Test {
 protected:
  ActionTable table(const std::string& id) { return source.action_table("config/action/monster/" + id); }
  std::set<int> pages(const ActionTable& t, const char* key) {
    std::set<int> out;
    for (const auto& f : *t.find(key)) out.insert(f.page);
    return out;
  }
  TableSource source{STARTLINE_RES_DIR};
};

TEST_F(Monsters3108, AttackTwoByTheTable) {
  for (int n = 9101; n <= 9115; ++n) {
    ActionTable t = table(std::to_string(n));
    for (const char* facing : {"up", "upright", "right", "downright", "down"}) {
      const auto& a1 = *t.find(std::string("attack1_") + facing);
      const auto& a2 = *t.find(std::string("attack2_") + facing);
      // In this range only 9115 shortens the second attack to the first row of attack1. The other
      // fourteen tables repeat the whole list.
      if (n == 9115) {
        ASSERT_EQ(a2.size(), 1u);
        EXPECT_EQ(a2[0], a1[0]);
      } else {
        EXPECT_EQ(a2, a1) << n << " " << facing;
      }
    }
  }
}

TEST_F(Monsters3108, ListsDrawnFromAllThreePages) {
  ActionTable t9106 = table("9106");
  for (const char* key : {"attack1_up", "attack1_down", "attack2_up", "attack2_down"})
    EXPECT_EQ(pages(t9106, key), (std::set<int>{1, 2, 3})) << key;
  // Frames on page 3 are noted as key and row counted from 1, so index 0 of stand_up becomes
  // stand_up:1. Comparing the whole set also catches a frame that moves to page 3 unexpectedly.
  std::set<std::string> on_page_3;
  for (const auto& l : t9106.lists)
    for (std::size_t i = 0; i < l.frames.size(); ++i)
      if (l.frames[i].page == 3) on_page_3.insert(l.key.text() + ":" + std::to_string(i + 1));
  EXPECT_EQ(on_page_3, (std::set<std::string>{"stand_up:1", "attack1_up:3", "attack1_down:2", "attack2_up:3", "attack2_down:2"}));
  const AtlasFrame& f = t9106.find("stand_up")->at(0);
  EXPECT_EQ(t9106.page_file(f), "resource/action/monster/9106_3.pvr.ccz");
  ActionTable t9109 = table("9109");
  for (const char* key : {"stand_down", "attack1_downright", "attack1_down"}) EXPECT_EQ(pages(t9109, key), (std::set<int>{1, 2, 3})) << key;
}

TEST_F(Monsters3108, OnePictureAtTwoPlaces) {
  ActionTable t9102 = table("9102");
  const auto& upright = *t9102.find("stand_upright");
  // same_picture holds although the offsets differ, so it compares the place on the page and not
  // where the picture is shown.
  ASSERT_TRUE(upright[2].same_picture(upright[3]));
  // Absolute differences are checked, so the test does not depend on which of the two rows lies
  // further along either axis.
  EXPECT_EQ(std::abs(upright[2].offset_x - upright[3].offset_x), 3);
  EXPECT_EQ(std::abs(upright[2].offset_y - upright[3].offset_y), 1);
  ActionTable t9112 = table("9112");
  const auto& a1 = *t9112.find("attack1_upright");
  ASSERT_TRUE(a1[3].same_picture(a1[4]));
  EXPECT_EQ(a1[3].offset_x, a1[4].offset_x);
  EXPECT_EQ(std::abs(a1[3].offset_y - a1[4].offset_y), 1);
}

TEST_F(Monsters3108, EqualSuccessiveRowsAreTwoFrames) {
  ActionTable t9109 = table("9109"), t9112 = table("9112");
  const auto& run_up = *t9109.find("run_up");
  ASSERT_EQ(run_up.size(), 4u);
  // Rows 2 and 3 are equal in every field, yet the list still has four frames. Merging equal
  // neighbours would shorten it and change the animation.
  EXPECT_EQ(run_up[1], run_up[2]);
  const auto& stand_up = *t9112.find("stand_up");
  ASSERT_EQ(stand_up.size(), 4u);
  EXPECT_EQ(stand_up[1], stand_up[2]);
}

TEST_F(Monsters3108, OffsetsAtFullPrecision) {
  struct Case {
    const char* id;
    bool x_axis;
    double least, greatest;
  };
  // The flag chooses the axis: true measures offset_x, false offset_y. For 9104 the vertical
  // offsets must run from exactly -39.75 to 116.75.
  for (const Case& c : {Case{"9107", true, -36.6, 52.15}, Case{"9104", false, -39.75, 116.75}, Case{"9112", true, -134, 155},
                        Case{"9113", true, 42.15, 83.25}}) {
    ActionTable t = table(c.id);
    // Both starting values lie far outside the offsets, so the first frame replaces them.
    double least = 1e9, greatest = -1e9;
    for (const auto& l : t.lists)
      for (const auto& f : l.frames) {
        least = std::min(least, c.x_axis ? f.offset_x : f.offset_y);
        greatest = std::max(greatest, c.x_axis ? f.offset_x : f.offset_y);
      }
    // Compared exactly, without a tolerance, so an offset rounded to tenths or stored in a
    // narrower type would fail.
    EXPECT_EQ(least, c.least) << c.id;
    EXPECT_EQ(greatest, c.greatest) << c.id;
  }
}

TEST_F(Monsters3108, RowsEndingAtThePagesEdge) {
  ActionTable t = table("9106");
  // Takes the furthest ends of page 1 pictures only. Reaching 2048 on both axes means that
  // pictures touch the page's edges and that none goes past them.
  int reach_x = 0, reach_y = 0;
  for (const auto& l : t.lists)
    for (const auto& f : l.frames)
      if (f.page == 1) {
        reach_x = std::max(reach_x, f.rect().x1);
        reach_y = std::max(reach_y, f.rect().y1);
      }
  EXPECT_EQ(std::pair(reach_x, reach_y), std::pair(2048, 2048));
}

}  // namespace
}  // namespace startline::atlas
