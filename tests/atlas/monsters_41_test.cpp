// The monster tables 9201 to 9452 as the game's code reads them: an untrimmed
// grid, one animation for every facing, pages taken row by row, two tables
// that resemble each other, frames centred on the anchor point, and pictures
// that lie beside or above it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "atlas/loader.h"

namespace startline::atlas {
namespace {

// Loads monster tables from the packaged resources and compares their rows, page numbers and
// placements with fixed figures. A test names a table by its id, table turns that into a module
// path for the shared TableSource, and list and pages narrow the result to one key's rows or their
// page numbers. gtest builds a new fixture for each test, so each starts with its own source and
// the tests may run in any order.
class Monsters41 : public ::testing::Test {
 protected:
  ActionTable table(const std::string& id) { return source.action_table("config/action/monster/" + id); }
  // Turns the null that find gives for an absent key into an exception carrying the key, so a
  // missing list fails the test instead of being dereferenced. The result is a reference, so tests
  // that keep one hold the table in a local for as long.
  static const std::vector<AtlasFrame>& list(const ActionTable& t, const char* key) {
    const auto* l = t.find(std::string_view(key));
    if (!l) throw std::out_of_range(key);
    return *l;
  }
  // Keeps row order and repeats, so comparing the result checks which row lies on which page, not
  // merely which pages occur.
  static std::vector<int> pages(const std::vector<AtlasFrame>& rows) {
    std::vector<int> out;
    for (const auto& f : rows) out.push_back(f.page);
    return out;
  }
  TableSource source{STARTLINE_RES_DIR};
};

TEST_F(Monsters41, UntrimmedGridOfEqualFramesOnThreePages) {
  ActionTable t = table("9423");
  ASSERT_EQ(t.paths.size(), 3u);
  // Counts rows per page; operator[] starts a new page at zero.
  std::map<int, int> rows_on;
  std::set<int> xs, ys;
  for (const auto& l : t.lists)
    for (const auto& f : l.frames) {
      EXPECT_EQ(std::tie(f.width, f.height, f.rotated), std::make_tuple(383, 380, 0));
      EXPECT_EQ(f.offset_x, 9.0);
      EXPECT_EQ(f.offset_y, -5.0);
      Placement p = f.placement();
      // The offset places the picture's centre relative to the anchor point, and half the size
      // goes to either side: 9 - 383/2 = -182.5 and 9 + 383/2 = 200.5, then -5 - 190 = -195 and -5
      // + 190 = 185. Halves are exact in binary, so no tolerance is needed.
      EXPECT_EQ(p.left, -182.5);
      EXPECT_EQ(p.right, 200.5);
      EXPECT_EQ(p.bottom, -195.0);
      EXPECT_EQ(p.top, 185.0);
      ++rows_on[f.page];
      xs.insert(f.x);
      ys.insert(f.y);
    }
  EXPECT_EQ(t.row_count(), 100u);
  EXPECT_EQ(rows_on, (std::map<int, int>{{1, 50}, {2, 30}, {3, 20}}));
  // Columns step by 385 for a width of 383 and rows by 382 for a height of 380, which leaves two
  // pixels between neighbours. Five by five cells on three pages make at most 75 pictures, so some
  // of the 100 rows share a cell.
  EXPECT_EQ(xs, (std::set<int>{0, 385, 770, 1155, 1540}));
  EXPECT_EQ(ys, (std::set<int>{0, 382, 764, 1146, 1528}));
  // attack1_up spans pages 2 and 1; a frame's page is its own row's.
  EXPECT_EQ(pages(list(t, "attack1_up")), (std::vector<int>{2, 2, 2, 2, 2, 1}));
  EXPECT_EQ(t.page_file(list(t, "attack1_up")[5]), "resource/action/monster/9423_1.pvr.ccz");
}

TEST_F(Monsters41, OneAnimationForAllFacings) {
  ActionTable t = table("9421");
  const auto& stand = list(t, "stand_up");
  // Has to stop the test on failure: the begin() + 3 below would run past the end of a shorter
  // list.
  ASSERT_EQ(stand.size(), 4u);
  for (const char* f : {"upright", "right", "downright", "down"}) {
    EXPECT_EQ(list(t, (std::string("stand_") + f).c_str()), stand) << f;
    const auto& run = list(t, (std::string("run_") + f).c_str());
    EXPECT_EQ(run, std::vector<AtlasFrame>(stand.begin(), stand.begin() + 3)) << f;
    EXPECT_EQ(list(t, (std::string("attack1_") + f).c_str()), list(t, "attack1_up")) << f;
  }
  // run_up is read by its own length: the first and the third stand rows.
  EXPECT_EQ(list(t, "run_up"), (std::vector<AtlasFrame>{stand[0], stand[2]}));
  const auto& attack = list(t, "attack1_up");
  ASSERT_EQ(attack.size(), 6u);
  EXPECT_EQ(attack[5], stand[1]);
  EXPECT_EQ(list(t, "attack2_down"), std::vector<AtlasFrame>{attack[0]});
  // The offsets are left out of the key, so one picture used with two offsets counts once.
  std::set<std::tuple<int, int, int, int, int, int>> pictures;
  for (const auto& l : t.lists)
    for (const auto& f : l.frames) pictures.insert({f.x, f.y, f.width, f.height, f.rotated, f.page});
  // Five stand lists of 4, four run lists of 3, run_up with 2 and five attack1 lists of 6 make 64
  // rows; the other 5 are in lists not walked here, attack2_down among them.
  EXPECT_EQ(t.row_count(), 69u);
  // Four stand pictures and six attack pictures, one of them shared, give at most 9.
  EXPECT_EQ(pictures.size(), 9u);
}

TEST_F(Monsters41, PagesRowByRow) {
  ActionTable t = table("9452");
  // One list crosses three pages and its numbers go down as well as up, so a page taken from the
  // list's first row, or assumed to rise, would fail here.
  EXPECT_EQ(pages(list(t, "stand_down")), (std::vector<int>{1, 4, 4, 3}));
  EXPECT_EQ(t.page_file(list(t, "stand_down")[3]), "resource/action/monster/9452_3.pvr.ccz");
  EXPECT_EQ(pages(list(t, "run_right")), (std::vector<int>{4, 4, 4, 4}));
  ActionTable s = table("9201");
  EXPECT_EQ(pages(list(s, "stand_right")), (std::vector<int>{4, 1, 2, 2}));
  const AtlasFrame& first = list(s, "stand_right")[0];
  EXPECT_EQ(first.rect(), (PageRect{398, 1154, 810, 1446}));
  ActionTable p = table("9415");
  EXPECT_EQ(pages(list(p, "run_upright")), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(pages(list(p, "stand_upright")), (std::vector<int>{2, 1, 1, 2}));
  ActionTable q = table("9417");
  ASSERT_EQ(list(q, "attack2_downright").size(), 1u);
  EXPECT_EQ(list(q, "attack2_downright")[0].page, 2);
  ActionTable f = table("9211");
  // The last two numbers are the start plus the extent: 1716 to 2048 spans 332 pixels across, and
  // in the next rect 1724 to 2048 spans 324 down.
  EXPECT_EQ(list(f, "stand_down")[3].rect(), (PageRect{1716, 402, 2048, 834}));
  EXPECT_EQ(list(f, "stand_down")[2].rect(), (PageRect{812, 1724, 1240, 2048}));
}

TEST_F(Monsters41, TablesThatResembleEachOtherLoadAsTwo) {
  struct Pair {
    const char* a;
    const char* b;
    // The first figure counts rows that compare equal as whole frames. The second looks at width,
    // height and offsets alone, so it also takes in rows whose picture sits elsewhere on the
    // pages.
    int alike, same_size_and_offsets;
  };
  for (const Pair& pair : {Pair{"9413", "9414", 13, 75}, Pair{"9426", "9427", 6, 86}}) {
    ActionTable a = table(pair.a), b = table(pair.b);
    EXPECT_NE(a.name, b.name);
    int alike = 0, sized = 0;
    for (const auto& l : a.lists) {
      const auto& other = *b.find(l.key);
      // Equal lengths come first because the loop below indexes both lists with one i.
      ASSERT_EQ(other.size(), l.frames.size());
      for (std::size_t i = 0; i < other.size(); ++i) {
        const AtlasFrame &x = l.frames[i], &y = other[i];
        // A comparison adds 0 or 1, so both sums are row counts.
        alike += x == y;
        sized += x.width == y.width && x.height == y.height && x.offset_x == y.offset_x && x.offset_y == y.offset_y;
      }
    }
    EXPECT_EQ(alike, pair.alike) << pair.a;
    EXPECT_EQ(sized, pair.same_size_and_offsets) << pair.a;
  }
}

TEST_F(Monsters41, FramesCentredOnTheAnchorPoint) {
  for (const char* id : {"9304", "9402", "9403"}) {
    ActionTable t = table(id);
    std::set<int> widths;
    for (const auto& l : t.lists)
      for (const auto& f : l.frames) {
        EXPECT_EQ(f.offset_x, 0.0) << id;
        EXPECT_EQ(f.offset_y, 0.0) << id;
        widths.insert(f.width);
      }
    EXPECT_GT(widths.size(), 1u) << id;  // the pictures vary, their centres do not
  }
  ActionTable t = table("9402");
  EXPECT_EQ(list(t, "attack2_up"), std::vector<AtlasFrame>{list(t, "attack1_up")[0]});
}

TEST_F(Monsters41, PicturesBesideOrAboveTheAnchorPoint) {
  // 9205: the third attack1_down row wholly above the anchor point, the fourth
  // attack1_right row with the anchor point on its lower edge.
  ActionTable t = table("9205");
  const AtlasFrame& high = list(t, "attack1_down")[2];
  EXPECT_EQ(std::tie(high.width, high.height), std::make_tuple(710, 254));
  EXPECT_EQ(high.placement().bottom, 76.0);
  EXPECT_EQ(list(t, "attack1_right").size(), 6u);
  EXPECT_EQ(list(t, "attack1_right")[3].placement().bottom, 0.0);
  EXPECT_EQ(list(t, "attack2_right"), std::vector<AtlasFrame>{list(t, "attack1_right")[0]});
  EXPECT_EQ(list(table("9406"), "attack1_right")[3].placement().left, 14.0);
  EXPECT_EQ(list(table("9412"), "attack1_upright")[3].placement().left, 15.0);
  // The table gets a name because, before C++23, a temporary inside a range-for header is
  // destroyed before the loop body runs, while list hands back a mere reference.
  ActionTable low = table("9405");
  for (const auto& f : list(low, "stand_up")) EXPECT_EQ(f.placement().bottom, 3.0);
  // 9204's offsets keep their hundredths.
  int two_decimals = 0;
  ActionTable fine = table("9204");
  // Scaling by 100 and rounding leaves a last digit that is nonzero just when the hundredths are:
  // 12.34 gives 1234 and counts, 12.3 gives 1230 and does not. Rounding is needed because a
  // product such as 0.29 * 100 falls slightly short of 29. Both offsets of a row are tested, so
  // one row can add 2.
  for (const auto& l : fine.lists)
    for (const auto& f : l.frames)
      for (double v : {f.offset_x, f.offset_y}) two_decimals += std::llround(v * 100) % 10 != 0;
  EXPECT_EQ(two_decimals, 115);
}

TEST_F(Monsters41, ListLengthsTakenFromEachKey) {
  EXPECT_EQ(list(table("9202"), "run_right").size(), 3u);
  EXPECT_EQ(list(table("9202"), "run_up").size(), 4u);
  EXPECT_EQ(list(table("9212"), "attack1_up").size(), 4u);
  EXPECT_EQ(list(table("9212"), "attack2_up").size(), 4u);
  EXPECT_EQ(list(table("9212"), "attack1_down").size(), 5u);
  ActionTable t = table("9401");
  // Parentheses pick the count-and-value constructor, six times page 2; braces would make the
  // two-element list 6, 2.
  EXPECT_EQ(pages(list(t, "attack1_up")), std::vector<int>(6, 2));
  EXPECT_EQ(pages(list(t, "stand_up")), std::vector<int>(4, 1));
  // Asks find directly, since list would throw for the absent key that is expected here.
  EXPECT_EQ(t.find(std::string_view("attack1_left")), nullptr);
  EXPECT_EQ(t.find(std::string_view("ready_up")), nullptr);
}

}  // namespace
}  // namespace startline::atlas
