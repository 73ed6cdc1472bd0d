// "ratio": this table's value over another table's, row by row at the same
// key: {"to": "ItemsSmall", "fields": ["width", "height"], "within": [1.8, 2.2]}.
// The synthesizer sizes the pictures of whichever of the two is made second.
#include <cmath>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Divides this table's value by the one at the same place in table to_, field by field, and
// applies the rule to the quotients. Planning covers both orders of making the tables: steer acts
// when to_ is already in s.made, and steer_later acts while to_ itself is being made and the owner
// exists. Both add the same kind of entry to plan.ratios, with the flag telling which side of the
// division is fixed.
class Ratio : public Statement {
 public:
  Ratio(std::string to, std::vector<Measure> fields, ValueRule rule)
      : to_(std::move(to)), fields_(std::move(fields)), rule_(std::move(rule)) {}

  std::string stated() const override { return "ratio to " + to_ + " " + rule_.text; }
  std::vector<std::string> references() const override { return {to_}; }

  void check(const CheckScope& scope) const override {
    auto other = scope.all.find(to_);
    if (other == scope.all.end()) {
      scope.emit("ratio: table " + to_ + " is not loaded", nullptr);
      return;
    }
    for (Measure m : fields_) {
      std::vector<Sample> samples;
      for (const auto* r : scope.group.rows) {
        const RowView* theirs = scope.lists.same_place(other->second, *r);
        if (!theirs) {
          // A row without a counterpart is reported once for each field and gives no sample, so
          // the rule judges only real pairs.
          scope.emit("ratio: " + to_ + " has no row here", r);
          continue;
        }
        double d = theirs->value(m);
        // A divisor of 0 counts as an infinite ratio, even for 0 over 0, so it breaks any finite
        // upper bound instead of yielding a NaN that compares false with everything.
        samples.push_back({d == 0 ? INFINITY : r->value(m) / d, r});
      }
      apply_rule(rule_, std::string(to_string(m)) + " over " + to_ + "'s", samples, scope.emit);
    }
  }

  void steer(Steering& s) const override {
    if (s.group) return;
    auto other = s.made.find(to_);
    if (other == s.made.end()) return;
    // The plan keeps the address of the made table, so that entry must outlive the plan.
    s.plan.ratios.push_back({&other->second, false, s.select(s.figure.rows), fields_, lo(), hi(), s.figure.label});
  }

  void steer_later(Steering& s, const LoadedTable& owner) const override {
    // This may be called for a table the ratio does not name; only the one called to_ is
    // concerned.
    if (to_ != s.entry.id) return;
    // The owner's selection names rows by key; take the same keys here.
    s.plan.ratios.push_back({&owner, true, s.rows_by_place(s.figure.rows), fields_, lo(), hi(), s.figure.label});
  }

 private:
  // A plain bound takes precedence over a stated minimum or maximum. With neither, the range is
  // open from 0 to 1e9.
  double lo() const { return rule_.at_least ? *rule_.at_least : rule_.min.value_or(0); }
  double hi() const { return rule_.at_most ? *rule_.at_most : rule_.max.value_or(1e9); }

  std::string to_;
  std::vector<Measure> fields_;
  ValueRule rule_;
};

}  // namespace

void register_ratio(KindRegistry& registry) {
  registry.add("ratio", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    if (!j.is_object() || !j.contains("to") || !j.contains("fields")) json::fail(scope.where, "ratio needs \"to\" and \"fields\"");
    // The rest of the object is the rule itself, so the two keys that are not part of it are taken
    // out of a copy before parsing.
    Json rule = j;
    rule.erase("to");
    rule.erase("fields");
    return std::make_shared<Ratio>(json::text(j["to"], scope.where), json::measures(j["fields"], scope.where),
                                   json::rule(rule, scope.where));
  });
}

}  // namespace startline::atlas
