// "shared_rows": rows of this table (group figures: of each table) that
// another table of "with" holds as well, all eight numbers alike.
#include <set>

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
    std::set<std::string> with;
    for (const auto& id : with_)
      if (scope.other(id)) with.insert(id);
    double shared = 0;
    for (const auto* r : scope.group.rows)
      for (const std::string* holder : scope.lists.holders(scope.all, *r->frame))
        shared += *holder != *r->table && with.count(*holder);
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
