// "values_occur": each value is taken somewhere among the selected rows, in
// one of the fields named: {"fields": ["offset_x", "offset_y"], "values": [7.35, -69.05]}.
// The synthesizer gives each value to a row that can take it, in the first
// field that some row can.
#include <cmath>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class ValuesOccur : public Statement {
 public:
  ValuesOccur(std::vector<Measure> fields, std::vector<double> values) : fields_(std::move(fields)), values_(std::move(values)) {}

  std::string stated() const override {
    std::string s = "values_occur";
    for (double v : values_) s += " " + number_text(v);
    return s;
  }

  // Each value is looked for on its own, so one row may serve several values through different
  // fields, and a value listed twice asks for nothing more. With no rows selected, every value is
  // reported.
  void check(const CheckScope& scope) const override {
    for (double v : values_) {
      bool found = false;
      for (const auto* r : scope.group.rows)
        for (Measure m : fields_) found = found || std::abs(r->value(m) - v) < 1e-7;
      // No single row is at fault, so the message carries none.
      if (!found) scope.emit("no row takes the value " + number_text(v) + " in " + fields_text(), nullptr);
    }
  }

  void steer(Steering& s) const override {
    // With one group per table the table being made must hold the values itself; in any other
    // grouping of a group figure, another table may supply them.
    if (s.group && s.figure.per != Figure::Per::table) return;
    if (!s.figure.rows.by_place()) return;
    // One field that is not an offset measure leaves the whole statement to be checked only.
    for (Measure m : fields_)
      if (!offset_measure(m)) return;
    std::vector<int> rows = s.select(s.figure.rows);
    if (rows.empty()) return;
    // The first field becomes the measure and the others its `or_else`, which choose_offsets tries
    // in this order. `fields_` has a first element because the parser refuses an empty list.
    for (double v : values_) s.plan.attains.push_back({fields_[0], v, rows, s.figure.label, {fields_.begin() + 1, fields_.end()}});
  }

 private:
  std::string fields_text() const {
    std::string s;
    // Three fields read "a, b or c", two read "a or b".
    for (std::size_t i = 0; i < fields_.size(); ++i)
      s += (i == 0 ? "" : i + 1 == fields_.size() ? " or " : ", ") + std::string(to_string(fields_[i]));
    return s;
  }

  std::vector<Measure> fields_;
  std::vector<double> values_;
};

}  // namespace

void register_values_occur(KindRegistry& registry) {
  registry.add("values_occur", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    const std::string& at = scope.where;
    // The size test turns away any further key, which would otherwise be ignored without notice.
    if (!j.is_object() || j.size() != 2 || !j.contains("fields") || !j.contains("values"))
      json::fail(at, "values_occur names the \"fields\" and the \"values\"");
    auto fields = json::measures(j["fields"], at);
    if (fields.empty()) json::fail(at, "fields: name one field at least");
    if (!j["values"].is_array() || j["values"].empty()) json::fail(at, "values: expected a list of numbers");
    std::vector<double> values;
    for (const auto& v : j["values"]) values.push_back(json::number(v, at));
    return std::make_shared<ValuesOccur>(std::move(fields), std::move(values));
  });
}

}  // namespace startline::atlas
