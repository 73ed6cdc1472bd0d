// "rows_are": the selected rows are exactly the ones named, a row selection
// by place: {"rows": {"where": {"bottom": {"ge": 0}}}, "rows_are": "attack1_downright:3"}.
// Where the figure selects by one bound on where a row lies around the
// anchor point, the synthesizer makes the named rows meet it and the others
// fail it.
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class RowsAre : public Statement {
 public:
  explicit RowsAre(Selector named) : named_(std::move(named)) {}

  std::string stated() const override { return "rows_are " + named_.text; }

  void check(const CheckScope& scope) const override {
    for (const auto* r : scope.group.rows)
      if (!named(*r)) scope.emit("the row is selected, and it is not one of " + named_.text, r);
    // A named row the selection leaves out, in the tables of this group.
    const Selector& rows = scope.figure.rows;
    for (const auto* t : scope.tables) {
      if (scope.groups > 1 && t->entry->id != scope.group.table) continue;
      const Selector* given = !scope.figure.choice && t->entry->given ? &*t->entry->given : nullptr;
      for (const auto& l : scope.lists.of(*t))
        for (const auto& r : l.rows)
          if (named(r) && in_group(scope, r) && (!given || given->matches(l.key, l.anim, l.item, r.position, *r.frame)) &&
              !rows.matches(l.key, l.anim, l.item, r.position, *r.frame))
            scope.emit("the row is one of " + named_.text + ", and it is not selected", &r);
    }
  }

  void steer(Steering& s) const override {
    if (s.group && s.figure.per != Figure::Per::table) return;
    auto c = s.figure.rows.one_condition();
    if (!c || !offset_measure(c->first)) return;
    double lo_yes = -1e18, hi_yes = 1e18, lo_no = -1e18, hi_no = 1e18;
    const double v = c->second.value, step = 1e-6;
    switch (c->second.op) {
      case Condition::gt: lo_yes = v + step, hi_no = v; break;
      case Condition::ge: lo_yes = v, hi_no = v - step; break;
      case Condition::lt: hi_yes = v - step, lo_no = v; break;
      case Condition::le: hi_yes = v, lo_no = v + step; break;
      default: return;  // an equality cannot be failed by one bound
    }
    Selector place = s.figure.rows;
    place.where.clear();
    for (int row : s.select(place)) {
      const PlanRow& r = s.plan.rows[row];
      const bool yes = named_.matches_place(r.key, r.anim, r.item, r.position);
      s.plan.offsets[r.offsets].bounds.push_back({c->first, yes ? lo_yes : lo_no, yes ? hi_yes : hi_no, s.figure.label});
    }
  }

 private:
  bool named(const RowView& r) const { return named_.matches_place(*r.key, r.anim, r.item, r.position); }
  // Whether a row falls in the group's list or page, where the figure speaks per list or page.
  static bool in_group(const CheckScope& scope, const RowView& r) {
    if (scope.figure.per == Figure::Per::list) return *r.key == scope.group.place;
    if (scope.figure.per == Figure::Per::page) return "page " + std::to_string(r.frame->page) == scope.group.place;
    return true;
  }

  Selector named_;
};

}  // namespace

void register_rows_are(KindRegistry& registry) {
  registry.add("rows_are", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    Selector named = json::selector(j, scope.where);
    if (!named.by_place() || named.all() || named.except)
      json::fail(scope.where, "rows_are names rows by their places: \"KEY:ROWS\" or {\"key\": ..., \"row\": ...}");
    return std::make_shared<RowsAre>(std::move(named));
  });
}

}  // namespace startline::atlas
