/*
 * Places rectangles in a box by keeping a list of the maximal free rectangles. Items with a given
 * corner go down first, and one that overlaps another or leaves the box ends the attempt. Each
 * remaining item then takes the free rectangle that suits it best. Every placement updates the
 * list before the next search, and nothing placed is moved again to make room.
 */
#include "atlas/packer.h"

#include <algorithm>
#include <climits>

namespace startline::atlas {

namespace {

struct Rect {
  int x, y, w, h;
  int x1() const { return x + w; }
  int y1() const { return y + h; }
  bool contains(const Rect& o) const { return o.x >= x && o.y >= y && o.x1() <= x1() && o.y1() <= y1(); }
  // Edges that merely touch do not count: a rectangle ending at x 10 and one starting at x 10 are
  // apart.
  bool intersects(const Rect& o) const { return o.x < x1() && x < o.x1() && o.y < y1() && y < o.y1(); }
};

// The free space as maximal free rectangles; placing a rectangle splits every
// free one it meets into the parts around it.
class FreeSpace {
 public:
  explicit FreeSpace(Rect bin) { free_.push_back(bin); }

  // Looking for a single container is enough because the free rectangles are maximal: an area
  // spanning two of them lies whole in a third.
  bool is_free(const Rect& r) const {
    for (const auto& f : free_)
      if (f.contains(r)) return true;
    return false;
  }

  void place(const Rect& used) {
    std::vector<Rect> next;
    for (const auto& f : free_) {
      if (!f.intersects(used)) {
        next.push_back(f);
        continue;
      }
      // The strips overlap at the corners, each keeping the full height or width. Taking 30 x 20
      // at the corner of a free 100 x 100 leaves 70 x 100 to the right and 100 x 80 below.
      if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
      if (used.x1() < f.x1()) next.push_back({used.x1(), f.y, f.x1() - used.x1(), f.h});
      if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
      if (used.y1() < f.y1()) next.push_back({f.x, used.y1(), f.w, f.y1() - used.y1()});
    }
    free_.clear();
    for (std::size_t i = 0; i < next.size(); ++i) {
      bool inside = false;
      // Rectangles inside another are dropped so the list stays maximal. Of two equal ones the
      // earlier stays; without the index test both would go.
      for (std::size_t j = 0; j < next.size() && !inside; ++j)
        if (i != j && next[j].contains(next[i]) && !(next[i].contains(next[j]) && j > i)) inside = true;
      if (!inside) free_.push_back(next[i]);
    }
  }

  const std::vector<Rect>& rects() const { return free_; }

 private:
  std::vector<Rect> free_;
};

}  // namespace

std::optional<std::vector<std::pair<int, int>>> pack(const PackBox& box, const std::vector<PackItem>& items) {
  // Each picture claims its extent plus the gap to its right and below; the
  // box grows by the gap so the last pictures may end on its edge.
  FreeSpace space({box.x0, box.y0, box.x_end - box.x0 + box.gap, box.y_end - box.y0 + box.gap});
  std::vector<std::pair<int, int>> at(items.size(), {-1, -1});
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (!it.x || !it.y) continue;
    Rect r{*it.x, *it.y, it.extent_x + box.gap, it.extent_y + box.gap};
    if (!space.is_free(r)) return std::nullopt;
    space.place(r);
    at[i] = {*it.x, *it.y};
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (it.x && it.y) continue;
    int w = it.extent_x + box.gap, h = it.extent_y + box.gap;
    long best_short = LONG_MAX, best_long = LONG_MAX;
    std::optional<Rect> choice;
    for (const auto& f : space.rects()) {
      if (f.w < w || f.h < h) continue;
      // A picture is put at the corner of its free rectangle, so the limit on starts is tested
      // there.
      if (box.x_max && f.x > *box.x_max) continue;
      if (box.y_max && f.y > *box.y_max) continue;
      long short_side = std::min(f.w - w, f.h - h), long_side = std::max(f.w - w, f.h - h);
      // For a claim of 20 x 10, a free 25 x 40 leaves 5 and 30, a free 22 x 50 leaves 2 and 40;
      // the second wins on the shorter side.
      bool better = !choice || short_side < best_short || (short_side == best_short && long_side < best_long) ||
                    (short_side == best_short && long_side == best_long &&
                     std::pair(f.y, f.x) < std::pair(choice->y, choice->x));
      if (better) {
        best_short = short_side;
        best_long = long_side;
        choice = Rect{f.x, f.y, w, h};
      }
    }
    if (!choice) return std::nullopt;
    space.place(*choice);
    at[i] = {choice->x, choice->y};
  }
  return at;
}

}  // namespace startline::atlas
