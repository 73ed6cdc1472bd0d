// A measure of each selected row and a rule on its values:
// "offset_x": [-5, 2], "width": {"span": [48, 74], "parity": "even"}. The
// synthesizer turns the rule into limits of sizes, pins of places, pages and
// turns, bounds and grids of offsets, values to reach, page spreads, means and
// the bounds of a page.
#include <cmath>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Holds one measure and one rule on its values. check samples the measure from each selected row
// and leaves the judging to apply_rule. steer first deals with column selections, then narrows the
// page specs for the four place measures, and last turns the rule into constraints on the selected
// rows' pictures or offsets. Plain bounds are planned for a group too, but demands on the
// selection as a whole, such as extremes to reach, sequences and means, are planned only when
// s.group is not set.
class MeasureRule : public Statement {
 public:
  MeasureRule(Measure m, ValueRule rule) : rule_{m, std::move(rule)} {}

  std::string stated() const override { return std::string(to_string(rule_.first)) + " " + rule_.second.text; }
  // The pointer leads into this object, so it is good only as long as the statement lives.
  const std::pair<Measure, ValueRule>* row_rule() const override { return &rule_; }

  void check(const CheckScope& scope) const override {
    std::vector<Sample> samples;
    samples.reserve(scope.group.rows.size());
    for (const auto* r : scope.group.rows) samples.push_back({r->value(rule_.first), r});
    apply_rule(rule_.second, std::string(to_string(rule_.first)), samples, scope.emit);
  }

  void steer(Steering& s) const override {
    const Measure m = rule_.first;
    const ValueRule& r = rule_.second;
    // {"rows": {"page": 2, "where": {"x": {"lt": 1926}}}, "y": {"at_least": 1713}}: the band beside a column.
    if (auto col = column_selection(s.figure.rows)) {
      // Only a lower bound on y beside an "lt" column sets anything: the example above gives the
      // column at page 2 a band_y of 1713.
      if (!s.group && m == Measure::y && r.at_least && col->second.op == Condition::lt)
        s.column(col->first).band_y = static_cast<int>(*r.at_least);
      // Return even if nothing was set, or a rule about one column would go on to bind the page
      // specs and rows below.
      return;
    }
    if (m == Measure::x || m == Measure::y || m == Measure::x_end || m == Measure::y_end)
      for (PageSpec* spec : s.page_specs()) page_rule(*spec, s);
    const auto& rows = s.place_rows();
    if (!rows.empty()) rows_rule(s, rows);
  }

 private:
  // Bounds of where a page's pictures lie, and the extremes the first page used reaches.
  void page_rule(PageSpec& p, const Steering& s) const {
    const Measure m = rule_.first;
    const ValueRule& r = rule_.second;
    p.why.push_back(s.figure.label);
    // 1e18 on either side stands for "no bound", which the tests against 1e17 below recognise. An
    // exact value replaces both sides; a stated minimum or maximum then tightens its side, since
    // no value may lie beyond it.
    auto lo = r.at_least ? *r.at_least : -1e18, hi = r.at_most ? *r.at_most : 1e18;
    if (r.is) lo = hi = *r.is;
    if (r.min) lo = std::max(lo, *r.min);
    if (r.max) hi = std::min(hi, *r.max);
    if (m == Measure::x || m == Measure::y) {
      long long& L = m == Measure::x ? p.x_lo : p.y_lo;
      long long& H = m == Measure::x ? p.x_hi : p.y_hi;
      // Rounding inwards keeps only whole places within the range: 2.5 to 7.5 becomes 3 to 7.
      // Taking the max and min with what is there lets several figures narrow the same page in any
      // order.
      if (lo > -1e17) L = std::max(L, static_cast<long long>(std::ceil(lo)));
      if (hi < 1e17) H = std::min(H, static_cast<long long>(std::floor(hi)));
      // A minimum is more than a bound, as some picture must also reach it, so it is stored apart
      // from the lower limit.
      if (!s.group && r.min) (m == Measure::x ? p.x_min : p.y_min) = static_cast<int>(*r.min);
      if (!s.group && r.max) (m == Measure::x ? p.x_max : p.y_max) = static_cast<int>(*r.max);
      if (r.parity) (m == Measure::x ? p.x_parity : p.y_parity) = *r.parity;
    } else {
      // Of a rule on the end edges only the upper side is planned here; a lower bound is left to
      // check.
      long long& H = m == Measure::x_end ? p.x_end_hi : p.y_end_hi;
      if (hi < 1e17) H = std::min(H, static_cast<long long>(std::floor(hi)));
      if (!s.group && r.max) (m == Measure::x_end ? p.reach_x : p.reach_y) = static_cast<int>(*r.max);
    }
  }

  void rows_rule(Steering& s, const std::vector<int>& rows) const {
    const Measure m = rule_.first;
    const ValueRule& r = rule_.second;
    const std::string& label = s.figure.label;
    Plan& plan = s.plan;
    double lo = r.at_least ? *r.at_least : -1e18, hi = r.at_most ? *r.at_most : 1e18;
    // The tolerance widens the range on both sides: exactly 10 with a tolerance of 0.5 allows 9.5
    // to 10.5.
    if (r.is) lo = std::max(lo, *r.is - r.tolerance), hi = std::min(hi, *r.is + r.tolerance);
    if (r.min) lo = std::max(lo, *r.min - r.tolerance);
    if (r.max) hi = std::min(hi, *r.max + r.tolerance);
    bool bounded = lo > -1e17 || hi < 1e17;
    // Bounds keep every row within the range but need no row to touch its end; an attain entry
    // asks for the value itself among these rows.
    auto attain = [&](double v) {
      if (!s.group) plan.attains.push_back({m, v, rows, label});
    };
    if (m == Measure::width || m == Measure::height) {
      auto limits = [&](int row) -> Limits& {
        PictureSlot& p = plan.pictures[plan.rows[row].picture];
        return m == Measure::width ? p.width_limits : p.height_limits;
      };
      for (int row : rows) {
        Limits& l = limits(row);
        // The slack of 1e-9 keeps a whole size that rounding error put just outside the bound: a
        // low of 48.0000000001 still gives 48. A side without a bound stays at 1e18 in size, which
        // fits a long long.
        if (bounded) l.meet(static_cast<long long>(std::ceil(lo - 1e-9)), static_cast<long long>(std::floor(hi + 1e-9)), label);
        if (r.parity) l.require_parity(*r.parity, label);
        // Sizes are whole numbers, so a step is planned only if both it and its starting value are
        // whole.
        if (r.step && *r.step == std::floor(*r.step) && r.step_from == std::floor(r.step_from))
          l.require_step(static_cast<long long>(*r.step), static_cast<long long>(r.step_from), label);
      }
      if (r.min) attain(*r.min);
      if (r.max) attain(*r.max);
      if (r.sequence && !s.group)
        for (std::size_t i = 0; i < rows.size() && i < r.sequence->size(); ++i) {
          auto v = static_cast<long long>((*r.sequence)[i]);
          limits(rows[i]).meet(v, v, label);
        }
      return;
    }
    if (m == Measure::rotated || m == Measure::page || m == Measure::x || m == Measure::y) {
      auto pin = [&](int row, double v) {
        // The pin belongs to the picture, not the row, so of several rows that share a picture the
        // last one pinned decides.
        PictureSlot& p = plan.pictures[plan.rows[row].picture];
        auto iv = static_cast<int>(v);
        if (m == Measure::rotated) p.rotated_pin = iv;
        if (m == Measure::page) p.page_pin = iv;
        if (m == Measure::x) p.x_pin = iv;
        if (m == Measure::y) p.y_pin = iv;
      };
      bool one_picture = true;
      for (int row : rows) one_picture = one_picture && plan.rows[row].picture == plan.rows[rows[0]].picture;
      // Turn and page can be pinned alike on many pictures, but one exact x or y is pinned only
      // where all rows share a single picture. rows[0] above relies on steer passing no empty
      // selection.
      if (r.is && (m == Measure::rotated || m == Measure::page || one_picture))
        for (int row : rows) pin(row, *r.is);
      if (r.sequence && !s.group)
        for (std::size_t i = 0; i < rows.size() && i < r.sequence->size(); ++i) pin(rows[i], (*r.sequence)[i]);
      if (m == Measure::page && bounded)
        for (int row : rows) {
          PictureSlot& p = plan.pictures[plan.rows[row].picture];
          p.page_lo = std::max(p.page_lo, static_cast<int>(std::ceil(lo)));
          p.page_hi = std::min(p.page_hi, static_cast<int>(std::floor(hi)));
        }
      if (m == Measure::page && !s.group && (r.min || r.max || r.distinct)) {
        Plan::PageSpread spread;
        spread.why = label;
        // Per list, each list has to meet the spread by itself; otherwise all the rows together
        // form one group.
        spread.groups = s.figure.per == Figure::Per::list ? s.by_list(rows) : std::vector<std::vector<int>>{rows};
        if (r.distinct) spread.distinct = static_cast<int>(*r.distinct);
        if (r.min) spread.reach_pages.push_back(static_cast<int>(*r.min));
        if (r.max) spread.reach_pages.push_back(static_cast<int>(*r.max));
        plan.spreads.push_back(std::move(spread));
      }
      return;
    }
    if (m == Measure::anchor_inside) {
      // Inside means that the anchor point, at 0, lies between the edges: left and bottom at most
      // 0, right and top at least 0. Other rules on this measure plan nothing.
      if (r.is == 1)
        for (int row : rows) {
          auto& b = plan.offsets[plan.rows[row].offsets].bounds;
          b.push_back({Measure::left, -1e18, 0, label});
          b.push_back({Measure::right, 0, 1e18, label});
          b.push_back({Measure::bottom, -1e18, 0, label});
          b.push_back({Measure::top, 0, 1e18, label});
        }
      return;
    }
    if (!offset_measure(m)) return;
    const bool axis = m == Measure::offset_x || m == Measure::offset_y;
    // Grids finer than the hundredths offsets are written in are left to the check.
    const bool grid = axis && r.step && hundredths(*r.step) > 0;
    // Bounds and grids are appended to the slot rather than merged, each with its label, so those
    // of several figures stand side by side.
    for (int row : rows) {
      OffsetSlot& slot = plan.offsets[plan.rows[row].offsets];
      if (bounded) slot.bounds.push_back({m, lo, hi, label});
      if (grid)
        (m == Measure::offset_x ? slot.grid_x : slot.grid_y).push_back({hundredths(*r.step), hundredths(r.step_from), label});
    }
    if (r.min) attain(*r.min);
    if (r.max) attain(*r.max);
    // Residues are counted along the grid, so without a usable step there is nothing to plan.
    if (grid && r.every_residue && !s.group)
      plan.residues.push_back({m, hundredths(*r.step), hundredths(r.step_from), hundredths(*r.every_residue), rows, label});
    if (r.mean && !s.group) plan.means.push_back({m, rows, *r.mean, r.tolerance, label});
    // Only offset_x and offset_y have pins in the slot; a sequence on another offset measure is
    // left to check.
    if (r.sequence && !s.group && axis)
      for (std::size_t i = 0; i < rows.size() && i < r.sequence->size(); ++i) {
        OffsetSlot& slot = plan.offsets[plan.rows[rows[i]].offsets];
        (m == Measure::offset_x ? slot.pin_x : slot.pin_y) = hundredths((*r.sequence)[i]);
      }
  }

  std::pair<Measure, ValueRule> rule_;
};

}  // namespace

void register_measure(KindRegistry& registry) {
  // Each enumerator from 0 to position becomes a kind under its own name. The values must
  // therefore run without holes and position must stay last, or a later measure would not be
  // registered.
  for (int i = 0; i <= static_cast<int>(Measure::position); ++i) {
    const auto m = static_cast<Measure>(i);
    // m is captured by value because the parser is called after this loop step has ended.
    registry.add(std::string(to_string(m)), [m](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
      return std::make_shared<MeasureRule>(m, json::rule(j, scope.where));
    });
  }
}

}  // namespace startline::atlas
