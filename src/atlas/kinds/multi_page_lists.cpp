// "multi_page_lists": the number of lists whose selected rows lie on more
// than one page. The synthesizer spreads so many lists over several pages.
#include <map>
#include <set>

#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class MultiPageLists : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

  void steer(Steering& s) const override {
    if (s.group || !rule().is) return;
    const auto& rows = s.place_rows();
    if (rows.empty()) return;
    s.plan.spreads.push_back({s.by_list(rows), std::nullopt, static_cast<int>(*rule().is), {}, s.figure.label});
  }

 protected:
  std::string what() const override { return "the number of lists on several pages"; }
  double measure(const CheckScope& scope) const override {
    std::map<std::pair<const std::string*, int>, std::set<int>> pages_of_list;
    for (const auto* r : scope.group.rows) pages_of_list[{r->table, r->list}].insert(r->frame->page);
    double n = 0;
    for (const auto& [_, pages] : pages_of_list) n += pages.size() > 1;
    return n;
  }
};

}  // namespace

void register_multi_page_lists(KindRegistry& registry) {
  add_group_number<MultiPageLists>(registry, "multi_page_lists");
}

}  // namespace startline::atlas
