// "reach": [x, y], the greatest x_end and y_end of the selected rows. The
// synthesizer packs the page to reach exactly so far.
#include <algorithm>

#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Takes the greatest right and bottom edges over all selected rows and demands that both equal the
// stated pair exactly. The two maxima are independent, so different pictures may supply them.
// steer writes the pair and the figure's label into the page specs unless s.group is set.
class Reach : public Statement {
 public:
  Reach(int x, int y) : x_(x), y_(y) {}

  std::string stated() const override { return "reach " + std::to_string(x_) + " x " + std::to_string(y_); }

  void check(const CheckScope& scope) const override {
    // Without this return an empty selection would measure 0 x 0 and satisfy a stated reach of 0 x
    // 0.
    if (scope.group.rows.empty()) {
      scope.emit("reach: the figure selects no rows", nullptr);
      return;
    }
    int rx = 0, ry = 0;
    for (const auto* r : scope.group.rows) {
      rx = std::max(rx, r->frame->rect().x1);
      ry = std::max(ry, r->frame->rect().y1);
    }
    if (rx != x_ || ry != y_)
      scope.emit("the pictures reach " + std::to_string(rx) + " x " + std::to_string(ry) + ", not " +
                     std::to_string(x_) + " x " + std::to_string(y_),
                 nullptr);
  }

  void steer(Steering& s) const override {
    if (s.group) return;
    for (PageSpec* spec : s.page_specs()) {
      spec->reach_x = x_;
      spec->reach_y = y_;
      spec->why.push_back(s.figure.label);
    }
  }

 private:
  int x_, y_;
};

}  // namespace

void register_reach(KindRegistry& registry) {
  registry.add("reach", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    auto [x, y] = json::pair_of(j, scope.where);
    // The range tests come first, so the casts run only on values that fit an int; then 12.5 fails
    // because it differs from 12.
    if (x < 0 || y < 0 || x > 1e6 || y > 1e6 || x != static_cast<int>(x) || y != static_cast<int>(y))
      json::fail(scope.where, "a reach is two whole numbers of pixels");
    return std::make_shared<Reach>(static_cast<int>(x), static_cast<int>(y));
  });
}

}  // namespace startline::atlas
