// The record, its rectangle and placement, the number forms and the written
// layout.
#include <gtest/gtest.h>

#include "atlas/frame.h"
#include "atlas/number_form.h"
#include "atlas/tables.h"
#include "atlas/writer.h"

namespace startline::atlas {
namespace {

// Arguments follow the order of a written row: x, y, width, height, offset_x, offset_y, rotated,
// page. A swapped pair of integers would still compile.
AtlasFrame frame(int x, int y, int w, int h, double ox, double oy, int rot, int page) {
  return {x, y, w, h, ox, oy, rot, page};
}

TEST(AtlasFrame, RotatedRowCoversHeightAlongXAndWidthAlongY) {
  AtlasFrame turned = frame(10, 20, 30, 50, 0, 0, 1, 1);
  // Turned, the ends are 10 + height 50 = 60 and 20 + width 30 = 50; upright they are 10 + 30 = 40
  // and 20 + 50 = 70. Forgetting the swap would make neighbouring pictures on a page seem to
  // overlap.
  EXPECT_EQ(turned.rect(), (PageRect{10, 20, 60, 50}));
  AtlasFrame upright = frame(10, 20, 30, 50, 0, 0, 0, 1);
  EXPECT_EQ(upright.rect(), (PageRect{10, 20, 40, 70}));
  // Drawn size does not change with the rotation.
  EXPECT_EQ(turned.width, 30);
  EXPECT_EQ(turned.height, 50);
}

TEST(AtlasFrame, PlacementAroundTheAnchorPoint) {
  // The offset places the picture's centre relative to the anchor, so left is 2.5 - 63 / 2 = -29
  // and right is 2.5 + 31.5 = 34. An odd width needs a half offset for its edges to fall on whole
  // pixels; the even width 64 below needs a whole one.
  Placement odd = frame(0, 0, 63, 10, 2.5, 0, 0, 1).placement();
  EXPECT_DOUBLE_EQ(odd.left, -29);
  EXPECT_DOUBLE_EQ(odd.right, 34);
  Placement even = frame(0, 0, 64, 10, 3.0, 0, 0, 1).placement();
  EXPECT_DOUBLE_EQ(even.left, -29);
  EXPECT_DOUBLE_EQ(even.right, 35);
  // The lower edge lies at 40 - 50 / 2 = 15, above the anchor at 0, so the anchor is outside the
  // picture.
  Placement high = frame(0, 0, 10, 50, 0, 40, 0, 1).placement();
  EXPECT_DOUBLE_EQ(high.bottom, 15);
  EXPECT_FALSE(high.contains_anchor());
}

TEST(AnimationKey, SplitsAtItsOnlyUnderscore) {
  auto key = AnimationKey::parse("attack1_downright");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->action, ActionName::attack1);
  EXPECT_EQ(key->facing, Facing::downright);
  EXPECT_EQ(key->text(), "attack1_downright");
  // Covers a missing underscore, a facing and an action that do not exist, a second underscore, an
  // empty action and the empty string. Parsing reports these through an empty result, not an
  // exception.
  for (const char* bad : {"attack1", "attack1_left", "walk_up", "stand_up_", "_up", "stand__up", ""})
    EXPECT_FALSE(AnimationKey::parse(bad)) << bad;
}

TEST(KeySets, HoldEveryFacingOfTheirActionsInOrder) {
  // Five facings per action: 4 actions make 20 keys, 2 make 10 and the 6 of hair make 30. Keys are
  // grouped by action, so index 10 starts the third action and index 29 is the last facing of the
  // sixth.
  EXPECT_EQ(keys_of(KeySet::monster).size(), 20u);
  EXPECT_EQ(keys_of(KeySet::stand_and_run).size(), 10u);
  auto hair = keys_of(KeySet::hair);
  ASSERT_EQ(hair.size(), 30u);
  EXPECT_EQ(hair[0].text(), "stand_up");
  EXPECT_EQ(hair[10].text(), "ready_up");
  EXPECT_EQ(hair[29].text(), "dead_down");
  EXPECT_TRUE(std::is_sorted(hair.begin(), hair.end()));
}

TEST(NumberForms, OffsetsKeepOneDecimalAtLeast) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values gain ".0", further decimals are kept, and negative zero loses its sign. 10.1 and
  // 52.15 have no exact binary form, yet they must come out as the short decimal and not with
  // trailing digits.
  for (auto [value, text] : {Case{2, "2.0"}, Case{16.5, "16.5"}, Case{-95.5, "-95.5"}, Case{10.1, "10.1"},
                             Case{10.25, "10.25"}, Case{-0.05, "-0.05"}, Case{0, "0.0"}, Case{-0.0, "0.0"},
                             Case{52.15, "52.15"}, Case{-39.75, "-39.75"}, Case{201.5, "201.5"}, Case{1024, "1024.0"}})
    EXPECT_EQ(offset_text(value), text) << text;
  EXPECT_EQ(whole_text(-3), "-3");
  EXPECT_EQ(whole_text(0), "0");
}

TEST(Names, ModulesTablesAndPages) {
  EXPECT_EQ(module_path(TableKind::monster, "9452"), "config/action/monster/9452");
  EXPECT_EQ(table_name(TableKind::hair, "12700"), "Action_douli_12700");
  EXPECT_EQ(table_name(TableKind::icons, "ItemsSmall"), "Icon_ItemsSmall");
  // Page numbers in file names start at 1. Animation pages and icon pages differ in both directory
  // and extension, so the kind decides the whole path, not just a prefix.
  EXPECT_EQ(page_path(TableKind::monster, "10229", 1), "resource/action/monster/10229_1.pvr.ccz");
  EXPECT_EQ(page_path(TableKind::hair, "12700", 1), "resource/action/hair/12700_1.pvr.ccz");
  EXPECT_EQ(page_path(TableKind::icons, "Items", 2), "UI/itemIcon/Items_2.png");
  auto parsed = parse_module_path("config/action/hair/13700");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->kind, TableKind::hair);
  EXPECT_EQ(parsed->id, "13700");
  EXPECT_FALSE(parse_module_path("config/action/hair/../x"));
  EXPECT_FALSE(parse_module_path("config/ResDownloadVersion"));
  EXPECT_EQ(parse_item_key("i10251"), 10251);
  // A leading zero is refused, so "i0251" cannot become a second spelling of item 251. Signs,
  // trailing letters and a missing prefix are refused too.
  for (const char* bad : {"i", "10251", "i0251", "i10251a", "x10251", "i-1"}) EXPECT_FALSE(parse_item_key(bad)) << bad;
}

// Holds one filled and one empty list, because both the written layout and the lookup have to keep
// an empty list apart from an absent key.
ActionTable small_table() {
  ActionTable t;
  t.name = "Action_Monster_19265";
  t.paths = {"resource/action/monster/19265_1.pvr.ccz"};
  t.lists.push_back({{ActionName::stand, Facing::up},
                     {frame(0, 0, 400, 400, -10, 30, 0, 1), frame(402, 0, 400, 400, -0.05, 10.25, 0, 1)}});
  t.lists.push_back({{ActionName::run, Facing::up}, {}});
  return t;
}

// The text is matched to the byte, including tabs, the blank lines around the closing brace and
// the final newline. The empty run_up still gets its pair of braces; leaving it out would change
// what a reader finds.
TEST(Writer, AnimationTableLayout) {
  EXPECT_EQ(write_action_table(small_table()),
            "local Action_Monster_19265 =\n"
            "{\n"
            "\tpaths = {\n"
            "\t\t[1] = \"resource/action/monster/19265_1.pvr.ccz\",\n"
            "\t},\n"
            "\tstand_up = {\n"
            "\t\t{ 0, 0, 400, 400, -10.0, 30.0, 0, 1 },\n"
            "\t\t{ 402, 0, 400, 400, -0.05, 10.25, 0, 1 },\n"
            "\t},\n"
            "\trun_up = {\n"
            "\t},\n"
            "\n"
            "}\n"
            "\n"
            "return Action_Monster_19265\n");
}

// Unlike an animation table, this layout assigns to a field of GameConfig, returns nothing,
// indents with four spaces and writes offsets as whole numbers.
TEST(Writer, IconAtlasLayout) {
  IconAtlas a;
  a.slot = "Icon_ItemsSmall";
  a.paths = {"UI/itemIcon/ItemsSmall_1.png"};
  a.items.push_back({10251, frame(0, 0, 31, 33, -2, 3, 0, 1)});
  a.items.push_back({10252, frame(33, 0, 25, 27, 0, 0, 1, 1)});
  EXPECT_EQ(write_icon_atlas(a),
            "GameConfig.Icon_ItemsSmall = {\n"
            "    paths = {\n"
            "        [1] = \"UI/itemIcon/ItemsSmall_1.png\",\n"
            "    },\n"
            "    i10251 = { 0, 0, 31, 33, -2, 3, 0, 1 },\n"
            "    i10252 = { 33, 0, 25, 27, 0, 0, 1, 1 },\n"
            "}\n");
  // An icon offset has no decimal form, so the writer throws on 2.5 instead of rounding it.
  a.items[0].frame.offset_x = 2.5;
  EXPECT_THROW(write_icon_atlas(a), std::invalid_argument);
}

TEST(ActionTable, AbsentKeyIsNotAnEmptyList) {
  ActionTable t = small_table();
  const auto* run_up = t.find("run_up");
  ASSERT_NE(run_up, nullptr);
  EXPECT_TRUE(run_up->empty());
  // Both names are valid animation keys, but the table has no list for them, so the lookup gives a
  // null pointer. Callers have to test for that before asking whether the list is empty.
  EXPECT_EQ(t.find("attack1_up"), nullptr);
  EXPECT_EQ(t.find("ready_up"), nullptr);
  EXPECT_EQ(t.page_file(t.find("stand_up")->at(1)), "resource/action/monster/19265_1.pvr.ccz");
  // The table has one path, so page 2 has no file and the lookup throws.
  EXPECT_THROW(t.page_file(frame(0, 0, 1, 1, 0, 0, 0, 2)), std::out_of_range);
  EXPECT_EQ(t.row_count(), 2u);
}

}  // namespace
}  // namespace startline::atlas
