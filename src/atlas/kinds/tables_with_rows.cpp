// "tables_with_rows": group figures: the number of their tables holding a
// selected row.
#include <set>

#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

// Extra checks are left to GroupNumber, which applies the rule to whatever `measure` returns.
class TablesWithRows : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

 protected:
  std::string what() const override { return "the number of tables holding such rows"; }
  double measure(const CheckScope& scope) const override {
    // Ids are told apart by address, not by text: all rows of one table share the pointer to its
    // entry's id, so five rows from two tables give 2 and an empty group gives 0.
    std::set<const std::string*> holding;
    for (const auto* r : scope.group.rows) holding.insert(r->table);
    return static_cast<double>(holding.size());
  }
};

}  // namespace

void register_tables_with_rows(KindRegistry& registry) {
  registry.add("tables_with_rows", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    // Refused while parsing, since a selection from one table could give no more than 0 or 1.
    if (!scope.group) json::fail(scope.where, "only group figures count tables");
    return std::make_shared<TablesWithRows>("tables_with_rows", json::rule(j, scope.where));
  });
}

}  // namespace startline::atlas
