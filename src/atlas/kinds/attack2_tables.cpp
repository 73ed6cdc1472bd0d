// "attack2_tables": group figures: the number of their tables whose entry
// has each attack2 rule ({"copy": 76, "first_row": 22}).
#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

class Attack2Tables : public Statement {
 public:
  explicit Attack2Tables(std::vector<std::pair<std::string, ValueRule>> counts) : counts_(std::move(counts)) {}

  std::string stated() const override {
    std::string s;
    for (const auto& [rule, count] : counts_) s += (s.empty() ? "" : ", ") + ("attack2 " + rule + " " + count.text);
    return s;
  }

  // Counts over all tables of the figure, whatever rows or lists it selects. With {"copy": 76,
  // "first_row": 22} the tables are gone through twice, once per rule, and tables with another
  // rule enter neither count. A rule that is not listed is not checked.
  void check(const CheckScope& scope) const override {
    for (const auto& [rule, count] : counts_) {
      double n = 0;
      // The comparison adds 1 for a table whose entry has the rule and 0 otherwise.
      for (const auto* t : scope.tables) n += to_string(t->entry->attack2) == rule;
      scope.whole(count, "the number of tables whose attack2 is " + rule, n);
    }
  }

 private:
  std::vector<std::pair<std::string, ValueRule>> counts_;
};

}  // namespace

void register_attack2_tables(KindRegistry& registry) {
  registry.add("attack2_tables", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    if (!scope.group) json::fail(scope.where, "only group figures count tables");
    if (!j.is_object()) json::fail(scope.where, "attack2_tables gives a rule for \"copy\", \"first_row\" or \"none\"");
    std::vector<std::pair<std::string, ValueRule>> counts;
    for (const auto& [rule, count] : j.items()) {
      // Names are checked while parsing because `check` compares them as text: a misspelt rule
      // would match no table and simply count 0.
      if (rule != "copy" && rule != "first_row" && rule != "own" && rule != "none")
        json::fail(scope.where, "unknown attack2 rule '" + rule + "'");
      counts.push_back({rule, json::rule(count, scope.where)});
    }
    return std::make_shared<Attack2Tables>(std::move(counts));
  });
}

}  // namespace startline::atlas
