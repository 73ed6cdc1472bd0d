// "shared_rows": rows of this table (group figures: of each table) that
// another table of "with" holds as well, all eight numbers alike.
#include <set>
#include <tuple>

#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

class SharedRows : public Statement {
 public:
  SharedRows(std::vector<std::string> with, ValueRule rule) : with_(std::move(with)), rule_(std::move(rule)) {}

  std::string stated() const override { return "shared_rows " + rule_.text; }
  std::vector<std::string> references() const override { return with_; }
  std::vector<std::string> made_with() const override { return {}; }  // checked on what is made

  void check(const CheckScope& scope) const override {
    using Row = std::tuple<int, int, int, int, double, double, int, int>;
    auto row_of = [](const AtlasFrame& x) { return Row{x.x, x.y, x.width, x.height, x.offset_x, x.offset_y, x.rotated, x.page}; };
    double shared = 0;
    for (const auto& with : with_) {
      const LoadedTable* other = scope.other(with);
      if (!other) continue;
      std::set<Row> rows;
      for (const auto& l : scope.lists.of(*other))
        for (const auto& r : l.rows) rows.insert(row_of(*r.frame));
      for (const auto* r : scope.group.rows)
        if (*r->table != with) shared += rows.count(row_of(*r->frame));
    }
    scope.whole(rule_, "the number of rows other tables hold as well", shared);
  }

 private:
  std::vector<std::string> with_;
  ValueRule rule_;
};

}  // namespace

void register_shared_rows(KindRegistry& registry) {
  registry.add("shared_rows", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    if (!j.is_object() || !j.contains("with")) json::fail(scope.where, "shared_rows needs \"with\" and a rule");
    Json rule = j;
    rule.erase("with");
    return std::make_shared<SharedRows>(json::tables(j["with"], scope), json::rule(rule, scope.where));
  });
}

}  // namespace startline::atlas
