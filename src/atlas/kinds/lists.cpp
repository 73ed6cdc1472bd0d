// "lists": the number of lists holding a selected row.
#include <set>

#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

// Counts the distinct pairs of table and list index among a group's selected rows, so several rows
// of one list count once, equal indexes in two tables count apart, and an empty group measures 0.
class Lists : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

 protected:
  std::string what() const override { return "the number of lists"; }
  double measure(const CheckScope& scope) const override {
    std::set<std::pair<const std::string*, int>> lists;
    for (const auto* r : scope.group.rows) lists.insert({r->table, r->list});
    return static_cast<double>(lists.size());
  }
};

}  // namespace

void register_lists(KindRegistry& registry) { add_group_number<Lists>(registry, "lists"); }

}  // namespace startline::atlas
