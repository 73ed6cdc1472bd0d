// "same_as": every list holds the other table's rows. The synthesizer copies
// them.
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Compares in two passes, since neither is enough alone. The first holds each selected row against
// the other table's row at the same place; the second looks for each of the other table's lists in
// this group, which finds rows that only the other table has. steer merely records the table's
// name in the plan, unless s.group is set.
class SameAs : public Statement {
 public:
  explicit SameAs(std::string other) : other_(std::move(other)) {}

  std::string stated() const override { return "same_as " + other_; }
  std::vector<std::string> references() const override { return {other_}; }

  void check(const CheckScope& scope) const override {
    const LoadedTable* other = scope.other(other_);
    if (!other) return;
    for (const auto* r : scope.group.rows) {
      const RowView* theirs = scope.lists.same_place(*other, *r);
      // A missing counterpart and an unequal frame give the same message.
      if (!theirs || !(*theirs->frame == *r->frame)) scope.emit("the row differs from " + other_ + "'s", r);
    }
    for (const auto& l : scope.lists.of(*other)) {
      bool found = false;
      // Key and length must agree in the same list: 3 rows against 4 is reported even if those 3
      // are equal.
      for (const auto* mine : scope.group.lists) found = found || (mine->key == l.key && mine->rows.size() == l.rows.size());
      if (!found) scope.emit("the list " + l.key + " differs in length from " + other_ + "'s or is missing", nullptr);
    }
  }

  void steer(Steering& s) const override {
    if (!s.group) s.plan.same_as = other_;
  }

 private:
  std::string other_;
};

}  // namespace

void register_same_as(KindRegistry& registry) {
  registry.add("same_as", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    return std::make_shared<SameAs>(json::text(j, scope.where));
  });
}

}  // namespace startline::atlas
