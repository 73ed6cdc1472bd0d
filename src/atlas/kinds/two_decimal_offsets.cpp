// "two_decimal_offsets": offsets written with two decimals ("22.55"), both
// axes of every selected row counted. The synthesizer gives so many offsets a
// second decimal and the others one.
#include <cmath>

#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class TwoDecimalOffsets : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

  void steer(Steering& s) const override {
    if (s.group || !rule().is) return;
    const auto& rows = s.place_rows();
    if (rows.empty()) return;
    s.plan.quotas.push_back({Plan::Quota::Of::two_decimal_offsets, rows, static_cast<int>(*rule().is), {}, {}, {}, s.figure.label});
  }

 protected:
  std::string what() const override { return "the number of offsets with two decimals"; }
  double measure(const CheckScope& scope) const override {
    double n = 0;
    for (const auto* r : scope.group.rows)
      for (double v : {r->frame->offset_x, r->frame->offset_y}) n += std::llround(v * 100) % 10 != 0;
    return n;
  }
};

}  // namespace

void register_two_decimal_offsets(KindRegistry& registry) {
  add_group_number<TwoDecimalOffsets>(registry, "two_decimal_offsets");
}

}  // namespace startline::atlas
