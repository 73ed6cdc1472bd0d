// The checker: tables broken in one rule or figure at a time are reported
// with the right rule, table, key and row.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "atlas/checker.h"
#include "atlas/loader.h"
#include "atlas/synthesizer.h"
#include "atlas/writer.h"
#include "atlas_fixture.h"

namespace startline::atlas {
namespace {

namespace fs = std::filesystem;

// Every module of the built-in catalogue and of the test monsters, as text and
// as read. The built-in tables are the shipped modules, which another test
// holds to be what the synthesizer makes; only the test monsters are made here.
struct Base {
  // Declared first because members are built in order and the constructor body walks this
  // catalogue to fill the three maps below.
  Catalogue catalogue = test_atlas::catalogue_with_monsters();
  // Keys are the module path with ".lua" added, relative to the resource root, so they serve both
  // for lookup and as the place to write the file.
  std::map<std::string, std::string> texts;  // file -> text
  // Keyed by table id, unlike the texts. A table is in this map or in the icons, never in both.
  std::map<std::string, ActionTable> actions;
  std::map<std::string, IconAtlas> icons;

  // Texts are gathered first, then written to a folder and loaded from there, so the parsed tables
  // come from the same bytes the checker will later read.
  Base() {
    std::vector<std::string> ours;
    for (const auto& t : catalogue.tables) {
      if (builtin_catalogue().find(t.id))
        texts[t.module + ".lua"] = test_atlas::read_file(fs::path(STARTLINE_RES_DIR) / (t.module + ".lua"));
      else
        ours.push_back(t.id);
    }
    // The synthesizer's file names have to take the same form as the keys set above, since
    // check_broken looks a text up by module path plus ".lua".
    for (auto& m : synthesize(catalogue, ours)) texts[m.file] = m.text;
    // The folder is needed only while the tables are loaded. The maps hold tables by value, so
    // they can be used after the folder object is gone.
    test_atlas::TempDir dir;
    for (const auto& [file, text] : texts) test_atlas::write_file(dir.path / file, text);
    TableSource source(dir.path);
    for (const auto& t : catalogue.tables) {
      // The entry's kind decides which loader is called; an animation module and an icon module
      // are read into different types.
      if (t.animation()) actions.emplace(t.id, source.action_table(t.module));
      else icons.emplace(t.id, source.icon_atlas(t.module));
    }
  }
  static const Base& get() {
    // Built on the first call and shared by the tests in this process, because making and loading
    // all tables is slow. It is const, so a test that breaks something must work on a copy. If the
    // constructor throws, the next call tries again.
    static const Base base;
    return base;
  }
};

// Rows are counted from 1 as in the catalogue and the findings, hence n - 1. The key must parse
// and name a list of the table; a row number past the end throws from at(). The reference points
// into t, so writing through it changes the table.
AtlasFrame& row(ActionTable& t, const char* key, int n) { return t.find(*AnimationKey::parse(key))->at(n - 1); }
AtlasFrame& icon(IconAtlas& a, int item) {
  for (auto& e : a.items)
    if (e.item == item) return e.frame;
  // A case that names an absent item stops with an exception instead of quietly changing nothing
  // and then failing for an unclear reason.
  throw std::out_of_range("no item");
}

// The cases below fill this by position, so the order of the members matters. A case sets the one
// callback that suits its table and leaves the others empty; the last four members, with the
// table, describe the finding that must appear.
struct Case {
  const char* name;
  const char* table;
  std::function<void(ActionTable&)> on_table;
  std::function<void(IconAtlas&)> on_icons;
  // Works on the written text, for faults of form that a parsed table cannot hold, such as 0
  // against 0.0 or a lost blank line.
  std::function<void(std::string&)> on_text;
  const char* figure;
  const char* key;  // "" when the finding is about the table as a whole
  // Counted from 1. It is 0 when the finding is about a whole list or table, and also for icons,
  // which are named by key alone.
  int row;
  const char* message;  // a part of the message
};

CheckReport check_broken(const Case& c, Catalogue catalogue) {
  const Base& base = Base::get();
  const TableEntry& entry = *catalogue.find(c.table);
  // A copy for each call, so that one case's damage never reaches the next.
  std::map<std::string, std::string> texts = base.texts;
  // A reference into the copied map: assigning to it below is what puts the broken module among
  // the files written out.
  std::string& text = texts.at(entry.module + ".lua");
  if (c.on_table) {
    ActionTable t = base.actions.at(entry.id);
    c.on_table(t);
    // The changed table goes back through the writer, so its layout and number forms are right
    // again and the damage is limited to the values changed.
    text = write_action_table(t);
  }
  if (c.on_icons) {
    IconAtlas a = base.icons.at(entry.id);
    c.on_icons(a);
    text = write_icon_atlas(a);
  }
  // Runs last, since a table or icon callback replaces the whole text and would wipe out an edit
  // made earlier.
  if (c.on_text) c.on_text(text);
  test_atlas::TempDir dir;
  // Every module is written although few are checked, because figures may compare a table with
  // others, as 7003 is compared with 7002.
  for (const auto& [file, t] : texts) test_atlas::write_file(dir.path / file, t);
  // A broken row shows in its own table's and its group's figures: checking
  // the tables of its catalogue file is enough, and checking every shipped
  // table for every case would take minutes under the sanitizers.
  std::vector<std::string> group;
  for (const auto& t : catalogue.tables)
    if (t.file == entry.file) group.push_back(t.id);
  return check_resources(catalogue, dir.path, group);
}

// Table, figure, key and row must match exactly, while the message need only contain the expected
// part. Other findings are allowed, since one change often breaks several rules at once.
bool has(const std::vector<Finding>& findings, const Case& c) {
  for (const auto& f : findings)
    if (f.table == c.table && f.figure == c.figure && f.key == c.key && f.row == c.row &&
        f.message.find(c.message) != std::string::npos)
      return true;
  return false;
}

// Replaces the text of one row in a module.
std::function<void(std::string&)> rewrite_row(std::string from, std::string to) {
  // The strings are captured by value because the returned function runs long after the arguments
  // of this call are gone.
  return [from, to](std::string& text) {
    auto at = text.find(from);
    // ASSERT returns from this lambda only, which must therefore return void. It keeps replace
    // from being called with npos; the caller goes on with the text unchanged, and the test is
    // already marked as failed.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
  };
}

// The ground for the tests that follow: as the untouched tables give no failures, a failure found
// after a change comes from that change.
TEST(Checker, TheUnbrokenTablesHold) {
  const Base& base = Base::get();
  test_atlas::TempDir dir;
  for (const auto& [file, t] : base.texts) test_atlas::write_file(dir.path / file, t);
  CheckReport report = check_resources(base.catalogue, dir.path);
  for (const auto& f : report.failures) ADD_FAILURE() << f.text();
  // An empty list of failures would also come from checking nothing, so the number of tables
  // checked is compared as well.
  EXPECT_EQ(report.checked.size(), base.catalogue.tables.size());
}

TEST(Checker, ReportsEachBrokenRule) {
  const Base& base = Base::get();
  const AtlasFrame hair_first = base.actions.at("12700").find(*AnimationKey::parse("stand_up"))->at(0);
  const AtlasFrame icon_first = base.icons.at("Items").items[0].frame;
  // Two tabs in front and a comma behind make this the exact text of the row in the module;
  // rewrite_row searches for it literally.
  std::string hair_row = "\t\t" + animation_row_text(hair_first) + ",";
  AtlasFrame hair_whole = hair_first;
  std::string hair_row_bad = hair_row;
  hair_row_bad.replace(hair_row_bad.find(".0, "), 2, "");  // "0.0, 95.0" -> "0, 95.0"
  std::string icon_row = icon_row_text(icon_first);
  // The first row of 9427 that differs from 9426's in size or offsets.
  std::string differing_key;
  int differing_row = 0;
  // The inner condition ends the search at the first hit: once differing_row is set, the loops
  // over the remaining lists stop before their first step.
  for (const auto& l : base.actions.at("9427").lists)
    for (std::size_t i = 0; i < l.frames.size() && !differing_row; ++i) {
      const AtlasFrame& a = l.frames[i];
      const AtlasFrame& b = base.actions.at("9426").find(l.key)->at(i);
      if (a.width != b.width || a.height != b.height || a.offset_x != b.offset_x || a.offset_y != b.offset_y) {
        differing_key = l.key.text();
        differing_row = static_cast<int>(i + 1);
      }
    }
  // Zero would mean that no row was found, and row() would then be asked for index -1.
  ASSERT_NE(differing_row, 0);
  // A list of 9005 on two pages whose last row can move to the third page
  // while the rows before it keep both: moved, it brings the list onto all three.
  std::string spread_key;
  int spread_row = 0, spread_page = 0;
  for (const auto& l : base.actions.at("9005").lists) {
    std::set<int> before, all;
    // The last row's page goes into `all` and the earlier rows' pages into `before`; the next line
    // joins the two. Two pages in both sets then mean that the last row adds no page of its own.
    for (std::size_t i = 0; i < l.frames.size(); ++i) (i + 1 < l.frames.size() ? before : all).insert(l.frames[i].page);
    all.insert(before.begin(), before.end());
    if (before.size() == 2 && all.size() == 2 && !spread_row) {
      spread_key = l.key.text();
      spread_row = static_cast<int>(l.frames.size());
      // Pages are numbered 1 to 3 and add up to 6, so taking away the two in use leaves the third:
      // with pages 1 and 3, 6 - 1 - 3 = 2. In a set of two, begin and rbegin are its two members.
      spread_page = 6 - *before.begin() - *before.rbegin();
    }
  }
  ASSERT_NE(spread_row, 0);
  // Rows of `table` that differ from `other`'s by exactly these amounts of
  // width, height, offset_x and offset_y, made to differ another way.
  auto where_differing = [](const char* other, std::array<double, 4> by, std::function<void(AtlasFrame&, const AtlasFrame&)> change) {
    // Captures by value, as the function is stored in a case and called later. It changes every
    // matching row, not just the first, so that afterwards none differs in the chosen way.
    return [=](ActionTable& t) {
      // The other table is taken from the untouched base, and rows are paired by key and index, so
      // its lists must be at least as long as those of t.
      const ActionTable& o = Base::get().actions.at(other);
      for (auto& l : t.lists)
        for (std::size_t i = 0; i < l.frames.size(); ++i) {
          AtlasFrame& a = l.frames[i];
          const AtlasFrame& b = o.find(l.key)->at(i);
          // The sign is ignored, so a row 1 wider and a row 1 narrower both match. The comparison
          // is exact, which suits amounts such as 0.5 that binary holds exactly.
          if (std::abs(a.width - b.width) == by[0] && std::abs(a.height - b.height) == by[1] &&
              std::abs(a.offset_x - b.offset_x) == by[2] && std::abs(a.offset_y - b.offset_y) == by[3])
            change(a, b);
        }
    };
  };
  std::string icon_row_bad = icon_row;
  // A replaced length of 0 makes this an insertion in front of the found text. The first icon row
  // has to end in ", 0, 2 }"; if it did not, find would give npos and replace would throw.
  icon_row_bad.replace(icon_row_bad.find(", 0, 2 }"), 0, ".0");  // the offset_y gains a point

  // Figure names are either the checker's rules or labels from the catalogue, so relabelling a
  // figure means changing its case too. In the 1-pixel gap case, x1 is the first column after the
  // picture: placing the other at x1 + 1 leaves one free column where two are needed. The beyond
  // 2048 cases start a picture at 2040, so more than 8 pixels of it run over the edge.
  std::vector<Case> cases = {
      {"rotated square", "12700", [](ActionTable& t) { auto& r = row(t, "stand_up", 1); r.height = r.width; r.rotated = 1; },
       {}, {}, "no rotated square", "stand_up", 1, "a square picture is turned"},
      {"page out of range", "12700", [](ActionTable& t) { row(t, "stand_up", 2).page = 2; }, {}, {},
       "page range", "stand_up", 2, "page 2 is not one of the 1 pages"},
      {"page unused", "12700", [](ActionTable& t) { t.paths.push_back("resource/action/hair/12700_2.pvr.ccz"); }, {}, {},
       "page use", "", 0, "page 2 is named by no row"},
      {"beyond 2048", "12700", [](ActionTable& t) { row(t, "stand_up", 1).x = 2040; }, {}, {},
       "2048 bound", "stand_up", 1, "beyond 2048"},
      {"beyond 2048 along y", "12700", [](ActionTable& t) { row(t, "stand_up", 1).y = 2040; }, {}, {},
       "2048 bound", "stand_up", 1, "beyond 2048"},
      {"shared pixel", "12700",
       [](ActionTable& t) { auto& a = row(t, "stand_up", 1); auto& b = row(t, "stand_up", 3); b.x = a.x + 1; b.y = a.y + 1; },
       {}, {}, "no shared pixel", "stand_up", 1, "shares pixels with the one of page 1, stand_up row 3"},
      {"1-pixel gap", "12700",
       [](ActionTable& t) { auto& a = row(t, "stand_up", 1); auto& b = row(t, "stand_up", 3); b.x = a.rect().x1 + 1; b.y = a.y; },
       {}, {}, "2-pixel gap", "stand_up", 1, "lies 1 pixels beside the one of page 1, stand_up row 3"},
      {"keys out of order", "12700", [](ActionTable& t) { std::swap(t.lists[0], t.lists[1]); }, {}, {},
       "key order", "stand_up", 0, "stands after stand_upright"},
      {"key missing", "12700", [](ActionTable& t) { t.lists.pop_back(); }, {}, {}, "key set", "dead_down", 0, "the key is missing"},
      {"key outside the set", "7002", [](ActionTable& t) { t.lists.push_back({*AnimationKey::parse("attack1_up"), {}}); }, {}, {},
       "key set", "attack1_up", 0, "outside the stand_and_run key set"},
      {"short list", "12700", [](ActionTable& t) { t.find(*AnimationKey::parse("run_up"))->pop_back(); }, {}, {},
       "rows per list", "run_up", 0, "the list holds 7 rows, not 8"},
      {"ready is not attack1's first row", "12700", [](ActionTable& t) { row(t, "ready_up", 1).offset_x += 1; }, {}, {},
       "hair rule", "ready_up", 0, "not the one first row of attack1_up"},
      {"attack2 is not attack1's first row", "7001", [](ActionTable& t) { row(t, "attack2_right", 1).offset_y += 1; }, {}, {},
       "attack2 rule", "attack2_right", 0, "not the one first row of attack1_right"},
      {"undeclared repeat", "12700",
       [](ActionTable& t) {
         // Taken by value, while b is a reference, as b is the row to be changed.
         AtlasFrame a = row(t, "stand_up", 1);
         auto& b = row(t, "stand_down", 1);
         // Place, size and rotation make up the picture; the offsets are left alone, so the repeat
         // is found although the two rows may be drawn at different offsets. The page needs no
         // copying because this table has only one.
         b.x = a.x, b.y = a.y, b.width = a.width, b.height = a.height, b.rotated = a.rotated;
       },
       {}, {}, "repeated pictures", "stand_down", 1, "the picture of stand_up row 1 is named again"},
      {"declared repeat broken", "7001", [](ActionTable& t) { row(t, "stand_up", 2).x += 2; }, {}, {},
       "stand_up shows one picture twice", "stand_up", 2, "does not repeat stand_up row 1"},
      {"repeat of chosen fields broken", "7006", [](ActionTable& t) { row(t, "attack1_down", 1).offset_y += 1; }, {}, {},
       "attack1 is drawn like the first stand row", "attack1_down", 1, "does not repeat stand_down row 1"},
      {"half-pixel rule", "7001", [](ActionTable& t) { row(t, "stand_right", 1).offset_x += 0.25; }, {}, {},
       "halves", "stand_right", 1, "breaks the half-pixel rule for width"},
      {"anchor point outside", "7001", [](ActionTable& t) { auto& r = row(t, "run_up", 1); r.offset_x = r.width; }, {}, {},
       "anchor inside", "run_up", 1, "anchor_inside is 0, not 1"},
      {"page order of a list", "7001", [](ActionTable& t) { row(t, "stand_down", 1).page = 2; }, {}, {},
       "stand_down pages", "", 0, "page reads 2, 2, 2, 1 in row order, not 1, 2, 2, 1"},
      {"copy of another table", "7003", [](ActionTable& t) { row(t, "run_down", 4).offset_x += 1; }, {}, {},
       "one table under two ids", "run_down", 4, "differs from 7002's"},
      {"offset form", "12700", {}, {}, rewrite_row(hair_row, hair_row_bad), "number forms", "stand_up", 1,
       "offset_x is written without a decimal point"},
      {"layout", "12700", {}, {}, rewrite_row("\t},\n\n}\n", "\t},\n}\n"), "written layout", "", 0, "where the layout writes ''"},
      {"pinned offset", "12700", [](ActionTable& t) { row(t, "dead_right", 1).offset_x = 66; }, {}, {},
       "dead_right", "dead_right", 1, "offset_x is 66, not 67"},
      {"turned rows", "12700",
       [](ActionTable& t) {
         // Turns a single dead row so that the count goes from 5 to 6. Square rows are passed
         // over, since turning one would break the rule against rotated squares instead.
         for (auto& l : t.lists)
           for (auto& r : l.frames)
             if (!r.rotated && !r.square() && l.key.action == ActionName::dead) {
               r.rotated = 1;
               // Leaves both loops at once; turning a second row would make the count 7 and the
               // expected message would not appear.
               return;
             }
       },
       {}, {}, "turned rows", "", 0, "the number of rows is 6, not 5"},
      {"reach", "12700", [](ActionTable& t) { row(t, "dead_up", 1).x = 400; }, {}, {}, "reach of page 1", "", 0,
       "the pictures reach"},
      {"group range", "12700", [](ActionTable& t) { row(t, "stand_up", 1).width = 44; }, {}, {}, "hair ranges", "stand_up", 1,
       "width is 44, above its greatest value 42"},
      {"odd place", "12700", [](ActionTable& t) { row(t, "run_down", 1).x += 1; }, {}, {}, "even places and sizes", "run_down", 1,
       "not even"},
      {"icon missing", "Items", {}, [](IconAtlas& a) { a.items.erase(a.items.begin() + 9); }, {}, "items", "i10260", 0,
       "the item is missing"},
      {"icons out of order", "Items", {}, [](IconAtlas& a) { std::swap(a.items[0], a.items[1]); }, {}, "item order", "i10251", 0,
       "stands after i10252"},
      {"pinned icon moved", "Items", {}, [](IconAtlas& a) { icon(a, 10287).x += 2; }, {}, "i10287", "i10287", 0,
       "x is 947, not 945"},
      {"icon turned square", "Items", {}, [](IconAtlas& a) { auto& f = icon(a, 10260); f.height = f.width; f.rotated = 1; }, {},
       "no rotated square", "i10260", 0, "a square picture is turned"},
      {"icon offset form", "Items", {}, {}, rewrite_row(icon_row, icon_row_bad), "number forms", "i10251", 0,
       "offset_y is written with a decimal point"},
      {"picture shown again at the wrong distance", "9102",
       [](ActionTable& t) { row(t, "stand_upright", 4).offset_x = row(t, "stand_upright", 3).offset_x + 2; }, {}, {},
       "stand_upright rows 3 and 4: one picture at two offsets", "stand_upright", 4,
       "offset_x lies 2 from stand_upright row 3's, not 3"},
      {"equal offsets where they lie apart", "9112",
       [](ActionTable& t) { row(t, "attack1_upright", 5).offset_y = row(t, "attack1_upright", 4).offset_y; }, {}, {},
       "attack1_upright rows 4 and 5: one picture at two offsets", "attack1_upright", 5,
       "offset_y lies 0 from attack1_upright row 4's, not 1"},
      {"a row moved inside from above the anchor point", "9003",
       [](ActionTable& t) { row(t, "stand_up", 2).offset_y = 0; }, {}, {},
       "14 pictures wholly above the anchor point", "", 0, "the number of rows is 13, not 14"},
      {"anchor point in the upper third", "9104",
       [](ActionTable& t) { auto& r = row(t, "stand_up", 1); r.offset_y = -r.height / 6.0 - 0.25; }, {}, {},
       "the anchor point at least a pixel inside every picture, in its lower two thirds", "stand_up", 1,
       "anchor_height_share is"},
      {"a copy's row differs", "6804", [](ActionTable& t) { row(t, "run_down", 4).offset_y += 1; }, {}, {},
       "one animation under two ids", "run_down", 4, "differs from 6803's"},
      {"a square picture fewer", "90802",
       [](ActionTable& t) {
         for (auto& l : t.lists)
           for (auto& r : l.frames)
             if (r.square()) {
               // A copy is needed because the loops below also reach r itself. Once r has shrunk,
               // comparing with it would no longer find the other rows that show the same picture.
               const AtlasFrame was = r;
               // All rows showing the picture are changed together. If one were left as it was,
               // the square picture would still be counted and the number would stay at 8.
               for (auto& m : t.lists)
                 for (auto& s : m.frames)
                   if (s.same_picture(was)) s.height -= 2;
               return;
             }
       },
       {}, {}, "square pictures", "", 0, "the number of distinct pictures is 7, not 8"},
      {"two decimals in a table of halves", "9101", [](ActionTable& t) { row(t, "stand_up", 1).offset_x += 0.05; }, {}, {},
       "offsets written with one decimal", "", 0, "the number of offsets with two decimals is 1, above 0"},
      {"a row alike in size and offsets made to differ", "9414",
       [](ActionTable& t) {
         const ActionTable& other = Base::get().actions.at("9413");
         for (auto& l : t.lists)
           for (std::size_t i = 0; i < l.frames.size(); ++i) {
             AtlasFrame& a = l.frames[i];
             const AtlasFrame& b = other.find(l.key)->at(i);
             // Only a stand row that agrees in all four values will do: making it differ lowers
             // the number of agreeing rows by exactly one, from 75 to 74.
             if (l.key.action == ActionName::stand && a.width == b.width && a.height == b.height &&
                 a.offset_x == b.offset_x && a.offset_y == b.offset_y) {
               // Adding 2 to the width and 1 to the offset leaves offset_x - width / 2 unchanged:
               // 10 - 40 / 2 and 11 - 42 / 2 are both -10.
               a.width += 2;
               a.offset_x += 1;
               return;
             }
           }
       },
       {}, {}, "75 rows agree with 9413's in size and offsets, the others differ as stated", "", 0,
       "the number of rows agreeing with 9413 is 74, not 75"},
      {"a row differing in a way not stated", "9427",
       [&](ActionTable& t) { row(t, differing_key.c_str(), differing_row).offset_y += 2.5; }, {}, {},
       "86 rows agree with 9426's in size and offsets, the others differ as stated", differing_key.c_str(), differing_row,
       "the row differs from 9426's in none of the stated ways"},
      {"a picture out of the band", "9401", [](ActionTable& t) { row(t, "stand_up", 1).y = 1700; }, {}, {},
       "page 1: the other pictures in a band from y 1805", "stand_up", 1, "y is 1700, below 1805"},
      {"a page covered less", "9401",
       [](ActionTable& t) {
         // Lowering every picture on page 2 cuts the covered area, which takes the share away from
         // the 4.9 % stated for that page.
         for (auto& l : t.lists)
           for (auto& r : l.frames)
             if (r.page == 2) r.height -= 4;
       },
       {}, {}, "page 2: pictures cover 4.9 % of the area they reach", "", 0, "the share of the reached area that pictures cover is"},
      {"a picture off the grid", "9423", [](ActionTable& t) { row(t, "stand_up", 1).x += 1; }, {}, {},
       "cells of a 5 by 5 grid", "stand_up", 1, "off the grid of 385"},
      {"a list brought onto all three pages", "9005", [&](ActionTable& t) { row(t, spread_key.c_str(), spread_row).page = spread_page; },
       {}, {}, "attack1_right, attack1_downright and attack1_down are the lists on all three pages", spread_key.c_str(), spread_row,
       "so it draws on 3 pages, and it is not one of the lists said to"},
      {"a quoted offset taken by no row", "9204",
       [](ActionTable& t) {
         // Both offsets of every row are searched, because one remaining -69.05 in either of them
         // would still satisfy the figure.
         for (auto& l : t.lists)
           for (auto& r : l.frames)
             for (double* v : {&r.offset_x, &r.offset_y})
               if (*v == -69.05) *v = -69.0;
       },
       {}, {}, "the offsets 7.35, 22.55 and -69.05 occur", "", 0, "no row takes the value -69.05 in offset_x or offset_y"},
      {"most centres below the anchor point", "9412",
       [](ActionTable& t) {
         // With each offset_y at or below 0, no row meets the condition of being greater than 0,
         // so the count is 0 of 90. The figure speaks of many tables, yet the finding names the
         // one that fails it.
         for (auto& l : t.lists)
           for (auto& r : l.frames) r.offset_y = -std::abs(r.offset_y);
       },
       {}, {}, "every table but 9421 has most of its picture centres above the anchor point", "", 0,
       "0 of the 90 rows meet {\"offset_y\":{\"gt\":0}}, not more than half"},
      {"another row on the lower edge", "90803", [](ActionTable& t) { auto& r = row(t, "stand_up", 1); r.offset_y = r.height / 2.0; },
       {}, {}, "the third attack1_downright row is the one whose lower edge reaches the anchor point", "stand_up", 1,
       "the row is selected, and it is not one of attack1_downright:3"},
      {"one amount of a way of differing made the other", "9414",
       where_differing("9413", {1, 0, 0.5, 0},
                       [](AtlasFrame& a, const AtlasFrame& b) { a.width += a.width - b.width, a.offset_x += a.offset_x - b.offset_x; }),
       {}, {}, "75 rows agree with 9413's in size and offsets, the others differ as stated", "", 0,
       "no row differs from 9413's by 1 in width among those differing by"},
      {"a stated way of differing that no row shows", "9427",
       where_differing("9426", {4, 0, 1, 0}, [](AtlasFrame& a, const AtlasFrame& b) { a.width = b.width; }),
       {}, {}, "86 rows agree with 9426's in size and offsets, the others differ as stated", "", 0,
       "the number of rows differing from 9426's by {\"width\":4,"},
      {"icons overlap", "ItemsSmall", {}, [](IconAtlas& a) { icon(a, 10252).x = icon(a, 10251).x + 1; icon(a, 10252).y = icon(a, 10251).y + 1; },
       {}, "no shared pixel", "i10251", 0, "shares pixels with the one of page 1, i10252"},
  };
  (void)hair_whole;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckReport report = check_broken(c, base.catalogue);
    if (!has(report.failures, c)) {
      std::string all;
      // The findings that did appear are listed, so a changed message or label can be told from a
      // rule that did not fire.
      for (const auto& f : report.failures) all += "\n  " + f.text();
      ADD_FAILURE() << c.name << ": expected " << c.table << " " << c.key << " row " << c.row << ": " << c.figure << ": "
                    << c.message << "; found:" << all;
    }
  }
}

TEST(Checker, RatioIsReportedOnTheTableThatStatesIt) {
  // The large atlas states the ratio; breaking the small one's row shows there.
  Case c{"ratio", "Items", {}, {}, {}, "large beside small", "i10270", 0, "width over ItemsSmall's"};
  // Holds only the damage. Its figure, key and message are left blank because check_broken does
  // not read them; the expected finding is in c. As only tables of the same catalogue file are
  // checked, the test relies on Items and ItemsSmall sharing one.
  Case broken_small{"ratio", "ItemsSmall", {}, [](IconAtlas& a) { icon(a, 10270).width = 45; }, {}, "", "", 0, ""};
  CheckReport report = check_broken(broken_small, Base::get().catalogue);
  EXPECT_TRUE(has(report.failures, c));
}

TEST(Checker, KnownExceptionsAreToldApartWithTheirReason) {
  // A copy, since the shared base is const and the exception must not be seen by other tests. An
  // exception is a figure's label together with a reason.
  Catalogue catalogue = Base::get().catalogue;
  for (auto& t : catalogue.tables)
    if (t.id == "12700") t.exceptions.push_back({"dead_right", "two figures of the table cannot both hold"});
  Case c{"pinned offset", "12700", [](ActionTable& t) { row(t, "dead_right", 1).offset_x = 66; }, {}, {},
         "dead_right", "dead_right", 1, "offset_x is 66, not 67"};
  CheckReport report = check_broken(c, catalogue);
  // The finding has to move, not be doubled or dropped: gone from the failures and present among
  // the known exceptions.
  EXPECT_FALSE(has(report.failures, c));
  ASSERT_TRUE(has(report.known_exceptions, c));
  for (const auto& f : report.known_exceptions) {
    // Other known exceptions may be in the list, so only the one for this figure is held to the
    // reason given above.
    if (f.figure == "dead_right") {
      EXPECT_EQ(f.reason, "two figures of the table cannot both hold");
    }
  }
}

TEST(Checker, AGroupsKnownExceptionCoversItsOwnFigureOnly) {
  Catalogue catalogue = Base::get().catalogue;
  // A group exception is tied to a catalogue file, here hair.json, and to the label of one figure.
  catalogue.group_exceptions.push_back({"hair.json", {"hair ranges", "stated for the group, met by no table"}});
  // One width breaks two figures: 44 is above the group's greatest value of 42 and also above the
  // table's own greatest value of 22. Only the first is covered by the exception.
  Case c{"group range", "12700", [](ActionTable& t) { row(t, "stand_up", 1).width = 44; }, {}, {}, "hair ranges", "stand_up", 1,
         "width is 44, above its greatest value 42"};
  CheckReport report = check_broken(c, catalogue);
  EXPECT_TRUE(has(report.known_exceptions, c));
  EXPECT_FALSE(has(report.failures, c));
  // The table's own figure on the same row is no exception.
  Case own{"own", "12700", {}, {}, {}, "sizes", "stand_up", 1, "width is 44, above its greatest value 22"};
  EXPECT_TRUE(has(report.failures, own));
}

TEST(Checker, ATableModuleWithoutACatalogueEntryFails) {
  const Base& base = Base::get();
  test_atlas::TempDir dir;
  for (const auto& [file, t] : base.texts) test_atlas::write_file(dir.path / file, t);
  // The content is that of a table which passes, so the single failure can only be about the
  // missing entry. It also shows that the folder is searched for modules, not just the catalogue's
  // list followed.
  test_atlas::write_file(dir.path / "config/action/monster/6805.lua", base.texts.at("config/action/monster/7002.lua"));
  CheckReport report = check_resources(base.catalogue, dir.path);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].text(), "6805: catalogue: config/action/monster/6805 has no catalogue entry");
}

TEST(Checker, ATableThatCannotBeLoadedFails) {
  test_atlas::TempDir dir;
  // Valid Lua with a wrong shape: stand_up is a number where a list of rows belongs. No file is
  // written for 13700, which covers a module that does not exist.
  test_atlas::write_file(dir.path / "config/action/hair/12700.lua", "return { paths = { \"x\" }, stand_up = 3 }\n");
  // Tables can be asked for by id or by module path, and the findings come back in the order
  // asked.
  CheckReport report = check_resources(builtin_catalogue(), dir.path, {"12700", "config/action/hair/13700"});
  // Exactly two: a table that did not load gets its load failure and no further findings from
  // rules or figures.
  ASSERT_EQ(report.failures.size(), 2u);
  EXPECT_EQ(report.failures[0].text(), "12700: load: config/action/hair/12700: stand_up: expected a list, found a number");
  EXPECT_EQ(report.failures[1].figure, "load");
  // The finding gives the id although the table was asked for by its path.
  EXPECT_EQ(report.failures[1].table, "13700");
}

}  // namespace
}  // namespace startline::atlas
