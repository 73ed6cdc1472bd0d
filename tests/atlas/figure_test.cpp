// The figure language evaluated on a small table: what each part of a figure
// states, and the report when it does not hold.
#include <gtest/gtest.h>

#include "atlas/checker.h"
#include "atlas/figure_eval.h"
#include "atlas_fixture.h"

namespace startline::atlas {
namespace {

// Two tables of the stand-and-run key set, four rows in stand_up and none
// elsewhere, so each figure's arithmetic can be followed by hand.
struct Tables {
  // Parsed from JSON text built in the constructor; the loaded tables below are then made from it,
  // so it has to be filled first.
  Catalogue catalogue;
  LoadedTables all;

  // Takes the figures as bare JSON objects without the surrounding brackets, because the text is
  // spliced into the list of table 1.
  explicit Tables(const std::string& figures) {
    std::string entry = R"({"kind": "monster", "keys": "stand_and_run", "pages": 2,
        "rows_per_facing": {"stand": 0, "run": 0}, "figures": [)" + figures + "]}";
    // Dropping the first character of the entry removes its opening brace, so that the id can be
    // put in front: {"kind": ... becomes {"id": "1", "kind": ... for one table and the same with
    // "2" for the other.
    std::string json = R"({"tables": [{"id": "1", )" + entry.substr(1) + R"(, {"id": "2", )" + entry.substr(1) + "]}";
    // Table 2 states nothing itself.
    json.replace(json.rfind(R"("figures": [)"), std::string(R"("figures": [)").size() + figures.size() + 1,
                 R"("figures": [])");
    catalogue = parse_catalogue({{"t.json", json}});
    all = test_atlas::empty_stand_and_run_tables(catalogue);
    // A reference into the loaded table, so the assignment below fills the list in place. The
    // dereferences rely on stand_up being a valid key that the empty tables already hold.
    auto& one = *all.at("1").action->find(*AnimationKey::parse("stand_up"));
    // Fields are x, y, width, height, offset_x, offset_y, rotated, page. Rows 2 and 4 name the
    // same picture, so four rows make three pictures. Turned, it covers x 12 to 32 and y 0 to 11,
    // which gives page 1 a reach of 32 x 20 and a gap of 2 after row 1. Row 3 is alone on page 2.
    one = {{0, 0, 10, 20, 1.5, 12.25, 0, 1},
           {12, 0, 11, 20, -2.0, 4.0, 1, 1},
           {0, 30, 10, 20, 0.0, 0.0, 0, 2},
           {12, 0, 11, 20, 3.0, 30.0, 1, 1}};
    // Row 1 equals row 1 of table 1 in every field. Row 2 differs from its counterpart in x alone,
    // 40 against 12, hence the difference of 28 and the single agreeing row when x is compared.
    auto& two = *all.at("2").action->find(*AnimationKey::parse("stand_up"));
    two = {{0, 0, 10, 20, 1.5, 12.25, 0, 1}, {40, 0, 11, 20, -2.0, 4.0, 1, 1}};
  }

  // Reports on table 1 only; table 2 is handed over through the full set so that compare and
  // shared_rows can look it up.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    const LoadedTable& t = all.at("1");
    for (const auto& f : check_figures(t, all)) out.push_back(f.text());
    return out;
  }
};

TEST(FigureLanguage, EachPartStatesWhatItSays) {
  struct Case {
    const char* figure;
    std::vector<std::string> messages;
  };
  // An empty message list means the figure holds. Some expected numbers, worked out: page 1
  // coverage is (10 x 20 + 11 x 20) / (32 x 20) = 420 / 640 = 0.65625, the shared picture counted
  // once. The anchor height shares, (height / 2 - offset_y) / height, are -0.1125, 0.3, 0.5 and
  // -1, so their median is (-0.1125 + 0.3) / 2 = 0.09375. The offset_y values leave only the
  // remainders 0.25 and 0 modulo 1, so 0.5 and 0.75 are reported.
  std::vector<Case> cases = {
      {R"({"label": "f", "count": 4, "pictures": 3, "lists": 1, "empty_lists": 9, "multi_page_lists": 1})", {}},
      {R"({"label": "f", "width": [10, 11], "height": 20})", {}},
      {R"({"label": "f", "width": [10, 12]})", {"1: f: width never reaches its greatest value 12 (greatest is 11)"}},
      {R"({"label": "f", "width": {"within": [10, 12]}})", {}},
      {R"({"label": "f", "offset_y": {"at_most": 12.25}})", {"1 stand_up row 4: f: offset_y is 30, above 12.25"}},
      {R"({"label": "f", "rows": "stand_up:2-3", "offset_x": [-2, 0], "rotated": {"sequence": [1, 0]}})", {}},
      {R"({"label": "f", "rows": {"rotated": 1}, "count": 2, "pictures": 1})", {}},
      {R"({"label": "f", "rows": {"page": 1}, "reach": [32, 20], "min_gap": 2, "x": {"min": 0}})", {}},
      {R"({"label": "f", "rows": {"page": 1}, "reach": [32, 21]})", {"1: f: the pictures reach 32 x 20, not 32 x 21"}},
      {R"({"label": "f", "per": "page", "min_gap": 2})",
       {"1: f: page 2: no two pictures face each other, so no gap is 2"}},
      {R"({"label": "f", "page": {"distinct": 2}, "x": {"parity": "even"}, "width": {"parity": "odd"}})",
       {"1 stand_up row 1: f: width is 10, not odd", "1 stand_up row 3: f: width is 10, not odd"}},
      {R"({"label": "f", "offset_y": {"step": 0.25, "every_residue": 1}})",
       {"1: f: offset_y never takes 0.5 modulo 1 on the grid of 0.25", "1: f: offset_y never takes 0.75 modulo 1 on the grid of 0.25"}},
      {R"({"label": "f", "offset_x": {"step": 1, "from": 0.5}})",
       {"1 stand_up row 2: f: offset_x is -2, off the grid of 1 from 0.5", "1 stand_up row 3: f: offset_x is 0, off the grid of 1 from 0.5",
        "1 stand_up row 4: f: offset_x is 3, off the grid of 1 from 0.5"}},
      {R"({"label": "f", "half_pixel": "x"})",
       {"1 stand_up row 1: f: offset_x 1.5 breaks the half-pixel rule for width 10",
        "1 stand_up row 2: f: offset_x -2 breaks the half-pixel rule for width 11",
        "1 stand_up row 4: f: offset_x 3 breaks the half-pixel rule for width 11"}},
      {R"({"label": "f", "half_pixel": false})", {}},
      {R"({"label": "f", "rows": {"where": {"bottom": {"gt": 3}}}, "count": 1, "bottom": 20})", {}},
      {R"({"label": "f", "rows": {"not": {"where": {"offset_x": 0, "offset_y": 0}}}, "count": 3, "anchor_inside": 1})",
       {"1 stand_up row 1: f: anchor_inside is 0, not 1", "1 stand_up row 4: f: anchor_inside is 0, not 1"}},
      {R"({"label": "f", "anchor_height_share": {"median": 0.09375}, "offset_y_fraction": [0, 0.25]})", {}},
      {R"({"label": "f", "rows": "stand_up:2", "upright_x_end": 23, "x_end": 32, "extent_x": 20})", {}},
      {R"({"label": "f", "compare": {"with": "2", "fields": ["width", "height", "offset_x", "offset_y"], "agree": 2}})", {}},
      {R"({"label": "f", "compare": {"with": ["2"], "fields": ["x"], "agree": 2}})",
       {"1: f: the number of rows agreeing with 2 is 1, not 2"}},
      {R"({"label": "f", "shared_rows": {"with": "2", "is": 0}})", {"1: f: the number of rows other tables hold as well is 1, not 0"}},
      {R"({"label": "f", "rows": "run_up", "width": 3})", {"1: f: width: the figure selects no rows"}},
      {R"({"label": "f", "two_decimal_offsets": 1, "pages_with_rows": 2})", {}},
      {R"({"label": "f", "rows": {"where": {"half_pixel_kept": 1}}, "count": 1, "offset_x": 0})", {}},
      {R"({"label": "f", "rows": {"page": 1}, "coverage": {"is": 0.65625}})", {}},
      {R"({"label": "f", "rows": {"page": 1}, "coverage": {"is": 0.5}})",
       {"1: f: the share of the reached area that pictures cover is 0.65625, not 0.5"}},
      {R"({"label": "f", "compare": {"with": "2", "fields": ["x", "width"], "agree": 1, "differences": [{"x": 28, "places": 1}]}})", {}},
      {R"({"label": "f", "compare": {"with": "2", "fields": ["x", "width"], "agree": 1, "differences": [{"x": [1, 27]}]}})",
       {"1 stand_up row 2: f: the row differs from 2's in none of the stated ways"}},
  };
  for (const auto& c : cases) {
    // Builds fresh tables for each case, since the figure is part of the catalogue text and has to
    // be parsed with it.
    Tables t(c.figure);
    // Compares the whole list, so an extra message or a different order fails as well.
    EXPECT_EQ(t.messages(), c.messages) << c.figure;
  }
}

TEST(FigureLanguage, SmallestGapCountsOnlyPicturesFacingEachOther) {
  // Rectangles are given by their start and end corners. These two share y 5 to 10, so they face
  // each other along x, at a distance of 12 - 10 = 2.
  EXPECT_EQ(smallest_gap({{0, 0, 10, 10}, {12, 5, 20, 15}}), 2);
  EXPECT_EQ(smallest_gap({{0, 0, 10, 10}, {11, 11, 20, 20}}), std::nullopt);  // diagonal neighbours
  // The first two share x 5 to 9 and lie 13 - 10 = 3 apart along y. The first and third share y 0
  // to 5 and lie 20 apart along x. The second and third share neither range and do not count, so 3
  // is the smallest.
  EXPECT_EQ(smallest_gap({{0, 0, 10, 10}, {5, 13, 9, 20}, {30, 0, 40, 5}}), 3);
  EXPECT_EQ(smallest_gap({{0, 0, 10, 10}, {0, 0, 10, 10}}), std::nullopt);  // one picture named twice
}

}  // namespace
}  // namespace startline::atlas
