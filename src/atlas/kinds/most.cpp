// "most": more than half of the selected rows meet the conditions:
// {"most": {"offset_y": {"gt": 0}}}. Where it is one bound on where a row lies
// around the anchor point, the synthesizer makes just over half the rows meet
// it and leaves the others free.

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class Most : public Statement {
 public:
  Most(std::vector<std::pair<Measure, Condition>> conditions, std::string text)
      : conditions_(std::move(conditions)), text_(std::move(text)) {}

  std::string stated() const override { return "most " + text_; }

  void check(const CheckScope& scope) const override {
    std::size_t meeting = 0;
    for (const auto* r : scope.group.rows) {
      bool all = true;
      for (const auto& [m, c] : conditions_) all = all && c.holds(r->value(m));
      meeting += all;
    }
    const std::size_t n = scope.group.rows.size();
    if (2 * meeting <= n)
      scope.emit(std::to_string(meeting) + " of the " + std::to_string(n) + " rows meet " + text_ + ", not more than half", nullptr);
  }

  void steer(Steering& s) const override {
    if (s.group && s.figure.per != Figure::Per::table) return;
    if (conditions_.size() != 1 || !offset_measure(conditions_[0].first)) return;
    const Condition& c = conditions_[0].second;
    if (c.op == Condition::eq || c.op == Condition::ne) return;
    if (!s.figure.rows.by_place()) return;
    std::vector<int> rows = s.select(s.figure.rows);
    if (rows.empty()) return;
    Plan::Quota q{Plan::Quota::Of::condition, rows, static_cast<int>(rows.size() / 2 + 1), conditions_[0].first, c, {}, s.figure.label, true};
    s.plan.quotas.push_back(std::move(q));
  }

 private:
  std::vector<std::pair<Measure, Condition>> conditions_;
  std::string text_;
};

}  // namespace

void register_most(KindRegistry& registry) {
  registry.add("most", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    return std::make_shared<Most>(json::conditions(j, scope.where), j.dump());
  });
}

}  // namespace startline::atlas
