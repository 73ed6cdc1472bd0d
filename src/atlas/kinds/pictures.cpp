// "pictures": the number of distinct pictures among the selected rows. The
// synthesizer meets an exact number of turned pictures, of a page's pictures,
// of square pictures, and of a column's pictures.
#include <set>

#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// {"where": {"square": 1}} and nothing else.
bool only_square(const Selector& s) {
  Selector rest = s;
  rest.where.clear();
  return rest.all() && s.where.size() == 1 && s.where[0].first == Measure::square &&
         s.where[0].second.op == Condition::eq && s.where[0].second.value == 1;
}

class Pictures : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

  void steer(Steering& s) const override {
    if (s.group || !rule().is) return;
    const Selector& rows = s.figure.rows;
    const int n = static_cast<int>(*rule().is);
    if (only_square(rows)) {
      s.plan.quotas.push_back({Plan::Quota::Of::square_pictures, {}, n, {}, {}, {}, s.figure.label});
      return;
    }
    // {"rows": {"page": 2, "where": {"x": {"ge": 1926}}}, "pictures": 13, "x": 1926}
    if (auto col = column_selection(rows)) {
      const Condition& c = col->second;
      for (const auto& [m, r] : s.row_rules())
        if (m == Measure::x && r.is && *r.is == c.value && c.op == Condition::ge) {
          Plan::Column& column = s.column(col->first);
          column.x = static_cast<int>(c.value);
          column.pictures = n;
        }
      return;
    }
    if (rows.only_turned()) {
      s.plan.quotas.push_back({Plan::Quota::Of::turned_pictures, {}, n, {}, {}, {}, s.figure.label});
      return;
    }
    if (s.one_page())
      for (PageSpec* spec : s.page_specs()) spec->pictures = n;
  }

 protected:
  std::string what() const override { return "the number of distinct pictures"; }
  double measure(const CheckScope& scope) const override {
    std::set<std::tuple<const std::string*, int, int, int, int, int, int>> pictures;
    for (const auto* r : scope.group.rows) {
      const AtlasFrame& f = *r->frame;
      pictures.insert({r->table, f.x, f.y, f.width, f.height, f.rotated, f.page});
    }
    return static_cast<double>(pictures.size());
  }
};

}  // namespace

void register_pictures(KindRegistry& registry) { add_group_number<Pictures>(registry, "pictures"); }

}  // namespace startline::atlas
