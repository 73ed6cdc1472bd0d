// "min_gap": the smallest gap between facing pictures of each page. The
// synthesizer packs its pictures so far apart.
#include <algorithm>
#include <map>
#include <tuple>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Gathers the selected pictures by table and page and demands that the smallest gap on each page
// equal gap_ exactly, so a wider gap fails as a narrower one does. steer passes the same number to
// the page specs unless s.group is set. The parser admits 0 but no negative gap.
class MinGap : public Statement {
 public:
  explicit MinGap(int gap) : gap_(gap) {}

  std::string stated() const override { return "min_gap " + std::to_string(gap_); }

  void check(const CheckScope& scope) const override {
    std::map<std::pair<const std::string*, int>, std::vector<PageRect>> by_page;
    for (const auto* r : scope.group.rows) by_page[{r->table, r->frame->page}].push_back(r->frame->rect());
    if (by_page.empty()) scope.emit("min_gap: the figure selects no rows", nullptr);
    for (auto& [page, rects] : by_page) {
      // Rows sharing a picture give equal rectangles, and unique drops only neighbours, so the
      // sort must come first and compare all four edges. Otherwise a picture could be measured
      // against its own copy.
      std::sort(rects.begin(), rects.end(), [](const PageRect& a, const PageRect& b) {
        return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
      });
      rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
      auto gap = smallest_gap(rects);
      // The page is named only where a single group may span several pages.
      std::string where = scope.groups == 1 && scope.figure.per != Figure::Per::page
                              ? "page " + std::to_string(page.second) + ": "
                              : "";
      // A page without facing pictures, such as one with a single picture, is a breach too, not a
      // pass.
      if (!gap)
        scope.emit(where + "no two pictures face each other, so no gap is " + std::to_string(gap_), nullptr);
      else if (*gap != gap_)
        scope.emit(where + "the smallest gap between facing pictures is " + std::to_string(*gap) + ", not " +
                       std::to_string(gap_),
                   nullptr);
    }
  }

  void steer(Steering& s) const override {
    if (s.group) return;
    for (PageSpec* spec : s.page_specs()) spec->gap = gap_;
  }

 private:
  int gap_;
};

}  // namespace

void register_min_gap(KindRegistry& registry) {
  registry.add("min_gap", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    int gap = json::whole(j, scope.where);
    if (gap < 0) json::fail(scope.where, "a gap is 0 or more");
    return std::make_shared<MinGap>(gap);
  });
}

}  // namespace startline::atlas
