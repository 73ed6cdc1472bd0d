// "half_pixel": true when offset_x - width / 2 and offset_y - height / 2 are
// whole in every row, "x" or "y" on that axis alone, false when some row
// breaks it. The synthesizer keeps the rule, or breaks it in some row.
#include <cmath>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

bool whole_value(double v) { return std::abs(v - std::round(v)) < 1e-7; }

// States the rule for both axes, for one, or as broken. `check` measures it on finished rows, and
// `steer` hands it to the plan before offsets are chosen.
class HalfPixel : public Statement {
 public:
  enum class Axes { both, x_only, y_only, broken };
  HalfPixel(Axes axes, std::string text) : axes_(axes), text_(std::move(text)) {}

  std::string stated() const override { return "half_pixel " + text_; }

  void check(const CheckScope& scope) const override {
    // The division must be by 2.0, because the size is an `int`. Width 25 with offset 0.5 gives
    // 0.5 - 12.5 = -12, which is whole; integer division would give -11.5 and a false report.
    auto holds_x = [](const RowView* r) { return whole_value(r->frame->offset_x - r->frame->width / 2.0); };
    auto holds_y = [](const RowView* r) { return whole_value(r->frame->offset_y - r->frame->height / 2.0); };
    // One row off on either axis is enough. With no rows selected nothing breaks the rule, so this
    // is reported.
    if (axes_ == Axes::broken) {
      bool broken = false;
      for (const auto* r : scope.group.rows) broken = broken || !holds_x(r) || !holds_y(r);
      if (!broken) scope.emit("the half-pixel rule holds in every row", nullptr);
      return;
    }
    RowReports rows(scope.emit);
    for (const auto* r : scope.group.rows) {
      // The axes are tested separately, so one row can be reported for both.
      if (axes_ != Axes::y_only && !holds_x(r))
        rows.add("offset_x " + number_text(r->frame->offset_x) + " breaks the half-pixel rule for width " +
                     std::to_string(r->frame->width),
                 r);
      if (axes_ != Axes::x_only && !holds_y(r))
        rows.add("offset_y " + number_text(r->frame->offset_y) + " breaks the half-pixel rule for height " +
                     std::to_string(r->frame->height),
                 r);
    }
    rows.finish("half-pixel rule");
  }

  void steer(Steering& s) const override {
    const auto& rows = s.place_rows();
    if (rows.empty()) return;
    if (axes_ == Axes::broken) {
      // A group figure asks no single table to hold the breaking row, whereas the kept rule below
      // is applied for groups too.
      if (s.group) return;
      s.plan.quotas.push_back({Plan::Quota::Of::half_pixel_broken, rows, 1, {}, {}, {}, s.figure.label});
      return;
    }
    for (int r : rows) {
      // The flags belong to the offset slot that the row points to, so rows with the same slot
      // share them. They are only ever set here, so an "x" and a "y" statement add up to both
      // axes.
      OffsetSlot& slot = s.plan.offsets[s.plan.rows[r].offsets];
      if (axes_ != Axes::y_only) slot.half_x = true;
      if (axes_ != Axes::x_only) slot.half_y = true;
    }
  }

 private:
  Axes axes_;
  std::string text_;
};

}  // namespace

void register_half_pixel(KindRegistry& registry) {
  registry.add("half_pixel", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    HalfPixel::Axes axes;
    const std::string axis = j.is_string() ? j.get<std::string>() : "";
    if (j.is_boolean()) axes = j.get<bool>() ? HalfPixel::Axes::both : HalfPixel::Axes::broken;
    else if (axis == "x") axes = HalfPixel::Axes::x_only;
    else if (axis == "y") axes = HalfPixel::Axes::y_only;
    else json::fail(scope.where, "half_pixel is true, false, \"x\" or \"y\"");
    return std::make_shared<HalfPixel>(axes, j.dump());
  });
}

}  // namespace startline::atlas
