// "count": the number of rows selected. The synthesizer meets an exact count
// of turned rows, of a page's rows, and of rows meeting one condition on where
// they lie around the anchor point.
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class Count : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

  void steer(Steering& s) const override {
    if (s.group || !rule().is) return;
    const Selector& rows = s.figure.rows;
    const int n = static_cast<int>(*rule().is);
    if (rows.only_turned()) {
      s.plan.quotas.push_back({Plan::Quota::Of::turned_rows, {}, n, {}, {}, {}, s.figure.label});
      return;
    }
    if (s.one_page())
      for (PageSpec* spec : s.page_specs()) spec->rows = n;
    // {"rows": {"where": {"bottom": {"gt": 0}}}, "count": 26, "bottom": {"max": 7}}
    if (auto c = rows.one_condition(); c && offset_measure(c->first) && c->second.op != Condition::ne) {
      Selector place = rows;
      place.where.clear();
      Plan::Quota q{Plan::Quota::Of::condition, s.select(place), n, c->first, c->second, {}, s.figure.label};
      for (const auto& [m, r] : s.row_rules())
        if (offset_measure(m)) q.rules.push_back({m, r});
      s.plan.quotas.push_back(std::move(q));
    }
  }

 protected:
  std::string what() const override { return "the number of rows"; }
  double measure(const CheckScope& scope) const override { return static_cast<double>(scope.group.rows.size()); }
};

}  // namespace

void register_count(KindRegistry& registry) { add_group_number<Count>(registry, "count"); }

}  // namespace startline::atlas
