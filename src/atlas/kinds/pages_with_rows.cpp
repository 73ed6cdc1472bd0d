// "pages_with_rows": the number of pages (of any of the tables) holding a
// selected row.
#include <set>

#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

class PagesWithRows : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

 protected:
  std::string what() const override { return "the number of pages holding such rows"; }
  double measure(const CheckScope& scope) const override {
    std::set<std::pair<const std::string*, int>> holding;
    for (const auto* r : scope.group.rows) holding.insert({r->table, r->frame->page});
    return static_cast<double>(holding.size());
  }
};

}  // namespace

void register_pages_with_rows(KindRegistry& registry) { add_group_number<PagesWithRows>(registry, "pages_with_rows"); }

}  // namespace startline::atlas
