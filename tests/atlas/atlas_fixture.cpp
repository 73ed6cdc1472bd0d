/*
 * Builds the data for the sprite-sheet table tests. One function adds a JSON text of made-up
 * monster tables, ids 7001 to 7011, to the built-in catalogue files and parses them together; the
 * other turns a catalogue into loaded tables whose lists are all empty. A test can pass the result
 * of the first to the second and then add the rows it needs. The loaded tables point back into the
 * catalogue, so it has to outlive them.
 */
#include "atlas_fixture.h"

namespace startline::test_atlas {

// The figures of a table follow from its row counts, so change them together. Rows are given for
// each of five facings, up to down. Table 7001 has 4 + 3 + 5 + 1 = 13 rows a facing, 65 in all,
// less one because run_right has 2 rows in place of 3: 64. Its 58 pictures are those 64 less 5, as
// attack2 repeats the first row of attack1, and less 1 for the picture that stand_up shows twice.
atlas::Catalogue catalogue_with_monsters() {
  // auto makes this a list of our own, so adding to it leaves the built-in files as they are.
  auto files = atlas::builtin_catalogue_files();
  // Pages have to add up as well: 7008 has 4 + 3 + 7 + 1 = 15 rows a facing, 75 in all, which are
  // the 26, 21 and 28 of its three pages. In the grid of 7004, pictures of 400 stand 402 apart,
  // which leaves the gap of 2 and puts the far edge at 402 + 400 = 802, the declared reach. The
  // raw string ends at the first closing parenthesis followed by a quote, so the JSON must not
  // contain that pair.
  files.push_back({"monsters-test.json", R"({"tables": [
    {"id": "7001", "kind": "monster", "pages": 2,
     "rows_per_facing": {"stand": 4, "run": 3, "attack1": 5, "attack2": 1}, "attack2": "first_row",
     "short_lists": {"run_right": 2},
     "repeats": [{"label": "stand_up shows one picture twice", "at": "stand_up:2", "of": "stand_up:1", "same": "picture"}],
     "figures": [
       {"label": "rows", "count": 64},
       {"label": "pictures", "pictures": 58},
       {"label": "sizes", "width": [41, 120], "height": [40, 130]},
       {"label": "halves", "half_pixel": true},
       {"label": "anchor inside", "anchor_inside": 1},
       {"label": "turned rows", "rows": {"rotated": 1}, "count": 20},
       {"label": "page 1", "rows": {"page": 1}, "count": 40, "reach": [1000, 900]},
       {"label": "stand_down pages", "rows": "stand_down", "page": {"sequence": [1, 2, 2, 1]}},
       {"label": "stand_up offsets", "rows": "stand_up:1-2", "offset_y": [10, 14]},
       {"label": "every page from its corner, 2 apart", "per": "page", "min_gap": 2, "x": {"min": 0}, "y": {"min": 0}}
     ]},
    {"id": "7002", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4},
     "figures": [{"label": "rows", "count": 40}, {"label": "whole, even", "width": {"parity": "even"},
                  "height": {"parity": "even"}, "offset_x": {"step": 1}, "offset_y": {"step": 1}}]},
    {"id": "7003", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4},
     "figures": [{"label": "one table under two ids", "same_as": "7002"}]},
    {"id": "7004", "kind": "monster", "pages": 1,
     "rows_per_facing": {"stand": 4, "run": 0, "attack1": 0, "attack2": 0}, "attack2": "copy",
     "repeats": [{"label": "every stand facing shows stand_up", "at": "stand_*", "of": "stand_up"}],
     "figures": [
       {"label": "rows", "count": 20}, {"label": "pictures", "pictures": 4},
       {"label": "uniform frames", "width": 400, "height": 400, "offset_x": -10, "offset_y": 30, "rotated": 0},
       {"label": "a grid", "x": {"step": 402}, "y": {"step": 402}},
       {"label": "reach", "rows": {"page": 1}, "reach": [802, 802], "min_gap": 2},
       {"label": "empty lists", "empty_lists": 15}
     ]},
    {"id": "7005", "kind": "monster", "pages": 1,
     "rows_per_facing": {"stand": 4, "run": 4, "attack1": 5, "attack2": 5}, "attack2": "copy",
     "figures": [
       {"label": "rotated", "rows": {"rotated": 1}, "count": 30, "pictures": 21},
       {"label": "squares", "rows": {"where": {"square": 1}}, "pictures": 3},
       {"label": "two decimals", "two_decimal_offsets": 100},
       {"label": "sizes", "width": [96, 227], "height": [118, 217]},
       {"label": "offsets", "offset_x": [-36.45, 73.65], "offset_y": [3.5, 91.9]},
       {"label": "twentieths", "offset_x": {"step": 0.05, "every_residue": 0.25},
        "offset_y": {"step": 0.05, "every_residue": 0.25}, "half_pixel": false},
       {"label": "one pixel inside", "left": {"at_most": -1}, "right": {"at_least": 1}, "bottom": {"at_most": -1}},
       {"label": "reach", "rows": {"page": 1}, "reach": [1506, 1020], "min_gap": 2, "x": {"min": 0}, "y": {"min": 0}}
     ]},
    {"id": "7006", "kind": "monster", "pages": 1,
     "rows_per_facing": {"stand": 4, "run": 3, "attack1": 1, "attack2": 1}, "attack2": "copy",
     "repeats": [{"label": "attack1 is drawn like the first stand row", "at": "attack1_*:1", "of": "stand_*:1",
                  "same": ["width", "height", "offset_x", "offset_y"], "own_picture": true}],
     "figures": [
       {"label": "pictures", "pictures": 40},
       {"label": "sizes", "width": [114, 200], "height": [196, 286]},
       {"label": "page", "rows": {"page": 1}, "reach": [1848, 2048], "x": {"min": 148}, "y": {"min": 188}, "min_gap": 2}
     ]},
    {"id": "7007", "kind": "monster", "pages": 1,
     "rows_per_facing": {"stand": 4, "run": 4, "attack1": 6, "attack2": 6}, "attack2": "copy",
     "figures": [
       {"label": "sizes", "width": [48, 100], "height": [58, 96]},
       {"label": "halves", "half_pixel": true},
       {"label": "anchor point below the picture", "rows": {"where": {"bottom": {"gt": 0}}}, "count": 26, "bottom": {"max": 7}},
       {"label": "never beside or below it", "left": {"at_most": 0}, "right": {"at_least": 0}, "top": {"at_least": 0}},
       {"label": "reach", "rows": {"page": 1}, "reach": [508, 810], "min_gap": 2, "x": {"min": 0}, "y": {"min": 0}}
     ]},
    {"id": "7008", "kind": "monster", "pages": 3,
     "rows_per_facing": {"stand": 4, "run": 3, "attack1": 7, "attack2": 1}, "attack2": "first_row",
     "figures": [
       {"label": "sizes", "width": [160, 558], "height": [206, 366]},
       {"label": "page 1", "rows": {"page": 1}, "count": 26, "pictures": 24, "reach": [2038, 1964]},
       {"label": "page 2", "rows": {"page": 2}, "count": 21, "pictures": 19, "reach": [1464, 2020]},
       {"label": "page 3", "rows": {"page": 3}, "count": 28, "pictures": 27, "reach": [1716, 2042]},
       {"label": "lists over several pages", "multi_page_lists": 12},
       {"label": "one page", "rows": {"key": ["stand_up", "stand_right", "run_up"]}, "per": "list", "page": {"distinct": 1}},
       {"label": "three pages", "rows": {"key": ["attack1_right", "attack1_downright", "attack1_down"]}, "per": "list",
        "page": {"distinct": 3}},
       {"label": "two pages", "rows": {"key": ["stand_downright", "stand_down", "run_upright", "run_right", "run_downright",
        "run_down", "attack1_up", "attack1_upright"]}, "per": "list", "page": {"distinct": 2}},
       {"label": "attack1_right pages", "rows": "attack1_right", "page": {"sequence": [1, 3, 3, 2, 3, 3, 3]}}
     ]},
    {"id": "7009", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4},
     "figures": [
       {"label": "sizes", "width": [40, 60], "height": [40, 60]},
       {"label": "page 1", "rows": {"page": 1}, "reach": [1000, 1000], "x": {"min": 0}, "y": {"min": 0}, "min_gap": 2},
       {"label": "a column", "rows": {"page": 1, "where": {"x": {"ge": 940}}}, "pictures": 5, "x": 940},
       {"label": "a band", "rows": {"page": 1, "where": {"x": {"lt": 940}}}, "y": {"at_least": 800}},
       {"label": "a tenth covered", "rows": {"page": 1}, "coverage": {"is": 0.1, "tolerance": 0.0005}}
     ]},
    {"id": "7010", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4},
     "figures": [{"label": "sizes", "width": [60, 90], "height": [60, 90], "offset_x": [-5, 5], "offset_y": [20, 30]},
                 {"label": "page 1", "rows": {"page": 1}, "reach": [700, 500]}]},
    {"id": "7011", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4},
     "figures": [{"label": "sizes", "width": {"within": [58, 92]}, "height": {"within": [58, 92]}},
                 {"label": "page 1", "rows": {"page": 1}, "reach": [600, 600]},
                 {"label": "like 7010", "compare": {"with": "7010", "fields": ["width", "height", "offset_x", "offset_y"], "agree": 30,
                  "differences": [{"width": 2, "offset_x": 1, "places": 6}, {"height": 2, "offset_y": 1}]}},
                 {"label": "in 7010's place", "compare": {"with": "7010", "fields": ["x", "y", "width", "height", "offset_x", "offset_y", "rotated", "page"], "agree": 5}}]}
  ]})"});
  // Tables refer to each other by id: 7003 names 7002, and 7011 names 7010, so a renumbered table
  // needs its references changed too.
  return atlas::parse_catalogue(files);
}

// Gives each table the stand-and-run lists, whatever its own entry declares: 7001 has attack rows
// in the catalogue but gets no attack lists here, so a test that needs them must add them itself.
atlas::LoadedTables empty_stand_and_run_tables(const atlas::Catalogue& catalogue) {
  atlas::LoadedTables all;
  for (const auto& e : catalogue.tables) {
    atlas::LoadedTable t;
    // Points at the entry inside the catalogue, not at a copy. The catalogue must stay alive and
    // its tables in place for as long as the result is used; a temporary catalogue passed in the
    // call would leave this pointer dangling.
    t.entry = &e;
    t.action = atlas::ActionTable{};
    // The page count comes from the entry, 3 for table 7008, so a test has just the rows left to
    // fill in.
    t.action->paths = e.pages;
    for (atlas::AnimationKey k : atlas::keys_of(atlas::KeySet::stand_and_run)) t.action->lists.push_back({k, {}});
    // The id is read from the entry, since t is given away in the same call and must not be used
    // afterwards.
    all.emplace(e.id, std::move(t));
  }
  return all;
}

}  // namespace startline::test_atlas
