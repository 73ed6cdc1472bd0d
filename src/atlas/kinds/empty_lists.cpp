// "empty_lists": the number of selected lists that hold no row at all.
#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

class EmptyLists : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

 protected:
  std::string what() const override { return "the number of empty lists"; }
  double measure(const CheckScope& scope) const override {
    double n = 0;
    for (const auto* l : scope.group.lists) n += l->rows.empty();
    return n;
  }
};

}  // namespace

void register_empty_lists(KindRegistry& registry) { add_group_number<EmptyLists>(registry, "empty_lists"); }

}  // namespace startline::atlas
