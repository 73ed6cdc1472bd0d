// "compare": rows at the same key and place as other tables', agreeing in
// all the fields named: {"with": ["9427"], "fields": [...], "agree": 86}; with
// "differences", every other place falls in exactly one class. The synthesizer
// meets a comparison with one table made before.
#include <algorithm>
#include <cmath>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Compares the selected rows with those of each table in `with_`, one table at a time, so the
// stated number of agreeing rows must hold for each table by itself and not for their sum.
class Compare : public Statement {
 public:
  Compare(std::vector<std::string> with, std::vector<Measure> fields, ValueRule agree,
          std::vector<DifferenceClass> differences)
      : with_(std::move(with)), fields_(std::move(fields)), agree_(std::move(agree)), differences_(std::move(differences)) {}

  std::string stated() const override { return "compare " + agree_.text; }
  std::vector<std::string> references() const override { return with_; }

  void check(const CheckScope& scope) const override {
    for (const auto& with : with_) against(scope, with);
  }

  void steer(Steering& s) const override {
    // Only a comparison of a single table's figure with one other table, and with an exact count,
    // can be planned. In other cases the statement leaves the plan untouched.
    if (s.group || with_.size() != 1 || !agree_.is) return;
    const auto& rows = s.place_rows();
    if (rows.empty()) return;
    // The other table must have been made already, or no likeness is planned. The plan keeps a
    // pointer into `s.made`, so that entry must stay in place for as long as the plan is used.
    if (auto other = s.made.find(with_[0]); other != s.made.end())
      s.plan.likenesses.push_back({&other->second, rows, fields_, static_cast<int>(*agree_.is), differences_, s.figure.label});
  }

 private:
  // The class a differing place falls in, when it falls in exactly one.
  std::optional<std::size_t> class_of(const AtlasFrame& theirs, const AtlasFrame& mine) const {
    std::optional<std::size_t> found;
    int matches = 0;
    for (std::size_t c = 0; c < differences_.size(); ++c) {
      bool fits = true;
      for (Measure m : fields_) {
        // Amounts are absolute, so the direction of a difference does not count. With the fields
        // offset_x and offset_y and the class {"offset_y": [1, 2]}, offsets (10.5, 4) against
        // (10.5, 6) differ by 0 and 2 and fit.
        double d = std::abs(measure(m, theirs) - measure(m, mine));
        const std::vector<double>* amounts = nullptr;
        for (const auto& [field, by] : differences_[c].by)
          if (field == m) amounts = &by;
        // A field the class does not name must agree; a named one must differ by one of its
        // amounts. The tolerance absorbs rounding, as 0.3 - 0.1 is not exactly 0.2 in doubles.
        if (!amounts) fits = fits && d < 1e-7;
        else fits = fits && std::any_of(amounts->begin(), amounts->end(), [&](double a) { return std::abs(a - d) < 1e-7; });
      }
      if (fits) found = c, ++matches;
    }
    // A place that fits two classes is treated like one that fits none, so classes should not
    // overlap.
    return matches == 1 ? found : std::nullopt;
  }

  void against(const CheckScope& scope, const std::string& with) const {
    const LoadedTable* other = scope.other(with);
    if (!other) return;
    double agree = 0;
    std::vector<double> in_class(differences_.size(), 0);
    std::vector<std::vector<std::pair<Measure, double>>> amounts_seen(differences_.size());
    for (const auto* r : scope.group.rows) {
      const RowView* theirs = scope.lists.same_place(*other, *r);
      // A row without a counterpart in the other table counts neither as agreeing nor as
      // differing.
      if (!theirs) continue;
      const AtlasFrame& o = *theirs->frame;
      bool same = true;
      for (Measure m : fields_) same = same && measure(m, o) == measure(m, *r->frame);
      agree += same;
      // Without classes, a differing row is not reported by itself; it only lowers the number of
      // agreeing rows.
      if (same || differences_.empty()) continue;
      if (auto c = class_of(o, *r->frame)) {
        in_class[*c] += 1;
        // Remembers the differences actually found, field by field, for the `every_amount` test
        // after the loop.
        for (const auto& [m, _] : differences_[*c].by) amounts_seen[*c].push_back({m, std::abs(measure(m, o) - measure(m, *r->frame))});
      } else scope.emit("the row differs from " + with + "'s in none of the stated ways", r);
    }
    scope.whole(agree_, "the number of rows agreeing with " + with, agree);
    for (std::size_t c = 0; c < differences_.size(); ++c)
      if (differences_[c].places)
        scope.whole(*differences_[c].places, "the number of rows differing from " + with + "'s by " + differences_[c].text,
                    in_class[c]);
    for (std::size_t c = 0; c < differences_.size(); ++c) {
      // With `every_amount`, each listed amount must occur in at least one row of the class. If a
      // class lists 1 and 2 and all its rows differ by 1, the amount 2 is reported.
      if (!differences_[c].every_amount) continue;
      for (const auto& by : differences_[c].by)
        for (double a : by.second) {
          const Measure m = by.first;
          bool seen = std::any_of(amounts_seen[c].begin(), amounts_seen[c].end(),
                                  [&](const auto& s) { return s.first == m && std::abs(s.second - a) < 1e-7; });
          if (!seen)
            scope.emit("no row differs from " + with + "'s by " + number_text(a) + " in " + std::string(to_string(m)) +
                           " among those differing by " + differences_[c].text,
                       nullptr);
        }
    }
  }

  std::vector<std::string> with_;
  std::vector<Measure> fields_;
  ValueRule agree_;
  std::vector<DifferenceClass> differences_;
};

}  // namespace

void register_compare(KindRegistry& registry) {
  registry.add("compare", [](const Json& v, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    const std::string& at = scope.where;
    if (!v.is_object() || !v.contains("with") || !v.contains("fields") || !v.contains("agree"))
      json::fail(at, "compare needs \"with\", \"fields\" and \"agree\"");
    // Read before the classes, since each field a class names is looked up in this list.
    auto fields = json::measures(v["fields"], at);
    std::vector<DifferenceClass> differences;
    if (v.contains("differences")) {
      if (!v["differences"].is_array()) json::fail(at, "differences is a list of classes");
      for (const auto& c : v["differences"]) {
        if (!c.is_object()) json::fail(at, "a class of differences is an object");
        DifferenceClass d;
        d.text = c.dump();
        for (const auto& [field, amounts] : c.items()) {
          // "places" and "every_amount" are settings of the class; any other key must be a
          // compared field.
          if (field == "places") {
            d.places = json::rule(amounts, at);
            continue;
          }
          if (field == "every_amount") {
            if (!amounts.is_boolean()) json::fail(at, "every_amount is true or false");
            d.every_amount = amounts.get<bool>();
            continue;
          }
          auto m = parse_measure(field);
          if (!m || std::find(fields.begin(), fields.end(), *m) == fields.end())
            json::fail(at, "a class of differences names '" + field + "', which the compare does not");
          std::vector<double> by;
          // A single number stands for a list of one, so {"offset_y": 2} means the same as
          // {"offset_y": [2]}.
          for (const auto& a : amounts.is_array() ? amounts : Json::array({amounts})) by.push_back(json::number(a, at));
          d.by.push_back({*m, by});
        }
        // Such a class could only fit places where all fields agree, and those are never given to
        // `class_of`.
        if (d.by.empty()) json::fail(at, "a class of differences names no field");
        differences.push_back(std::move(d));
      }
    }
    return std::make_shared<Compare>(json::tables(v["with"], scope), std::move(fields), json::rule(v["agree"], at),
                                     std::move(differences));
  });
}

}  // namespace startline::atlas
