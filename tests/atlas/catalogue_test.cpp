// The catalogue language: the built-in files read, and mistakes in a file are
// reported with the file and the place.
#include <gtest/gtest.h>

#include "atlas/catalogue.h"
#include "atlas/statement.h"

namespace startline::atlas {
namespace {

TEST(Catalogue, BuiltInFilesRead) {
  const Catalogue& c = builtin_catalogue();
  // The lookup takes a module path here and a bare table id such as "ItemsSmall" below, so both
  // spellings have to reach an entry.
  const TableEntry* hair = c.find("config/action/hair/12700");
  // ASSERT leaves the test at once on a null result, because the lines after it read through the
  // pointer; an EXPECT would carry on into the dereference.
  ASSERT_NE(hair, nullptr);
  EXPECT_EQ(hair->name, "Action_douli_12700");
  EXPECT_EQ(hair->rows_of(*AnimationKey::parse("run_down")), 8);
  EXPECT_EQ(hair->key_list().size(), 30u);
  const TableEntry* small = c.find("ItemsSmall");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->module, "UI/itemIcon/ItemsSmall");
  EXPECT_EQ(small->item_list().size(), 150u);
  EXPECT_EQ(c.find("Items")->pages.size(), 3u);
  EXPECT_FALSE(c.group_figures.empty());
}

TEST(Catalogue, FigureParts) {
  // One table is enough to reach the parts checked below. It mixes the written forms on purpose: a
  // selection as an object and as a string, a figure with a label and figures without one, and a
  // plain range beside a stepped rule.
  Catalogue c = parse_catalogue({{"t.json", R"({"tables": [{"id": "1", "kind": "monster", "pages": 2,
      "rows_per_facing": {"stand": 4, "run": 3, "attack1": 7, "attack2": 1}, "attack2": "first_row",
      "short_lists": {"attack1_right": 6},
      "repeats": [{"at": "stand_*:2", "of": "stand_up:1", "same": "picture"}],
      "figures": [
        {"rows": {"action": "stand", "row": "1-2,4", "where": {"bottom": {"gt": 0}}}, "count": [1, 3]},
        {"label": "grid", "offset_x": {"step": 0.25, "from": 0.15, "every_residue": 1}},
        {"rows": "stand_down", "page": {"sequence": [1, 2, 2, 1]}}
      ]}]})"}});
  const TableEntry& t = c.tables[0];
  // Page paths are not written in the JSON. The count of 2 is turned into paths built from the
  // kind, the id and the page number, so index 1 holds the path ending in 1_2.
  EXPECT_EQ(t.pages[1], "resource/action/monster/1_2.pvr.ccz");
  // An entry in short_lists replaces the count for that one key: attack1 has 7 rows per facing,
  // attack1_right has 6, and attack1_up still falls back to 7.
  EXPECT_EQ(t.rows_of(*AnimationKey::parse("attack1_right")), 6);
  EXPECT_EQ(t.rows_of(*AnimationKey::parse("attack1_up")), 7);
  const Figure& f = t.figures[0];
  // Positions are kept as ranges, not as single rows: "1-2,4" gives {1,2} and {4,4}. They stay two
  // ranges because row 3 lies between them.
  EXPECT_EQ(f.rows.positions.size(), 2u);
  // The bottom edge has no field of its own in the selector, so the condition stays in the where
  // list, unlike rotated and page in the next test.
  EXPECT_EQ(f.rows.where.size(), 1u);
  ASSERT_EQ(f.statements.size(), 1u);
  EXPECT_EQ(f.statements[0]->stated(), "count [1,3]");
  // The stepped rule keeps its starting value apart from the step: "from" 0.15 arrives as
  // step_from, next to a step of 0.25.
  EXPECT_EQ(t.figures[1].statements[0]->row_rule()->second.step_from, 0.15);
  // A figure without a label gets one made from its selection and its measure. Findings and
  // exceptions refer to figures by label, so this text matters beyond display.
  EXPECT_EQ(t.figures[2].label, "rows stand_down: page");
  // The star stands for the five facings, so one written repeat becomes five pairs. Each pairs row
  // 2 of a facing with row 1 of stand_up, and the last facing is down.
  auto pairs = expand_repeat(t.repeats[0]);
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs[4].first.key, "stand_down");
  EXPECT_EQ(pairs[4].second.key, "stand_up");
  EXPECT_EQ(pairs[4].first.positions, std::vector<int>{2});
}

// However a selection is written, it is read into one form; lists of tables
// may name sets and leave tables out of them.
TEST(Catalogue, SelectionsHaveOneFormAndListsOfTablesNameSets) {
  // The first two figures of table 1 select the same rows in different spellings, with rows out of
  // order and values given twice. Tables 2 and 3 are there so that the sets have something to
  // name.
  Catalogue c = parse_catalogue({{"t.json", R"({
    "sets": {"pair": ["1", "2"], "all": ["@pair", "3"]},
    "tables": [
      {"id": "1", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4},
       "figures": [
         {"rows": "stand_up:3,1-2", "count": 3},
         {"rows": {"key": ["stand_up", "stand_up"], "row": "1-3", "page": [1, 1]}, "count": 3},
         {"rows": {"where": {"rotated": 1, "page": 1}}, "count": 0}]},
      {"id": "2", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4}},
      {"id": "3", "kind": "monster", "keys": "stand_and_run", "pages": 1, "rows_per_facing": {"stand": 4, "run": 4}}],
    "figures": [{"label": "g", "tables": {"of": "@all", "but": ["2"]}, "count": 0}]})"}});
  const Selector& a = c.tables[0].figures[0].rows;
  const Selector& b = c.tables[0].figures[1].rows;
  // The key written twice in the second selection is kept once, otherwise the two lists would
  // differ in length.
  EXPECT_EQ(a.keys, b.keys);
  // Ranges are sorted and joined where they touch: "3,1-2" becomes 1-2 and 3, then the single
  // range {1,3}, the same as "1-3".
  EXPECT_EQ(a.positions, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(b.positions, a.positions);
  EXPECT_EQ(b.pages, std::vector<int>{1});
  const Selector& turned = c.tables[0].figures[2].rows;  // conditions on a row's parts are those parts
  // Rotated and page are moved out of the conditions into the selector's own fields, so nothing
  // may be left behind in where.
  EXPECT_TRUE(turned.where.empty());
  EXPECT_EQ(turned.rotated, 1);
  EXPECT_EQ(turned.pages, std::vector<int>{1});
  // A name with @ is replaced by the members of that set, so "@pair" and "3" give 1, 2, 3 in that
  // order.
  EXPECT_EQ(c.sets.at("all"), (std::vector<std::string>{"1", "2", "3"}));
  // The "but" list is taken away after the set is expanded: 1, 2, 3 without 2 leaves 1 and 3.
  EXPECT_EQ(c.group_figures[0].tables, (std::vector<std::string>{"1", "3"}));
}

TEST(Catalogue, MistakesNameTheFileAndPlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The text stops inside the table object. Each case adds one more member and then closes the
  // table, the list and the document itself, so a new case must end with those brackets.
  const char* head = R"({"tables": [{"id": "1", "kind": "monster", "pages": 1, "attack2": "copy",
      "rows_per_facing": {"stand": 4, "run": 4, "attack1": 6, "attack2": 6}, )";
  // Messages are compared whole, so the place in them is tested too. The two every_residue cases
  // with a step fail on either side of the limit: 0.2 / 0.5 is no whole number of steps, and 1 /
  // 1e-9 is a billion steps, far above 10000.
  std::vector<Case> cases = {
      {R"("figures": [{"widht": [1, 2]}]}]})", "t.json: 1: figures[0]: widht: unknown measure 'widht'"},
      {R"("figures": [{"rows": "stand_left", "count": 4}]}]})",
       "t.json: 1: figures[0]: rows: 'stand_left' is neither an animation key nor an item key"},
      {R"("figures": [{"width": [5, 2]}]}]})", "t.json: 1: figures[0]: width: the least value is above the greatest"},
      {R"("figures": [{"rows": {"action": "stand"}}]}]})", "t.json: 1: figures[0]: the figure states nothing"},
      {R"("figures": [{"offset_x": {"every_residue": 1}}]}]})", "t.json: 1: figures[0]: offset_x: every_residue needs a step"},
      {R"("figures": [{"ratio": {"to": "2", "fields": "width", "within": [1, 2]}}]}]})",
       "t.json: 1: figures[0]: names table 2, which is not catalogued"},
      {R"("figures": [{"offset_x": {"step": 0.5, "every_residue": 0.2}}]}]})",
       "t.json: 1: figures[0]: offset_x: every_residue is a whole number of steps, 1 to 10000"},
      {R"("figures": [{"offset_x": {"step": 1e-9, "every_residue": 1}}]}]})",
       "t.json: 1: figures[0]: offset_x: every_residue is a whole number of steps, 1 to 10000"},
      {R"("figures": [{"count": 1e300}]}]})", "t.json: 1: figures[0]: count: expected a number within a billion of 0, found 1e+300"},
      {R"("figures": [{"rows": "stand_up:1-100000000", "count": 1}]}]})",
       "t.json: 1: figures[0]: rows: bad row number '100000000'"},
      {R"("figures": [{"rows": {"row": [1, 1e300]}, "count": 1}]}]})",
       "t.json: 1: figures[0]: rows: row: expected a number within a billion of 0, found 1e+300"},
      {R"("figures": [{"min_gap": 2.5}]}]})", "t.json: 1: figures[0]: min_gap: expected a whole number, found 2.5"},
      {R"("figures": [{"shared_rows": {"with": "@nothing", "is": 0}}]}]})",
       "t.json: 1: figures[0]: shared_rows: no set of tables is named 'nothing'"},
      {R"("figures": [{"shared_rows": {"with": {"of": ["1"], "but": ["2"]}, "is": 0}}]}]})",
       "t.json: 1: figures[0]: shared_rows: but: table 2 is not in the set"},
      {R"("repeats": [{"at": "stand_up:2-99999999", "of": "stand_up:1"}]}]})",
       "t.json: 1: repeats[0]: bad row number '99999999'"},
      {R"("colour": 1}]})", "t.json: 1: colour: unknown part of a table entry"},
      {R"("figures": [{"lists_on_pages": {"pages": 3}}]}]})",
       "t.json: 1: figures[0]: lists_on_pages: lists_on_pages names the \"pages\" and the lists that \"are\" on so many"},
      {R"("figures": [{"lists_on_pages": {"pages": 2, "are": ["stand_left"]}}]}]})",
       "t.json: 1: figures[0]: lists_on_pages: are: 'stand_left' is not an animation key"},
      {R"("figures": [{"rows": {"where": {"bottom": 0}}, "rows_are": {"where": {"top": 0}}}]}]})",
       "t.json: 1: figures[0]: rows_are: rows_are names rows by their places: \"KEY:ROWS\" or {\"key\": ..., \"row\": ...}"},
      {R"("figures": [{"most": {"offset_y": {"above": 0}}}]}]})", "t.json: 1: figures[0]: most: offset_y: unknown comparison 'above'"},
      {R"("figures": [{"most": {}}]}]})", "t.json: 1: figures[0]: most: expected {MEASURE: CONDITION, ...}"},
      {R"("figures": [{"values_occur": {"fields": ["offset_x"], "values": []}}]}]})",
       "t.json: 1: figures[0]: values_occur: values: expected a list of numbers"},
      {R"("figures": [{"compare": {"with": ["1"], "fields": ["width"], "agree": 1, "differences": [{"width": 1, "every_amount": 1}]}}]}]})",
       "t.json: 1: figures[0]: compare: every_amount is true or false"},
      {R"("readings": [{"of": "the words"}]}]})",
       "t.json: 1: readings: a reading names the words it is \"of\" and the \"reading\""},
      {R"("repeats": [{"at": "stand_up:2", "of": "stand_up:1", "apart": {"offset_x": 3}}]}]})",
       "t.json: 1: repeats[0]: apart: a repeated row has its offsets too; name \"same\": \"picture\""},
      {R"("repeats": [{"at": "stand_up:2", "of": "stand_up:1", "same": "picture", "apart": {"width": 3}}]}]})",
       "t.json: 1: repeats[0]: apart: only offset_x and offset_y lie apart, not 'width'"},
  };
  for (const auto& c : cases) {
    try {
      parse_catalogue({{"t.json", std::string(head) + c.json}});
      // Reached only if the parser accepted the text. ADD_FAILURE does not leave the loop, so one
      // run shows every case that went wrong.
      ADD_FAILURE() << c.json << ": accepted";
    } catch (const CatalogueError& e) {
      // Only CatalogueError is caught. An exception of another type leaves the loop and fails the
      // whole test, so mistakes must not surface as the JSON reader's own errors.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_THROW(parse_catalogue({{"t.json", R"({"tables": [{"id": "1", "kind": "monster", "pages": 1,
      "rows_per_facing": {"stand": 4, "run": 4, "attack1": 6, "attack2": 6}}]})"}}),
               CatalogueError);  // no attack2 case
  // Text that is not complete JSON has to come out as the same exception type as a mistake in the
  // catalogue language.
  EXPECT_THROW(parse_catalogue({{"t.json", "{"}}), CatalogueError);
}

}  // namespace
}  // namespace startline::atlas
