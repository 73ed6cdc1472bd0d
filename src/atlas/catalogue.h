// The catalogue: every stated figure of every table's shape, read from our own
// data files (catalogue/*.json, embedded at build time). One small language of
// figures serves both the checker, which evaluates them on loaded tables, and
// the synthesizer, which makes tables that meet them.
//
// A figure selects rows and states measures of them:
//   {"label": "stand offsets", "rows": {"action": "stand"}, "offset_y": [95, 99]}
// The language is described in catalogue/README.md.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atlas/frame.h"
#include "atlas/tables.h"

namespace startline::atlas {

// What can be measured of one row. Fields of the record, where the picture
// lies on its page, and where it lies around the anchor point.
enum class Measure {
  x, y, width, height, offset_x, offset_y, rotated, page,
  extent_x, extent_y,        // covered along the page's axes (turned: height, width)
  x_end, y_end,              // x + extent_x, y + extent_y
  left, right, bottom, top,  // the drawn picture's edges from the anchor point
  anchor_height_share,       // the anchor point's height above the lower edge, as a share of the height
  anchor_width_share,        // its distance from the left edge, as a share of the width
  anchor_inside,             // 1 when the anchor point lies inside the drawn picture (edges included)
  square,                    // 1 when width equals height
  offset_x_fraction,         // offset_x less its whole part: 0.5 for 2.5 and for -2.5
  offset_y_fraction,
  upright_x_end, upright_y_end,  // x + width, y + height: where the picture would reach read upright
  upright_end,               // the greater of the two
  half_pixel_kept,           // 1 when both edges fall on whole pixels around the anchor point
  item,                      // icon atlases: the item number
  position,                  // 1-based place of the row in its list
};
std::string_view to_string(Measure m);
std::optional<Measure> parse_measure(std::string_view text);
double measure(Measure m, const AtlasFrame& frame, int item = 0, int position = 0);

struct Condition {
  enum Op { gt, ge, lt, le, eq, ne } op = eq;
  double value = 0;
  bool holds(double v) const;
};

// Which rows a figure speaks of. Every field that is set must match.
struct Selector {
  std::vector<std::string> keys;        // "stand_up", "i10251"
  std::vector<ActionName> actions;
  std::vector<Facing> facings;
  std::vector<std::pair<int, int>> positions;  // 1-based ranges within each list
  std::vector<int> pages;
  std::optional<int> rotated;
  std::optional<std::pair<int, int>> items;
  std::vector<std::pair<Measure, Condition>> where;
  std::shared_ptr<Selector> except;     // "not": rows it matches are left out
  std::string text;                     // as written, for reports

  bool all() const;
  // Selects by where rows stand (keys, actions, facings, places, items) and
  // nothing of their numbers, so the rows are known before any number is.
  bool by_place() const;
  // The parts that speak of a whole list (keys, actions, facings, items).
  bool matches_list(const std::string& key, const std::optional<AnimationKey>& anim, int item) const;
  // The parts that speak of a row's place; those of its numbers are not asked.
  bool matches_place(const std::string& key, const std::optional<AnimationKey>& anim, int item, int position) const;
  bool matches(const std::string& key, const std::optional<AnimationKey>& anim, int item, int position,
               const AtlasFrame& frame) const;
  // {"page": P} and nothing else.
  std::optional<int> only_page() const;
  // {"rotated": 1} and nothing else.
  bool only_turned() const;
  // {"where": {MEASURE: CONDITION}} with one condition, beside parts of place only.
  std::optional<std::pair<Measure, Condition>> one_condition() const;
};

// A statement about a set of numbers. Every part that is set must hold.
struct ValueRule {
  std::optional<double> is;              // every value equals it
  std::optional<double> min, max;        // the least / greatest value is exactly this
  std::optional<double> at_least, at_most;  // bounds of every value
  std::optional<int> parity;             // 0 even, 1 odd (whole values)
  bool both_parities = false;            // even and odd values both occur
  std::optional<double> step;            // every value is step_from + k * step
  double step_from = 0;
  std::optional<double> every_residue;   // on the step's grid, every residue modulo this occurs
  std::optional<double> median, mean;
  std::optional<std::vector<double>> sequence;  // the values in row order
  std::optional<double> distinct;        // how many different values occur
  double tolerance = 0;                  // for is / min / max / median / mean
  std::string text;
};

// How places that differ from another table differ: the fields it names (and
// no other compared field) differ by one of the amounts given.
struct DifferenceClass {
  std::vector<std::pair<Measure, std::vector<double>>> by;
  std::optional<ValueRule> places;     // places of the class
  bool every_amount = false;           // each amount given occurs in some place of the class
  std::string text;
};

class Statement;  // figure_kind.h: one statement of a figure

// A row selection and what is stated of the selected rows.
struct Figure {
  std::string label;
  std::string origin;                    // file and place, for catalogue errors
  Selector rows;
  std::vector<std::string> tables;       // group figures: over these tables' rows together
  enum class Per { all, list, page, table } per = Per::all;
  bool choice = false;                   // ours: sees every row, also those a table does not give
  std::vector<std::shared_ptr<const Statement>> statements;

  // The other tables its statements speak of.
  std::vector<std::string> references() const;
  // Those the synthesizer makes together with its table.
  std::vector<std::string> made_with() const;
};

// Rows that show again what other rows show. "at" and "of" name rows as
// "KEY" or "KEY:ROWS" ("stand_down:2", "attack1_up:1-6,9-12"); a "*" in place
// of the facing stands for each facing in turn.
struct Repeat {
  std::string at, of;
  enum class Same { row, picture, fields } same = Same::row;
  std::vector<Measure> fields;           // Same::fields: these agree
  bool own_picture = false;              // Same::fields: yet a picture of its own
  // Offsets that differ by exactly so much (absolute), where the picture is
  // shown again at another place: {offset_x, 3}, {offset_y, 1}.
  std::vector<std::pair<Measure, double>> apart;
  std::string label;
};

// The rows a repeat resolves to, list by list.
struct RowRange {
  std::string key;
  std::vector<int> positions;            // 1-based; empty: the whole list
};
std::vector<std::pair<RowRange, RowRange>> expand_repeat(const Repeat& r);

enum class Attack2 { none, copy, first_row, own };
std::string_view to_string(Attack2 a);

struct KnownException {
  std::string figure;                    // the label of the figure left unmet
  std::string reason;
};

// How we read words of a table's description that no figure holds as they
// stand: what they mean where a figure holds them, or why nothing in the
// tables can show them.
struct Reading {
  std::string of;                        // the words read
  std::string reading;
};

struct TableEntry {
  std::string id;
  TableKind kind = TableKind::monster;
  std::string module;
  std::string name;                      // local name, or the icon atlas's key of GameConfig
  std::vector<std::string> pages;
  std::string file;                      // catalogue file it came from

  // Animation tables.
  KeySet keys = KeySet::monster;
  std::map<ActionName, int> rows_per_facing;
  std::map<std::string, int> short_lists;  // key -> rows, where one facing differs
  Attack2 attack2 = Attack2::none;
  bool ready_first_row = false;
  // Icon atlases: the items, first to last without a gap.
  std::pair<int, int> items{0, -1};

  std::vector<Repeat> repeats;
  // The rows the table's own description gives, where it leaves the others to
  // us: stated figures and group figures see only these, choices and the
  // format's rules every row.
  std::optional<Selector> given;
  std::vector<Figure> figures;           // stated for the table
  std::vector<Figure> choices;           // ours: fixed where the stated figures leave a choice
  std::vector<KnownException> exceptions;
  std::vector<Reading> readings;

  bool animation() const { return kind != TableKind::icons; }
  int rows_of(AnimationKey key) const;   // the rows the key's list holds
  std::vector<AnimationKey> key_list() const;
  std::vector<int> item_list() const;
  const KnownException* exception_for(const std::string& label) const;
};

struct Catalogue {
  std::vector<TableEntry> tables;
  std::map<std::string, std::vector<std::string>> sets;  // named sets of tables ("@NAME" in a list of tables)
  std::vector<Figure> group_figures;
  std::vector<std::pair<std::string, KnownException>> group_exceptions;  // file, exception
  std::vector<std::pair<std::string, Reading>> group_readings;           // file, reading

  const TableEntry* find(std::string_view id_or_module) const;
};

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads catalogue files (name, text); throws CatalogueError naming the file
// and the place.
Catalogue parse_catalogue(const std::vector<std::pair<std::string, std::string>>& files);

// The catalogue built into the library.
const Catalogue& builtin_catalogue();
const std::vector<std::pair<std::string, std::string>>& builtin_catalogue_files();

}  // namespace startline::atlas
