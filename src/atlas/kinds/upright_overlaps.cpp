// "upright_overlaps": pairs of distinct pictures of one page whose
// rectangles, read upright (width along x, height along y whatever `rotated`
// says), share a pixel.
#include <map>
#include <set>
#include <tuple>

#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace {

class UprightOverlaps : public GroupNumber {
 public:
  using GroupNumber::GroupNumber;

 protected:
  std::string what() const override { return "the number of picture pairs overlapping read upright"; }
  double measure(const CheckScope& scope) const override {
    std::map<std::pair<const std::string*, int>, std::set<std::tuple<int, int, int, int>>> upright;
    for (const auto* r : scope.group.rows) {
      const AtlasFrame& x = *r->frame;
      upright[{r->table, x.page}].insert({x.x, x.y, x.x + x.width, x.y + x.height});
    }
    double pairs = 0;
    for (const auto& [_, rects] : upright)
      for (auto a = rects.begin(); a != rects.end(); ++a)
        for (auto b = std::next(a); b != rects.end(); ++b) {
          auto [ax0, ay0, ax1, ay1] = *a;
          auto [bx0, by0, bx1, by1] = *b;
          pairs += ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
        }
    return pairs;
  }
};

}  // namespace

void register_upright_overlaps(KindRegistry& registry) {
  add_group_number<UprightOverlaps>(registry, "upright_overlaps");
}

}  // namespace startline::atlas
