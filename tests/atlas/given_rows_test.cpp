// Figures over a table's given rows only, pictures that would overlap or run
// past the page read upright, both parities, the tables of a group holding
// some rows, and a steered mean: what each states, how a break is reported,
// and that the synthesizer meets them.
#include <gtest/gtest.h>

#include <cmath>

#include "atlas/checker.h"
#include "atlas/figure_eval.h"
#include "atlas/loader.h"
#include "atlas/synthesizer.h"
#include "atlas/writer.h"
#include "atlas_fixture.h"

namespace startline::atlas {
namespace {

// Two stand-and-run tables with rows in stand_up and stand_upright only; the
// first gives only its stand_up rows.
struct Pair {
  Catalogue catalogue;
  LoadedTables all;

  Pair(const std::string& figures, const std::string& choices, const std::string& group) {
    std::string json = R"({"tables": [
      {"id": "1", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 0, "run": 0},
       "given": {"key": "stand_up"}, "figures": [)" + figures + R"(], "choices": [)" + choices + R"(]},
      {"id": "2", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 0, "run": 0}}],
      "figures": [)" + group + "]}";
    catalogue = parse_catalogue({{"t.json", json}});
    all = test_atlas::empty_stand_and_run_tables(catalogue);
    // Rows 1 and 2 of stand_up lie turned side by side: read upright, from x
    // 0 and from x 12, they overlap; the third would run past 2048 along y.
    // stand_upright is ours, not given.
    rows("1", "stand_up") = {{0, 0, 20, 10, 0.0, 2.0, 1, 1}, {12, 0, 9, 21, 0.5, 3.5, 1, 1}, {40, 2030, 9, 21, 0.5, 3.5, 1, 1}};
    rows("1", "stand_upright") = {{40, 0, 30, 30, 100.0, 0.0, 0, 1}};
    rows("2", "stand_up") = {{0, 0, 10, 10, 0.0, 0.0, 0, 1}};
  }
  std::vector<AtlasFrame>& rows(const std::string& id, const char* key) {
    return *all.at(id).action->find(*AnimationKey::parse(key));
  }
  std::vector<Finding> table_findings() const { return check_figures(all.at("1"), all); }
  std::vector<Finding> group_findings() const { return check_group_figures(catalogue, all); }
};

std::vector<std::string> texts(const std::vector<Finding>& found) {
  std::vector<std::string> out;
  for (const auto& f : found) out.push_back(f.text());
  return out;
}

TEST(GivenRows, StatedFiguresSeeOnlyTheGivenRowsAndChoicesSeeThemAll) {
  Pair p(R"({"label": "given", "count": 3, "lists": 1, "offset_x": {"at_most": 1}})",
         R"({"label": "ours", "count": 4, "lists": 2, "offset_x": {"at_most": 1}})",
         R"({"label": "group", "tables": ["1", "2"], "count": 4})");
  EXPECT_EQ(texts(p.table_findings()),
            std::vector<std::string>{"1 stand_upright row 1: ours: offset_x is 100, above 1"});
  EXPECT_TRUE(p.group_findings().empty());  // 3 given rows of table 1 and the row of table 2
  // A given row broken is reported with its key and row.
  p.rows("1", "stand_up")[1].offset_x = 7.5;
  auto found = p.table_findings();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].text(), "1 stand_up row 2: given: offset_x is 7.5, above 1");
}

TEST(GivenRows, PicturesReadUprightAndBothParities) {
  Pair p(R"({"label": "overlaps", "upright_overlaps": 1},
            {"label": "within", "upright_end": {"at_most": 2048}},
            {"label": "widths", "width": {"parity": "both"}},
            {"label": "offsets_y", "offset_y": {"parity": "both"}})",
         "", R"({"label": "past", "tables": ["1", "2"], "rows": {"where": {"upright_end": {"gt": 2048}}}, "tables_with_rows": 1})");
  EXPECT_EQ(texts(p.table_findings()),
            (std::vector<std::string>{"1 stand_up row 3: within: upright_end is 2051, above 2048",
                                      "1: offsets_y: offset_y is never odd"}));
  EXPECT_TRUE(p.group_findings().empty());
  // Moved apart, the two no longer overlap read upright; moved up, the second
  // stays within the page, and no table holds a row past it.
  p.rows("1", "stand_up")[1].x = 22;
  p.rows("1", "stand_up")[2].y = 2000;
  EXPECT_EQ(texts(p.table_findings()),
            (std::vector<std::string>{"1: overlaps: the number of picture pairs overlapping read upright is 0, not 1",
                                      "1: offsets_y: offset_y is never odd"}));
  EXPECT_EQ(texts(p.group_findings()),
            std::vector<std::string>{"1+2: past: the number of tables holding such rows is 0, not 1"});
}

// A table that gives its stand lists only; the synthesizer counts pages,
// turned pictures and reach over those, and puts the rest where its choices
// say, with the anchor's height on average as chosen.
TEST(GivenRows, TheSynthesizerMeetsTheGivenCountsAndAMean) {
  auto files = builtin_catalogue_files();
  files.push_back({"given-test.json", R"({"tables": [
    {"id": "7101", "kind": "monster", "pages": 2,
     "rows_per_facing": {"stand": 4, "run": 4, "attack1": 5, "attack2": 5}, "attack2": "copy",
     "given": {"action": "stand"},
     "figures": [
       {"label": "rows", "count": 20},
       {"label": "turned", "rows": {"rotated": 1}, "count": 7, "pictures": 7},
       {"label": "page 1", "rows": {"page": 1}, "count": 12, "pictures": 12, "reach": [1400, 1000]},
       {"label": "page 2", "rows": {"page": 2}, "count": 8, "pictures": 8, "reach": [500, 400]},
       {"label": "sizes", "width": [60, 120], "height": [80, 140]}
     ],
     "choices": [
       {"label": "ours on page 1", "rows": {"action": ["run", "attack1", "attack2"]}, "page": 1,
        "width": {"within": [60, 120]}, "height": {"within": [80, 140]}},
       {"label": "anchor", "anchor_inside": 1, "anchor_height_share": {"mean": 0.2, "tolerance": 0.004}}
     ]}]})"});
  Catalogue c = parse_catalogue(files);
  auto made = synthesize(c, {"7101"});
  ASSERT_EQ(made.size(), 1u);
  test_atlas::TempDir dir;
  test_atlas::write_file(dir.path / made[0].file, made[0].text);
  CheckReport report = check_resources(c, dir.path, {"7101"});
  for (const auto& f : report.failures) ADD_FAILURE() << f.text();
  TableSource source(dir.path);
  ActionTable t = source.action_table("config/action/monster/7101");
  int rows_on_2 = 0;
  double share = 0;
  for (const auto& l : t.lists)
    for (const auto& f : l.frames) {
      rows_on_2 += f.page == 2;
      share += (f.height / 2.0 - f.offset_y) / f.height;
    }
  EXPECT_EQ(rows_on_2, 8);  // all of them given
  EXPECT_NEAR(share / static_cast<double>(t.row_count()), 0.2, 0.004);
}

}  // namespace
}  // namespace startline::atlas
