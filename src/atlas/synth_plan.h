// What the synthesizer decides for one table, and what the catalogue's
// figures ask of each decision (internal to the synthesizer).
#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/generator.h"
#include "atlas/synthesizer.h"

namespace startline::atlas {

constexpr long long kUnbounded = std::numeric_limits<long long>::max() / 4;

// Bounds and parity of one whole quantity, with the figures that set them.
struct Limits {
  long long lo = -kUnbounded, hi = kUnbounded;
  std::optional<int> parity;
  long long step = 1, step_from = 0;  // every value is step_from + k * step
  std::vector<std::string> why;

  void meet(long long l, long long h, const std::string& label);
  void require_parity(int p, const std::string& label);
  void require_step(long long s, long long from, const std::string& label);
  bool allows(long long v) const {
    return v >= lo && v <= hi && (!parity || ((v % 2 + 2) % 2) == *parity) && ((v - step_from) % step + step) % step == 0;
  }
  bool fixed() const { return lo == hi; }
  std::string reasons() const;
};

struct PictureSlot {
  std::vector<int> rows;
  Limits width_limits, height_limits;
  std::optional<int> rotated_pin, page_pin, x_pin, y_pin;
  int page_lo = 1, page_hi = 1 << 20;
  bool width_set = false, height_set = false;  // chosen already (pins, extremes)
  bool counted = true;  // named by a row the table gives: the stated counts are of these
  // Chosen.
  int rotated = 0, page = 1, width = 0, height = 0, x = 0, y = 0;
  int extent_x() const { return rotated ? height : width; }
  int extent_y() const { return rotated ? width : height; }
};

// One offset bound of a row, in hundredths of a pixel once the size is known.
struct OffsetBound {
  Measure measure;
  double lo = -1e18, hi = 1e18;
  std::string why;
};

// A congruence in hundredths: value = from (mod step).
struct Grid {
  long long step = 100, from = 0;
  std::string why;
};

struct OffsetSlot {
  int picture = 0;
  std::vector<int> rows;
  std::vector<OffsetBound> bounds;
  std::vector<Grid> grid_x, grid_y;
  bool half_x = false, half_y = false;    // the half-pixel rule holds on this axis
  bool break_half = false;                // the row must break the half-pixel rule
  std::optional<long long> pin_x, pin_y;  // hundredths
  // Chosen, in hundredths.
  long long ox = 0, oy = 0;
};

struct PlanRow {
  std::string key;
  std::optional<AnimationKey> anim;
  int item = 0;
  int position = 1;
  int list = 0;
  int picture = 0;
  int offsets = 0;
};

// The least or greatest value a selection must reach (or a value it must
// take somewhere, in `measure` or else in one of `or_else`).
struct Attain {
  Measure measure;
  double value = 0;
  std::vector<int> rows;
  std::string label;
  std::vector<Measure> or_else = {};
};

// Residues that must all occur on a selection: value = from + k * step
// (mod modulus) for every k.
struct Residues {
  Measure measure;
  long long step = 0, from = 0, modulus = 0;
  std::vector<int> rows;
  std::string label;
};

struct PageSpec {
  std::optional<int> rows, pictures;
  std::optional<int> reach_x, reach_y;
  std::optional<int> x_min, y_min, x_max, y_max;  // least / greatest x and y, reached
  long long x_lo = 0, y_lo = 0, x_hi = kUnbounded, y_hi = kUnbounded;  // bounds of x and y
  long long x_end_hi = 2048, y_end_hi = 2048;
  std::optional<int> x_parity, y_parity;
  int gap = 2;
  std::optional<double> coverage;  // the pictures' area over reach_x by reach_y
  double coverage_tolerance = 0;
  std::vector<std::string> why;
};

// A row that takes some numbers of another row (a repeat of chosen fields).
struct FieldLink {
  int target = 0, source = 0;  // rows
  bool width = false, height = false, offset_x = false, offset_y = false;
  std::string why;
};

// A row that shows another row's picture with offsets so far from its own
// (hundredths, either way).
struct OffsetApart {
  int target = 0, source = 0;  // rows
  std::optional<long long> dx, dy;
  std::string why;
};

struct Plan {
  const TableEntry* entry = nullptr;
  std::vector<PlanRow> rows;
  std::vector<FieldLink> links;
  std::vector<OffsetApart> aparts;
  std::vector<std::string> list_keys;
  std::vector<PictureSlot> pictures;
  std::vector<OffsetSlot> offsets;
  std::vector<PageSpec> pages;
  PageSpec whole;  // over all rows: every page keeps its bounds, the first page used reaches its extremes
  std::vector<Attain> attains;
  std::vector<Residues> residues;
  // So many of a set of rows, or of their pictures or offsets, have a
  // property; where one property is stated twice, the last statement holds,
  // except for conditions, which all hold. A condition met `at_least` so many
  // times leaves the other rows free.
  struct Quota {
    enum class Of {
      turned_rows,          // rows whose picture is turned
      turned_pictures,      // distinct pictures turned
      square_pictures,      // upright pictures made square, and no other square
      two_decimal_offsets,  // offsets of the rows (both axes counted) with two decimals, the others one
      half_pixel_broken,    // rows breaking the half-pixel rule (some row, when count is 1)
      condition,            // rows meeting `condition` on `measure` (and `rules`), the others not
    } of = Of::condition;
    std::vector<int> rows;  // empty for the turned and square pictures: every picture the table gives
    int count = 0;
    Measure measure = Measure::offset_x;
    Condition condition;
    std::vector<std::pair<Measure, ValueRule>> rules;  // of the rows that meet the condition
    std::string why;
    bool at_least = false;
  };
  std::vector<Quota> quotas;
  // The last quota stated of a property, if any.
  const Quota* quota(Quota::Of of) const {
    const Quota* last = nullptr;
    for (const auto& q : quotas)
      if (q.of == of) last = &q;
    return last;
  }
  // How the rows of lists spread over the pages.
  struct PageSpread {
    std::vector<std::vector<int>> groups;  // rows, one group per list (or per selection)
    std::optional<int> distinct;           // pages each group draws on
    std::optional<int> several;            // groups that draw on more than one page
    std::vector<int> reach_pages;          // pages the rows of all groups together must draw on
    std::string why;
    std::optional<int> avoid_distinct = {};  // a number of pages no group draws on
  };
  std::vector<PageSpread> spreads;
  // The mean of an offset measure over a selection, within a tolerance.
  struct Mean {
    Measure measure;
    std::vector<int> rows;
    double target = 0, tolerance = 0;
    std::string why;
  };
  std::vector<Mean> means;
  std::optional<std::string> same_as;
  // Ratio of sizes to a table made before: this row's size over that row's.
  struct SizeRatio {
    const LoadedTable* other = nullptr;
    bool inverse = false;  // the other table's over this one's
    std::vector<int> rows;
    std::vector<Measure> fields;
    double lo = 0, hi = 0;
    std::string why;
  };
  std::vector<SizeRatio> ratios;
  // Places that agree with a table made before in the compared fields, and
  // how the others differ from it.
  struct Likeness {
    const LoadedTable* other = nullptr;
    std::vector<int> rows;
    std::vector<Measure> fields;
    int agree = 0;
    std::vector<DifferenceClass> differences;
    std::string why;
  };
  std::vector<Likeness> likenesses;
  // A page whose pictures lie only in a column (at one x, from the page's
  // least y down) and in a band of large y below it.
  struct Column {
    int page = 0;
    std::optional<int> x, pictures, band_y;
    std::string why;
  };
  std::vector<Column> columns;
};

// What the statements of one figure see of the plan being made: each kind of
// statement turns what it states into the plan's constraints through this.
class Steering {
 public:
  Steering(Plan& plan, const Figure& figure, bool group, const LoadedTables& made)
      : plan(plan), entry(*plan.entry), figure(figure), group(group), made(made) {}

  Plan& plan;
  const TableEntry& entry;
  const Figure& figure;
  // A figure over several tables: its totals are not this table's to meet.
  const bool group;
  const LoadedTables& made;  // the tables made before

  // The rows a selection names by their places (the parts that speak of
  // numbers are not asked).
  std::vector<int> rows_by_place(const Selector& s) const;
  // Those the figure sees: a stated figure only the rows the table gives.
  std::vector<int> select(const Selector& s) const;
  // The figure's rows when it selects them by place only; none otherwise.
  const std::vector<int>& place_rows();
  // What the figure says of whole pages: of its one page, of every page when
  // it speaks per page, or of the whole table.
  std::vector<PageSpec*> page_specs();
  bool one_page() const { return figure.rows.only_page().has_value(); }
  // The rows, one group per list.
  std::vector<std::vector<int>> by_list(const std::vector<int>& rows) const;
  // The page whose pictures stand in a column and a band beside it.
  Plan::Column& column(int page);
  // The rules the figure states on measures of each row, in the order written.
  std::vector<std::pair<Measure, ValueRule>> row_rules() const;

 private:
  std::optional<std::vector<int>> place_rows_;
};

// A row selection of the form {"page": P, "where": {"x": CONDITION}}: the
// pictures of a column at one x, or the band beside it.
std::optional<std::pair<int, Condition>> column_selection(const Selector& s);
// Measures of where a picture lies around the anchor point.
bool offset_measure(Measure m);
long long hundredths(double v);

// Builds the rows, ties the repeats and turns the figures into limits.
Plan make_plan(const TableEntry& entry, const Catalogue& catalogue, const LoadedTables& made);

struct Bias {
  int size_draws = 1;  // above 1 favours small pictures
};

// Fixes every number of the plan; throws SynthError naming the figure that
// cannot be met.
void choose(Plan& plan, Generator& gen, const Bias& bias);

}  // namespace startline::atlas
