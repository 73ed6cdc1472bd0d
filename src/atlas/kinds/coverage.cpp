// "coverage": the distinct pictures' area over the rectangle they reach from
// (0, 0). The synthesizer meets it on a page whose reach is stated.
#include <algorithm>
#include <set>
#include <tuple>

#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

class Coverage : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

  void steer(Steering& s) const override {
    // Only an exact share on a single page is passed on to the page's plan, together with its
    // tolerance.
    if (s.group || !rule().is || !s.one_page()) return;
    for (PageSpec* spec : s.page_specs()) {
      spec->coverage = *rule().is;
      spec->coverage_tolerance = rule().tolerance;
    }
  }

 protected:
  std::string what() const override { return "the share of the reached area that pictures cover"; }
  double measure(const CheckScope& scope) const override {
    // The table is part of the key, so equal rectangles in two tables count twice. Offsets are
    // not, so rows reusing a picture add its area once.
    std::set<std::tuple<const std::string*, int, int, int, int, int, int>> pictures;
    double area = 0;
    int rx = 0, ry = 0;
    for (const auto* r : scope.group.rows) {
      const AtlasFrame& f = *r->frame;
      rx = std::max(rx, f.rect().x1);
      ry = std::max(ry, f.rect().y1);
      if (pictures.insert({r->table, f.x, f.y, f.width, f.height, f.rotated, f.page}).second)
        area += static_cast<double>(f.width) * f.height;
    }
    // Two 10 by 10 pictures at (0, 0) and (10, 0) give 200 / (20 * 10) = 1. Without any reach the
    // share is 0, which avoids dividing by zero.
    return rx && ry ? area / (static_cast<double>(rx) * ry) : 0;
  }
};

}  // namespace

void register_coverage(KindRegistry& registry) { add_group_number<Coverage>(registry, "coverage"); }

}  // namespace startline::atlas
