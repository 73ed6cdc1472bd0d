// Fixing the numbers of a plan: turned pictures, pages, sizes, offsets, and
// the places on the pages.
#include <algorithm>
#include <cmath>
#include <map>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

#include "atlas/figure_eval.h"
#include "atlas/packer.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Puts the table's id in front, so the message tells which table could not be made.
[[noreturn]] void fail(const Plan& plan, const std::string& what) { throw SynthError(plan.entry->id + ": " + what); }

// Takes items so that exactly `count` are taken (when set) with weights
// adding up to `sum` (when set), at random among the ways that do.
std::optional<std::vector<bool>> pick_subset(const std::vector<int>& weights, std::optional<int> count,
                                             std::optional<int> sum, Generator& gen) {
  const int n = static_cast<int>(weights.size());
  // Callers pass what is left of a target after the pinned items, so a negative number means that
  // the pins alone exceed it.
  if ((count && (*count < 0 || *count > n)) || (sum && *sum < 0)) return std::nullopt;
  const int C = count ? *count : 0, S = sum ? *sum : 0;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Walking the items in shuffled order keeps the choice from leaning toward those listed first.
  gen.shuffle(order);
  // reach[i][c][s]: items order[i..] can make exactly c more and s more.
  auto at = [&](int i, int c, int s) { return (static_cast<std::size_t>(i) * (C + 1) + c) * (S + 1) + s; };
  // A target that is not set gets a dimension of one entry, so the table grows with the set
  // targets alone. Eight items with a sum of 20 and no count take 9 * 1 * 21 entries.
  std::vector<char> reach(static_cast<std::size_t>(n + 1) * (C + 1) * (S + 1), 0);
  // Past the last item nothing more can be added, so just the state with nothing left to add is
  // reachable.
  reach[at(n, 0, 0)] = 1;
  for (int i = n - 1; i >= 0; --i) {
    int w = weights[order[i]];
    for (int c = 0; c <= C; ++c)
      for (int s = 0; s <= S; ++s) {
        bool r = reach[at(i + 1, c, s)];
        // A target that is not set stays at 0 here and so never rules an item out.
        int c2 = count ? c - 1 : 0, s2 = sum ? s - w : 0;
        if (!r && c2 >= 0 && s2 >= 0) r = reach[at(i + 1, c2, s2)];
        reach[at(i, c, s)] = r;
      }
  }
  // With no items this holds for targets of 0 alone, and the answer is then an empty choice.
  if (!reach[at(0, C, S)]) return std::nullopt;
  std::vector<bool> take(static_cast<std::size_t>(n), false);
  int c = C, s = S;
  for (int i = 0; i < n; ++i) {
    int w = weights[order[i]];
    int c2 = count ? c - 1 : 0, s2 = sum ? s - w : 0;
    // With neither target set every item could be taken at no cost; the last test makes the answer
    // "none" in that case.
    bool can_take = c2 >= 0 && s2 >= 0 && reach[at(i + 1, c2, s2)] && (count || sum);
    bool can_leave = reach[at(i + 1, c, s)];
    // With a count, the chance is what is still needed over what is still to come: 2 to take among
    // 5 items gives 0.4. With a sum alone it is an even draw.
    double share = count ? static_cast<double>(c) / (n - i) : 0.5;
    // The state reached so far can be completed, so at least one of taking and leaving is open.
    // Where just one is, it is followed without a draw, and the walk ends with both targets met
    // exactly.
    bool t = can_take && (!can_leave || gen.chance(share));
    if (t) {
      take[order[i]] = true;
      c = c2;
      s = s2;
    }
  }
  return take;
}

// One picture may serve several rows. Targets stated in rows weigh a picture by this number, those
// stated in pictures count it once.
int multiplicity(const PictureSlot& p) { return static_cast<int>(p.rows.size()); }

// Settles the pictures that leave no choice first, then has pick_subset fill the rest of the
// stated counts from the free ones. A quota of 7 turned rows with 3 already pinned leaves 4, which
// free pictures serving 1 and 3 rows can give.
void choose_rotations(Plan& plan, Generator& gen) {
  std::vector<int> free;
  int pinned_rows = 0, pinned_pictures = 0;
  for (std::size_t i = 0; i < plan.pictures.size(); ++i) {
    PictureSlot& p = plan.pictures[i];
    // Sizes are not chosen yet, so a picture is known to be square here just when both sides are
    // fixed to one length. One that turns out square later is handled in choose_sizes.
    bool square = p.width_limits.fixed() && p.height_limits.fixed() && p.width_limits.lo == p.height_limits.lo;
    if (p.rotated_pin) {
      if (*p.rotated_pin == 1 && square) fail(plan, "a square picture is pinned turned (" + p.width_limits.reasons() + ")");
      p.rotated = *p.rotated_pin;
      // Pictures outside the stated counts keep their pin but must not use up the quota.
      if (!p.counted) continue;
      pinned_rows += p.rotated * multiplicity(p);
      pinned_pictures += p.rotated;
    } else if (square) {
      p.rotated = 0;
    } else if (!p.counted) {
      p.rotated = gen.chance(0.35) ? 1 : 0;  // outside the stated counts: as a packer might turn it
    } else {
      p.rotated = 0;
      free.push_back(static_cast<int>(i));
    }
  }
  const Plan::Quota* turned_rows = plan.quota(Plan::Quota::Of::turned_rows);
  const Plan::Quota* turned_pictures = plan.quota(Plan::Quota::Of::turned_pictures);
  // Without a quota the free pictures stay upright, as set above.
  if (!turned_rows && !turned_pictures) return;
  std::vector<int> weights;
  for (int i : free) weights.push_back(multiplicity(plan.pictures[i]));
  std::optional<int> rows, pictures;
  if (turned_rows) rows = turned_rows->count - pinned_rows;
  if (turned_pictures) pictures = turned_pictures->count - pinned_pictures;
  auto take = pick_subset(weights, pictures, rows, gen);
  if (!take)
    fail(plan, (turned_pictures ? turned_pictures : turned_rows)->why + ": no choice of turned pictures gives " +
                   (turned_rows ? std::to_string(turned_rows->count) + " turned rows" : std::string()) +
                   (turned_pictures ? " over " + std::to_string(turned_pictures->count) + " pictures" : std::string()));
  for (std::size_t k = 0; k < free.size(); ++k) plan.pictures[free[k]].rotated = (*take)[k] ? 1 : 0;
}

// Measures how far the pages are from what the spreads ask; 0 means that all of it holds. A group
// whose rows lie on pages 1, 1 and 3 covers two pages, so a wish for three distinct pages costs 1.
int spread_cost(const Plan& plan) {
  int cost = 0;
  for (const auto& s : plan.spreads) {
    int several = 0;
    std::vector<int> all_pages;
    for (const auto& g : s.groups) {
      std::vector<int> pages;
      for (int row : g) pages.push_back(plan.pictures[plan.rows[row].picture].page);
      std::sort(pages.begin(), pages.end());
      pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
      if (s.distinct) cost += std::abs(static_cast<int>(pages.size()) - *s.distinct);
      if (s.avoid_distinct) cost += static_cast<int>(pages.size()) == *s.avoid_distinct;
      // Counts the groups that touch more than one page; the difference from the stated number is
      // added once per spread.
      several += pages.size() > 1;
      all_pages.insert(all_pages.end(), pages.begin(), pages.end());
    }
    if (s.several) cost += std::abs(several - *s.several);
    // Each page that should be reached and that no group touches costs 1.
    for (int p : s.reach_pages) cost += std::count(all_pages.begin(), all_pages.end(), p) == 0;
  }
  return cost;
}

// Works from the tightest demand to the loosest: pins and uncounted pictures, then pages with
// counts of their own, then the open pages, and at last an exchange of pictures that improves the
// spread of the lists. Every picture must have its page before that exchange, since spread_cost
// reads them all.
void choose_pages(Plan& plan, Generator& gen) {
  const int pages = static_cast<int>(plan.pages.size());
  std::vector<int> free;
  // Pages are numbered from 1, so entry 0 stays unused.
  std::vector<int> rows_on(pages + 1, 0), pictures_on(pages + 1, 0);
  auto allowed = [&](const PictureSlot& p, int pg) { return pg >= p.page_lo && pg <= p.page_hi; };
  for (std::size_t i = 0; i < plan.pictures.size(); ++i) {
    PictureSlot& p = plan.pictures[i];
    if (p.page_pin) {
      // Tested before the pin is used as an index into the counters.
      if (*p.page_pin < 1 || *p.page_pin > pages) fail(plan, "a row is pinned to page " + std::to_string(*p.page_pin) + " of " + std::to_string(pages));
      p.page = *p.page_pin;
      if (!p.counted) continue;
      rows_on[p.page] += multiplicity(p);
      pictures_on[p.page] += 1;
    } else if (!p.counted) {
      // Outside the stated counts: any page it may take.
      std::vector<int> fits;
      for (int pg = 1; pg <= pages; ++pg)
        if (allowed(p, pg)) fits.push_back(pg);
      if (fits.empty()) fail(plan, "a picture has no page between " + std::to_string(p.page_lo) + " and " + std::to_string(p.page_hi));
      p.page = fits[gen.below(fits.size())];
    } else {
      bool any = false;
      for (int pg = 1; pg <= pages; ++pg) any = any || allowed(p, pg);
      if (!any) fail(plan, "a picture has no page between " + std::to_string(p.page_lo) + " and " + std::to_string(p.page_hi));
      free.push_back(static_cast<int>(i));
    }
  }
  std::vector<int> open;  // pages without counts of their own
  for (int pg = 1; pg <= pages; ++pg) {
    const PageSpec& spec = plan.pages[pg - 1];
    if (!spec.rows && !spec.pictures) {
      open.push_back(pg);
      continue;
    }
    std::vector<int> candidates, rest, weights;
    // A picture that may not go on this page goes straight to `rest`, so that it is still there
    // for the pages after it.
    for (int i : free) (allowed(plan.pictures[i], pg) ? candidates : rest).push_back(i);
    for (int i : candidates) weights.push_back(multiplicity(plan.pictures[i]));
    std::optional<int> rows, pictures;
    if (spec.rows) rows = *spec.rows - rows_on[pg];
    // A page stated to hold 10 rows, with 4 pinned there, asks pick_subset for 6 more.
    if (spec.pictures) pictures = *spec.pictures - pictures_on[pg];
    auto take = pick_subset(weights, pictures, rows, gen);
    if (!take)
      fail(plan, "page " + std::to_string(pg) + ": no choice of pictures gives " +
                     (spec.rows ? std::to_string(*spec.rows) + " rows" : std::string("its rows")) +
                     (spec.pictures ? " and " + std::to_string(*spec.pictures) + " pictures" : std::string()));
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      if ((*take)[k]) plan.pictures[candidates[k]].page = pg;
      else rest.push_back(candidates[k]);
    }
    // Later pages choose from what this one left, so no picture is placed twice.
    free = rest;
  }
  // When every page states counts, a picture left over has nowhere to go.
  if (open.empty() && !free.empty())
    fail(plan, "the page figures place " + std::to_string(plan.pictures.size() - free.size()) + " of the " + std::to_string(plan.pictures.size()) + " pictures");
  // Copied now, because the loops below take pictures out of `free`.
  std::vector<int> movable = free;  // pictures on pages without counts may move freely
  gen.shuffle(free);
  for (int pg : open) {  // every page is used
    // A page holding a pinned counted picture needs no other. The rest each get one before the
    // random draw below, which might otherwise miss a page.
    if (pictures_on[pg] != 0) continue;
    for (std::size_t k = 0; k < free.size(); ++k)
      if (allowed(plan.pictures[free[k]], pg)) {
        plan.pictures[free[k]].page = pg;
        ++pictures_on[pg];
        free.erase(free.begin() + static_cast<long>(k));
        break;
      }
  }
  for (int i : free) {
    std::vector<int> fits;
    for (int pg : open)
      if (allowed(plan.pictures[i], pg)) fits.push_back(pg);
    if (fits.empty()) fail(plan, "a picture fits none of the pages left for it");
    plan.pictures[i].page = fits[gen.below(fits.size())];
  }
  // With a single page there is nothing to exchange.
  if (plan.spreads.empty() || pages < 2) return;
  // How the lists spread over the pages: swap pictures of equal weight
  // between pages (which keeps every page's counts), or move pictures among
  // pages without counts, while that spreads the lists no worse.
  std::vector<int> pieces;
  // Pinned pictures must stay where they are, and uncounted ones would change the counts if they
  // traded places with counted ones.
  for (std::size_t i = 0; i < plan.pictures.size(); ++i)
    if (!plan.pictures[i].page_pin && plan.pictures[i].counted) pieces.push_back(static_cast<int>(i));
  std::vector<char> loose(plan.pictures.size(), 0);
  for (int i : movable)
    if (std::count(open.begin(), open.end(), plan.pictures[i].page)) loose[i] = 1;
  int cost = spread_cost(plan);
  // A step of equal cost is kept too, which lets the walk cross stretches where no single exchange
  // helps; a worse one is undone. The walk ends at cost 0 or when the steps run out.
  for (int step = 0; step < 40000 && cost > 0 && !pieces.empty(); ++step) {
    PictureSlot& a = plan.pictures[pieces[gen.below(pieces.size())]];
    if (loose[&a - plan.pictures.data()] && open.size() > 1 && gen.chance(0.3)) {
      int before = a.page, to = open[gen.below(open.size())];
      if (to == before || !allowed(a, to)) continue;
      int left = 0;
      for (const auto& p : plan.pictures) left += p.page == before;
      if (left < 2) continue;  // the page stays used
      a.page = to;
      int c = spread_cost(plan);
      if (c <= cost) cost = c;
      else a.page = before;
      continue;
    }
    PictureSlot& b = plan.pictures[pieces[gen.below(pieces.size())]];
    // Trading one picture for another keeps the number of pictures on both pages, and equal
    // multiplicity keeps the number of rows. Drawing the same picture twice is caught by the page
    // test.
    if (a.page == b.page || multiplicity(a) != multiplicity(b) || !allowed(a, b.page) || !allowed(b, a.page)) continue;
    std::swap(a.page, b.page);
    int c = spread_cost(plan);
    if (c <= cost) cost = c;
    else std::swap(a.page, b.page);
  }
}

// The page description that holds for page `pg`: its own, with the bounds over all rows,
// and the extremes over all rows when it is the first page used.
PageSpec effective(const Plan& plan, int pg, bool first_used) {
  // Works on a copy, so the plan keeps what was stated for the page and for the table apart. Of
  // two bounds the tighter one holds: a least start of 10 on the page and 4 over the table gives
  // 10.
  PageSpec s = plan.pages[pg - 1];
  const PageSpec& w = plan.whole;
  s.x_lo = std::max(s.x_lo, w.x_lo);
  s.y_lo = std::max(s.y_lo, w.y_lo);
  s.x_hi = std::min(s.x_hi, w.x_hi);
  s.y_hi = std::min(s.y_hi, w.y_hi);
  s.x_end_hi = std::min(s.x_end_hi, w.x_end_hi);
  s.y_end_hi = std::min(s.y_end_hi, w.y_end_hi);
  if (!s.x_parity) s.x_parity = w.x_parity;
  if (!s.y_parity) s.y_parity = w.y_parity;
  // A table-wide gap of 2 counts as not stated and leaves the page's own gap standing.
  if (w.gap != 2) s.gap = w.gap;
  // An extreme over all rows has to be met in one place. Asking it of one page is enough, while
  // the bounds above hold on every page.
  if (first_used) {
    if (!s.x_min) s.x_min = w.x_min;
    if (!s.y_min) s.y_min = w.y_min;
    if (!s.x_max) s.x_max = w.x_max;
    if (!s.y_max) s.y_max = w.y_max;
    if (!s.reach_x) s.reach_x = w.reach_x;
    if (!s.reach_y) s.reach_y = w.reach_y;
  }
  // A stated reach is also an upper limit: a picture ending beyond it would make the reach larger
  // than stated.
  if (s.reach_x) s.x_end_hi = std::min<long long>(s.x_end_hi, *s.reach_x);
  if (s.reach_y) s.y_end_hi = std::min<long long>(s.y_end_hi, *s.reach_y);
  return s;
}

// The first page used by a picture of the rows the table gives: the extremes
// over all rows are of those rows.
int first_used_page(const Plan& plan) {
  // Starts from the last page and goes down to the lowest one in use. When no picture is counted,
  // all of them are looked at instead.
  int first = static_cast<int>(plan.pages.size());
  bool counted = false;
  for (const auto& p : plan.pictures) counted = counted || p.counted;
  for (const auto& p : plan.pictures)
    if (p.counted || !counted) first = std::min(first, p.page);
  return first;
}

// Finds the row of the other table at the same place: by item in an icon atlas, by key and
// position, counted from 1, in an animation table. Gives nullptr when the list is missing or too
// short, which callers must handle.
const AtlasFrame* other_row(const LoadedTable& t, const PlanRow& row) {
  if (t.icons) return t.icons->find(row.item);
  if (t.action) {
    const auto* list = t.action->find(row.key);
    if (list && row.position <= static_cast<int>(list->size())) return &(*list)[row.position - 1];
  }
  return nullptr;
}

// A whole number within the limits; with more draws, the least of them, which
// favours small pictures so crowded pages still pack.
long long pick_size(const Limits& l, Generator& gen, int draws) {
  // Sizes are kept within 1 to 2048 whatever the limits say, so open limits still give a finite
  // range. When no size is possible the result is -1.
  long long lo = std::max<long long>(l.lo, 1), hi = std::min<long long>(l.hi, 2048);
  if (hi < lo) return -1;
  long long v = hi;
  for (int i = 0; i < std::max(draws, 1); ++i) v = std::min(v, gen.between(lo, hi));
  // Steps outward from the drawn value to the nearest one allowed, larger before smaller. Where
  // even sizes are asked for and 11 was drawn, 12 is tried, then 10.
  for (long long d = 0; d <= hi - lo; ++d) {
    if (v + d <= hi && l.allows(v + d)) return v + d;
    if (v - d >= lo && l.allows(v - d)) return v - d;
  }
  return -1;
}

// Exactly so many upright pictures are made square (a free side takes the
// other's length) and every other picture loses its squareness.
void make_squares(Plan& plan, const Plan::Quota& squares, Generator& gen, std::vector<char> held_width,
                  std::vector<char> held_height, const std::vector<char>& linked) {
  // The held lists are copies, so this marking ends with the call. It is needed because sides are
  // written here one picture at a time, which would part a picture from those sharing its size.
  for (std::size_t i = 0; i < linked.size(); ++i)
    if (linked[i]) held_width[i] = held_height[i] = 1;  // sizes shared with other pictures stay as they are
  const int want = squares.count;
  std::vector<int> can;
  int have = 0;
  for (std::size_t i = 0; i < plan.pictures.size(); ++i) {
    PictureSlot& p = plan.pictures[i];
    if (p.width == p.height) {
      // Upright pictures that happen to be square count toward the wanted number until it is full.
      // Those beyond it, and turned ones, must change a side.
      if (p.rotated == 0 && have < want) {
        ++have;
        continue;
      }
      bool fixed = false;
      // Tries the smallest changes first, and the height before the width, so the picture stays
      // close to the size drawn for it.
      for (int d : {1, -1, 2, -2, 3, -3}) {
        if (!held_height[i] && p.height_limits.allows(p.height + d)) { p.height += d; fixed = true; break; }
        if (!held_width[i] && p.width_limits.allows(p.width + d)) { p.width += d; fixed = true; break; }
      }
      if (!fixed) fail(plan, squares.why + ": a picture cannot leave its square size");
      continue;
    }
    if (p.rotated != 0) continue;
    // A picture can become square when a side that is not held may take the other's length. One of
    // 30 x 44 becomes 44 x 44 through its width or 30 x 30 through its height.
    bool by_height = !held_height[i] && p.height_limits.allows(p.width);
    bool by_width = !held_width[i] && p.width_limits.allows(p.height);
    if (by_height || by_width) can.push_back(static_cast<int>(i));
  }
  gen.shuffle(can);
  for (int i : can) {
    if (have >= want) break;
    PictureSlot& p = plan.pictures[i];
    // Pictures in `can` passed at least one of the two tests, so when the height cannot change,
    // the width can.
    if (!held_height[i] && p.height_limits.allows(p.width)) p.height = p.width;
    else p.width = p.height;
    ++have;
  }
  if (have != want)
    fail(plan, squares.why + ": only " + std::to_string(have) + " pictures can be square");
}

// Pages whose pictures cover a stated share of the area they reach: free
// sides grow or shrink a pixel at a time (keeping limits, squares and
// non-squares) until the area is within the tolerance.
void cover_pages(Plan& plan, Generator& gen, const std::vector<char>& held_width, const std::vector<char>& held_height) {
  for (int pg = 1; pg <= static_cast<int>(plan.pages.size()); ++pg) {
    const PageSpec& s = plan.pages[pg - 1];
    if (!s.coverage) continue;
    if (!s.reach_x || !s.reach_y) fail(plan, "page " + std::to_string(pg) + ": a coverage needs the page's reach");
    // With a reach of 200 x 100, a coverage of 0.6 and a tolerance of 0.01, the whole is 20000,
    // the target 12000 and the slack 200. The slack is at least one pixel of area, so rounding
    // cannot keep the loop from ending.
    const double whole = static_cast<double>(*s.reach_x) * *s.reach_y;
    const double target = *s.coverage * whole, slack = std::max(s.coverage_tolerance * whole, 1.0);
    std::vector<int> on;
    double area = 0;
    for (std::size_t i = 0; i < plan.pictures.size(); ++i)
      if (plan.pictures[i].page == pg) {
        on.push_back(static_cast<int>(i));
        // Turning a picture leaves its area alone, so width times height serves for both
        // positions.
        area += static_cast<double>(plan.pictures[i].width) * plan.pictures[i].height;
      }
    for (int step = 0; step < 200000 && std::abs(area - target) > slack && !on.empty(); ++step) {
      PictureSlot& p = plan.pictures[on[gen.below(on.size())]];
      int i = static_cast<int>(&p - plan.pictures.data());
      // Square pictures are left out and, further down, a step that would make one is refused: the
      // number of squares has been settled by make_squares.
      if (p.width == p.height) continue;
      // Taken anew at each step, so an overshoot is followed by shrinking.
      int d = area < target ? 1 : -1;
      bool wide = gen.chance(0.5);
      if (wide ? held_width[i] : held_height[i]) continue;
      int w = p.width + (wide ? d : 0), h = p.height + (wide ? 0 : d);
      if (w == h || !(wide ? p.width_limits.allows(w) : p.height_limits.allows(h))) continue;
      double next = area - static_cast<double>(p.width) * p.height + static_cast<double>(w) * h;
      // Widening a 30 x 40 picture by one pixel adds 40 at once, which can carry the area past the
      // target. A step leading farther away is refused unless it still lands within the slack.
      if (std::abs(next - target) > std::abs(area - target) && std::abs(next - target) > slack) continue;
      p.width = w;
      p.height = h;
      area = next;
    }
    if (std::abs(area - target) > slack)
      fail(plan, "page " + std::to_string(pg) + ": the pictures cannot cover " + number_text(*s.coverage) + " of the page's reach");
  }
}

// Narrows the limits first, then sets sides in order of need: fixed ones, values that some picture
// must take, extents that page extremes call for, and random draws for the rest. Corrections come
// last and in this order: turned squares, the number of squares, coverage. Each later step must
// leave alone what an earlier one marked as held.
void choose_sizes(Plan& plan, Generator& gen, const Bias& bias) {
  for (const auto& r : plan.ratios)
    for (int row : r.rows) {
      const AtlasFrame* o = other_row(*r.other, plan.rows[row]);
      if (!o) continue;
      PictureSlot& p = plan.pictures[plan.rows[row].picture];
      for (Measure m : r.fields) {
        if (m != Measure::width && m != Measure::height) continue;
        double ov = m == Measure::width ? o->width : o->height;
        // The ratio is this side over the other's, or the reverse when `inverse` is set. For an
        // other side of 40 and a ratio of 0.5 to 0.75 the limits are 20 to 30, and inverted 54 to
        // 80. The 1e-9 keeps a whole result from being lost to a rounding error.
        long long lo = r.inverse ? static_cast<long long>(std::ceil(ov / r.hi - 1e-9))
                                 : static_cast<long long>(std::ceil(r.lo * ov - 1e-9));
        long long hi = r.inverse ? static_cast<long long>(std::floor(ov / r.lo + 1e-9))
                                 : static_cast<long long>(std::floor(r.hi * ov + 1e-9));
        (m == Measure::width ? p.width_limits : p.height_limits).meet(lo, hi, r.why);
      }
    }
  // Pictures that repeat another's width or height share it: one group per
  // side, with the limits of all its pictures.
  const std::size_t n = plan.pictures.size();
  // Every picture starts as its own group; links then join groups. Widths and heights are grouped
  // apart, since a link may share one side and not the other.
  std::vector<int> width_group(n), height_group(n);
  std::iota(width_group.begin(), width_group.end(), 0);
  std::iota(height_group.begin(), height_group.end(), 0);
  std::function<int(std::vector<int>&, int)> root = [&](std::vector<int>& g, int i) {
    return g[i] == i ? i : g[i] = root(g, g[i]);
  };
  for (const auto& l : plan.links) {
    int a = plan.rows[l.target].picture, b = plan.rows[l.source].picture;
    // The root of the target's group is hung under the source's, so chains of links end in one
    // group.
    if (l.width) width_group[root(width_group, a)] = root(width_group, b);
    if (l.height) height_group[root(height_group, a)] = root(height_group, b);
  }
  auto members = [&](std::vector<int>& g, int i) {
    std::vector<int> out;
    for (std::size_t j = 0; j < n; ++j)
      if (root(g, static_cast<int>(j)) == root(g, i)) out.push_back(static_cast<int>(j));
    return out;
  };
  // Gathers the limits of all members at the root, parity and step included, so that a value
  // allowed there suits every picture of the group.
  for (std::size_t i = 0; i < n; ++i) {
    for (int side = 0; side < 2; ++side) {
      auto& g = side ? height_group : width_group;
      int r = root(g, static_cast<int>(i));
      if (r == static_cast<int>(i)) continue;
      Limits& mine = side ? plan.pictures[i].height_limits : plan.pictures[i].width_limits;
      Limits& theirs = side ? plan.pictures[r].height_limits : plan.pictures[r].width_limits;
      theirs.meet(mine.lo, mine.hi, mine.reasons());
      if (mine.parity) theirs.require_parity(*mine.parity, mine.reasons());
      if (mine.step > 1) theirs.require_step(mine.step, mine.step_from, mine.reasons());
    }
  }
  // A loop of its own, because a root's limits are complete just when all its members have been
  // through the loop above.
  for (std::size_t i = 0; i < n; ++i) {
    plan.pictures[i].width_limits = plan.pictures[root(width_group, static_cast<int>(i))].width_limits;
    plan.pictures[i].height_limits = plan.pictures[root(height_group, static_cast<int>(i))].height_limits;
  }
  // Writes a side to the whole group, so pictures sharing it cannot drift apart. make_squares and
  // cover_pages write sides without it, which is why shared sides are marked as held for them.
  auto set = [&](PictureSlot& p, Measure m, long long v) {
    int i = static_cast<int>(&p - plan.pictures.data());
    bool w = m == Measure::width;
    for (int j : members(w ? width_group : height_group, i)) {
      PictureSlot& q = plan.pictures[j];
      if (w) q.width = static_cast<int>(v), q.width_set = true;
      else q.height = static_cast<int>(v), q.height_set = true;
    }
  };
  for (auto& p : plan.pictures) {
    // Limits that contradict each other show as a lower end above the upper one.
    if (p.width_limits.lo > p.width_limits.hi) fail(plan, "no width meets " + p.width_limits.reasons());
    if (p.height_limits.lo > p.height_limits.hi) fail(plan, "no height meets " + p.height_limits.reasons());
    // Fixed sides are set before the values to attain, so one that already has the value is seen
    // and no further picture is bound to it.
    if (p.width_limits.fixed()) set(p, Measure::width, p.width_limits.lo);
    if (p.height_limits.fixed()) set(p, Measure::height, p.height_limits.lo);
  }
  for (const auto& a : plan.attains) {
    if (a.measure != Measure::width && a.measure != Measure::height) continue;
    bool w = a.measure == Measure::width;
    std::vector<int> candidates;
    bool done = false;
    for (int row : a.rows) {
      PictureSlot& p = plan.pictures[plan.rows[row].picture];
      bool is_set = w ? p.width_set : p.height_set;
      // A side already set to the value settles the matter; otherwise the pictures whose side is
      // still open and may take it are gathered for a draw.
      if (is_set && (w ? p.width : p.height) == a.value) done = true;
      if (!is_set && (w ? p.width_limits : p.height_limits).allows(static_cast<long long>(a.value))) candidates.push_back(plan.rows[row].picture);
    }
    if (done) continue;
    if (candidates.empty())
      fail(plan, a.label + ": no picture can take the " + std::string(to_string(a.measure)) + " " + number_text(a.value));
    set(plan.pictures[candidates[gen.below(candidates.size())]], a.measure, static_cast<long long>(a.value));
  }
  // A page whose greatest x and reach are both stated wants a picture as wide
  // (along x) as the space between them; likewise along y.
  int first = first_used_page(plan);
  for (int pg = 1; pg <= static_cast<int>(plan.pages.size()); ++pg) {
    PageSpec s = effective(plan, pg, pg == first);
    std::vector<int> taken;
    for (int axis = 0; axis < 2; ++axis) {
      auto reach = axis ? s.reach_y : s.reach_x;
      auto greatest = axis ? s.y_max : s.x_max;
      if (!reach || !greatest) continue;
      // With a reach of 512 and a greatest x of 400, a picture 112 wide placed at 400 ends exactly
      // at 512 and meets both at once.
      long long extent = *reach - *greatest;
      std::vector<int> candidates;
      for (std::size_t i = 0; i < plan.pictures.size(); ++i) {
        PictureSlot& p = plan.pictures[i];
        // A pinned picture cannot be moved to the edge, and one picture cannot serve both axes,
        // since `place` puts it at the far end of one and the near end of the other.
        if (p.page != pg || std::count(taken.begin(), taken.end(), static_cast<int>(i)) || p.x_pin || p.y_pin) continue;
        // A turned picture lies with its width along y, so for the x axis its height counts:
        // upright gives width on x and height on y, turned gives the reverse.
        bool along_width = (axis == 0) != (p.rotated == 1);
        bool is_set = along_width ? p.width_set : p.height_set;
        if (!is_set && (along_width ? p.width_limits : p.height_limits).allows(extent)) candidates.push_back(static_cast<int>(i));
      }
      if (candidates.empty()) continue;  // the packer places two pictures instead
      int pick = candidates[gen.below(candidates.size())];
      PictureSlot& p = plan.pictures[pick];
      set(p, ((axis == 0) != (p.rotated == 1)) ? Measure::width : Measure::height, extent);
      taken.push_back(pick);
    }
  }
  std::vector<char> held_width(n), held_height(n);  // pinned or reaching an extreme
  // Taken before the random draws, so these marks cover the sides set for a reason. Sides drawn
  // below remain open to later corrections.
  for (std::size_t i = 0; i < n; ++i) {
    held_width[i] = plan.pictures[i].width_set;
    held_height[i] = plan.pictures[i].height_set;
  }
  for (auto& p : plan.pictures) {
    if (!p.width_set) {
      long long v = pick_size(p.width_limits, gen, bias.size_draws);
      if (v < 0) fail(plan, "no width meets " + p.width_limits.reasons());
      set(p, Measure::width, v);
    }
    if (!p.height_set) {
      long long v = pick_size(p.height_limits, gen, bias.size_draws);
      if (v < 0) fail(plan, "no height meets " + p.height_limits.reasons());
      set(p, Measure::height, v);
    }
  }
  for (auto& p : plan.pictures) {
    if (p.rotated != 1 || p.width != p.height) continue;
    // A turned picture is never square: move whichever side is free.
    bool moved = false;
    // A change of 2 comes first since it keeps the parity; the step of the limits comes last, for
    // sides where no smaller change is allowed. The width gets its turn when the height cannot
    // move.
    for (long long d : {2LL, -2LL, 1LL, -1LL, p.height_limits.step, -p.height_limits.step}) {
      if (!p.height_set || p.height_limits.fixed()) break;
      if (p.height_limits.allows(p.height + d)) {
        set(p, Measure::height, p.height + d);
        moved = true;
        break;
      }
    }
    if (!moved)
      for (long long d : {2LL, -2LL, 1LL, -1LL, p.width_limits.step, -p.width_limits.step})
        if (!p.width_limits.fixed() && p.width_limits.allows(p.width + d)) {
          set(p, Measure::width, p.width + d);
          moved = true;
          break;
        }
    if (!moved) p.rotated = 0;  // the count of turned pictures then fails and says so
  }
  if (const Plan::Quota* squares = plan.quota(Plan::Quota::Of::square_pictures)) {
    std::vector<char> linked(n);
    for (std::size_t i = 0; i < n; ++i)
      linked[i] = members(width_group, static_cast<int>(i)).size() > 1 || members(height_group, static_cast<int>(i)).size() > 1;
    make_squares(plan, *squares, gen, held_width, held_height, linked);
  }
  for (std::size_t i = 0; i < n; ++i) {  // pictures that share a side with others keep it
    // cover_pages changes one picture at a time, so a side shared with others has to be out of its
    // hands.
    if (members(width_group, static_cast<int>(i)).size() > 1) held_width[i] = 1;
    if (members(height_group, static_cast<int>(i)).size() > 1) held_height[i] = 1;
  }
  cover_pages(plan, gen, held_width, held_height);
}

// The values in hundredths one axis of an offset slot may take.
struct AxisChoice {
  // Both ends are included and stand in hundredths: an offset of 7.35 is 735. Whole numbers keep
  // the grid tests exact, which they would not be on doubles.
  long long lo = -kUnbounded, hi = kUnbounded;
  std::vector<Grid> grids;
  bool half = false;
  int size = 0;
  bool allows(long long v) const {
    if (v < lo || v > hi) return false;
    // The remainder of a negative number is negative or zero in C++, so the step is added before
    // taking it again: -30 on a grid of 100 gives -30, then 70.
    for (const auto& g : grids)
      if ((((v - g.from) % g.step) + g.step) % g.step != 0) return false;
    // The offset less half the size must be whole. For a size of 41 an offset of 3.5 passes, as
    // 350 - 2050 is a multiple of 100, while 3 does not.
    if (half && ((v - size * 50) % 100 + 100) % 100 != 0) return false;
    return true;
  }
  // Every allowed value on the finest grid of the grids and of twentieths, in
  // ascending order.
  std::vector<long long> values() const {
    // Five hundredths is one twentieth. Taking the common divisor with each grid's step keeps this
    // starting grid from being coarser than the grids themselves.
    long long step = 5;
    for (const auto& g : grids) step = std::gcd(step, g.step);
    // All the congruences as one: v = from (mod modulus).
    std::optional<Congruence> c = Congruence{0, step};
    for (const auto& g : grids)
      if (c) c = c->with({g.from, g.step});
    if (half && c) c = c->with({size * 50LL, 100});
    std::vector<long long> out;
    // Grids that contradict each other leave no value, which callers read as "this slot cannot".
    if (!c) return out;
    // Starts at the first fitting value not below `lo`. For lo = -12 and 5 mod 10 the distance is
    // 17 mod 10 = 7, so the values run -5, 5, 15. Both ends must be finite by now, which
    // axis_choice sees to.
    for (long long v = lo + ((c->from - lo) % c->modulus + c->modulus) % c->modulus; v <= hi; v += c->modulus)
      out.push_back(v);
    return out;
  }

 private:
  // All numbers equal to `from` up to multiples of `modulus`. Joining two of these gives either
  // one of the same form or nothing, so any number of grids folds into a single one.
  struct Congruence {
    long long from, modulus;
    // The values meeting both, or none.
    std::optional<Congruence> with(Congruence o) const {
      long long g = std::gcd(modulus, o.modulus);
      long long d = o.from - from;
      // Both can hold just when the distance is a multiple of the common divisor: 0 mod 10 and 5
      // mod 100 never meet.
      if (((d % g) + g) % g != 0) return std::nullopt;
      // from + modulus * k = o.from (mod o.modulus): k = d / g * inverse(modulus / g) (mod o.modulus / g)
      long long m = o.modulus / g;
      // Joining 0 mod 4 with 6 mod 10 has g = 2, m = 5 and d / g = 3. The inverse of 2 mod 5 is 3,
      // so k = 9 mod 5 = 4 and the result is 16 mod 20.
      long long k = ((d / g) % m + m) % m * inverse(modulus / g % m, m) % m;
      long long lcm = modulus / g * o.modulus;
      return Congruence{((from + modulus * k) % lcm + lcm) % lcm, lcm};
    }
    static long long inverse(long long a, long long m) {
      // Modulo 1 all numbers are alike, so 0 will do.
      if (m == 1) return 0;
      // The extended Euclidean algorithm. It needs `a` and `m` without a common divisor, which
      // dividing both moduli by g has ensured.
      long long t = 0, next = 1, r = m, next_r = a;
      while (next_r) {
        long long q = r / next_r;
        t = std::exchange(next, t - q * next);
        r = std::exchange(next_r, r - q * next_r);
      }
      return (t % m + m) % m;
    }
  };
};

// Turns the bounds on every measure of one axis into a single range for the offset. The edges and
// shares depend on the picture's size, so its width and height must be set, or a trial copy given,
// before the call.
AxisChoice axis_choice(const OffsetSlot& s, const PictureSlot& p, bool x_axis) {
  AxisChoice a;
  a.size = x_axis ? p.width : p.height;
  const double half = a.size / 2.0;
  for (const auto& b : s.bounds) {
    double lo = -1e18, hi = 1e18;
    switch (b.measure) {
      case Measure::offset_x: if (x_axis) lo = b.lo, hi = b.hi; break;
      case Measure::offset_y: if (!x_axis) lo = b.lo, hi = b.hi; break;
      // The left edge is the offset less half the width. For a width of 40, a left edge from -18
      // to -15 means an offset from 2 to 5, kept as 200 to 500.
      case Measure::left: if (x_axis) lo = b.lo + half, hi = b.hi + half; break;
      case Measure::right: if (x_axis) lo = b.lo - half, hi = b.hi - half; break;
      case Measure::bottom: if (!x_axis) lo = b.lo + half, hi = b.hi + half; break;
      case Measure::top: if (!x_axis) lo = b.lo - half, hi = b.hi - half; break;
      // The share is (half - offset) / size, so it falls as the offset grows and the ends trade
      // places. Shares from 0.25 to 0.5 of a width of 40 give offsets from 0 to 10.
      case Measure::anchor_width_share: if (x_axis) lo = half - b.hi * a.size, hi = half - b.lo * a.size; break;
      case Measure::anchor_height_share: if (!x_axis) lo = half - b.hi * a.size, hi = half - b.lo * a.size; break;
      default: break;
    }
    // Ends of 1e18 stand for "no bound" and stay beyond 1e17 after half a size is added. Real ends
    // are rounded inward, with 1e-6 so that 735.0000001 is still taken as 735.
    if (lo > -1e17) a.lo = std::max(a.lo, static_cast<long long>(std::ceil(lo * 100 - 1e-6)));
    if (hi < 1e17) a.hi = std::min(a.hi, static_cast<long long>(std::floor(hi * 100 + 1e-6)));
  }
  // Unbounded offsets keep the anchor point inside the picture.
  if (a.lo == -kUnbounded) a.lo = -a.size * 50;
  if (a.hi == kUnbounded) a.hi = a.size * 50;
  a.grids = x_axis ? s.grid_x : s.grid_y;
  a.half = x_axis ? s.half_x : s.half_y;
  // Not added when `half` is set: a picture 41 wide then needs offsets ending in .5, which whole
  // numbers would rule out.
  if (a.grids.empty() && !a.half) a.grids.push_back({100, 0, ""});  // whole numbers unless told otherwise
  return a;
}

// The offset value in hundredths that makes `m` of a row equal v.
std::optional<long long> offset_for(Measure m, double v, int size) {
  // The reverse of offset_measure_of: for a width of 40, a left edge at -18 needs an offset of 2,
  // given as 200.
  double o;
  switch (m) {
    case Measure::offset_x: case Measure::offset_y: o = v; break;
    case Measure::left: case Measure::bottom: o = v + size / 2.0; break;
    case Measure::right: case Measure::top: o = v - size / 2.0; break;
    case Measure::anchor_width_share: case Measure::anchor_height_share: o = size / 2.0 - v * size; break;
    default: return std::nullopt;
  }
  double h = o * 100;
  // An offset that does not fall on a hundredth cannot be written, so the row is not a candidate
  // for this value.
  if (std::abs(h - std::round(h)) > 1e-6) return std::nullopt;
  return std::llround(h);
}

// Any other measure passes for the y axis, so width and height must be sorted out beforehand, as
// choose_offsets does with its attains.
bool x_axis_of(Measure m) {
  return m == Measure::offset_x || m == Measure::left || m == Measure::right || m == Measure::anchor_width_share;
}

// Offsets that take two decimals (a hundredths digit of 5) and those that
// take one, so that the counted number of written offsets holds.
void choose_decimals(Plan& plan, const Plan::Quota& d, Generator& gen) {
  // Rows sharing an offset slot get the same text, so one slot used by three selected rows counts
  // three on each axis. Choosing by row could split what cannot be split.
  std::map<std::pair<int, int>, int> weight;  // (offset slot, axis) -> selected rows
  for (int row : d.rows)
    for (int axis = 0; axis < 2; ++axis) ++weight[{plan.rows[row].offsets, axis}];
  std::vector<std::pair<int, int>> slots;
  std::vector<int> weights;
  for (auto [slot, w] : weight) {
    slots.push_back(slot);
    weights.push_back(w);
  }
  // The sum of the weights taken is the number of written offsets, hence a sum and no count.
  auto take = pick_subset(weights, std::nullopt, d.count, gen);
  if (!take) fail(plan, d.why + ": no choice of offsets gives " + std::to_string(d.count) + " with two decimals");
  for (std::size_t k = 0; k < slots.size(); ++k) {
    // The choice is put down as a grid, not a value: 22.55 is 2255, which leaves 5 modulo 10, and
    // 22.5 is 2250, which leaves 0. Every slot in the selection gets one or the other, so the
    // number can neither rise nor fall later.
    OffsetSlot& s = plan.offsets[slots[k].first];
    (slots[k].second ? s.grid_y : s.grid_x).push_back({10, (*take)[k] ? 5 : 0, d.why});
  }
}

// The measure of one row, given the offset on its axis in hundredths.
double offset_measure_of(Measure m, long long offset, int size) {
  double o = static_cast<double>(offset) / 100.0, half = size / 2.0;
  switch (m) {
    case Measure::left: case Measure::bottom: return o - half;
    case Measure::right: case Measure::top: return o + half;
    // A size of 0 gives a share of 0 in place of a division by zero.
    case Measure::anchor_width_share: case Measure::anchor_height_share: return size ? (half - o) / size : 0;
    default: return o;
  }
}

// Moves free offsets, one at a time and each to another value it may take,
// while that brings the selection's mean nearer its target.
void steer_mean(Plan& plan, const Plan::Mean& mean, const std::vector<AxisChoice>& ax, const std::vector<AxisChoice>& ay,
                const std::vector<std::optional<long long>>& px, const std::vector<std::optional<long long>>& py,
                const std::vector<char>& copied_x, const std::vector<char>& copied_y, Generator& gen) {
  const bool x = x_axis_of(mean.measure);
  std::map<int, int> weight;  // offset slot -> rows of the selection
  // A slot moves all its rows at once, so a change counts as often as the selection uses it.
  for (int row : mean.rows) ++weight[plan.rows[row].offsets];
  auto size_of = [&](int slot) {
    const PictureSlot& p = plan.pictures[plan.offsets[slot].picture];
    return x ? p.width : p.height;
  };
  auto value_of = [&](int slot) -> long long& { return x ? plan.offsets[slot].ox : plan.offsets[slot].oy; };
  double sum = 0;
  for (auto [slot, w] : weight) sum += w * offset_measure_of(mean.measure, value_of(slot), size_of(slot));
  const double n = static_cast<double>(mean.rows.size());
  std::vector<int> movable;
  // A pinned offset has to keep its value, and a copied one takes its source's later, so neither
  // may be moved here.
  for (auto [slot, w] : weight)
    if (!(x ? px[slot] : py[slot]) && !(x ? copied_x[slot] : copied_y[slot])) movable.push_back(slot);
  // Aim inside the tolerance so rounding elsewhere cannot carry it out.
  const double slack = mean.tolerance / 2;
  for (int step = 0; step < 20000 && !movable.empty() && std::abs(sum / n - mean.target) > slack; ++step) {
    int slot = movable[gen.below(movable.size())];
    auto values = (x ? ax[slot] : ay[slot]).values();
    if (values.empty()) continue;
    long long to = values[gen.below(values.size())];
    double before = offset_measure_of(mean.measure, value_of(slot), size_of(slot));
    double after = offset_measure_of(mean.measure, to, size_of(slot));
    double moved = sum + weight[slot] * (after - before);
    // With four rows summing to 10 and a target of 3, moving a slot of two rows up by 1 gives 12 /
    // 4 = 3 and is kept. The sum is carried along, so no step needs to add up all rows again.
    if (std::abs(moved / n - mean.target) < std::abs(sum / n - mean.target)) {
      value_of(slot) = to;
      sum = moved;
    }
  }
  // The search aims at half the tolerance, but ending anywhere within the whole of it is good
  // enough.
  if (std::abs(sum / n - mean.target) > mean.tolerance)
    fail(plan, mean.why + ": the mean " + std::string(to_string(mean.measure)) + " stays at " + number_text(sum / n) +
                   ", not " + number_text(mean.target));
}

// Needs the final picture sizes, since edges and shares are measured by them. Demands that need
// particular rows come first and end as bounds or pins; the slots still open are then drawn
// freely, the means are steered, and values copied or kept apart from other rows come at the end.
void choose_offsets(Plan& plan, Generator& gen) {
  // Before any axis_choice below, because this adds grids that those calls must see.
  if (const Plan::Quota* d = plan.quota(Plan::Quota::Of::two_decimal_offsets)) choose_decimals(plan, *d, gen);
  const std::size_t n = plan.offsets.size();
  // Slots that take their value from another row's: not chosen on their own.
  std::vector<char> copied_x(n, 0), copied_y(n, 0);
  for (const auto& l : plan.links) {
    if (l.offset_x) copied_x[plan.rows[l.target].offsets] = 1;
    if (l.offset_y) copied_y[plan.rows[l.target].offsets] = 1;
  }
  for (const auto& d : plan.aparts) {
    if (d.dx) copied_x[plan.rows[d.target].offsets] = 1;
    if (d.dy) copied_y[plan.rows[d.target].offsets] = 1;
  }
  std::vector<AxisChoice> ax(n), ay(n);
  std::vector<std::optional<long long>> px(n), py(n);
  for (std::size_t i = 0; i < n; ++i) {
    const OffsetSlot& s = plan.offsets[i];
    const PictureSlot& p = plan.pictures[s.picture];
    ax[i] = axis_choice(s, p, true);
    ay[i] = axis_choice(s, p, false);
    px[i] = s.pin_x;
    py[i] = s.pin_y;
  }
  std::vector<Attain> attains = plan.attains;
  for (const auto& q : plan.quotas) {
    if (q.of != Plan::Quota::Of::condition) continue;
    // Bounds that make a row meet the condition, or fail it.
    const double step = 1e-6;
    auto meet = [&](bool yes) {
      // The offset bound for meeting or failing the condition. A strict comparison moves the end
      // by 1e-6: "greater than 2" starts at 2.000001, and axis_choice rounds that up to 2.01.
      // Failing an "equal", and either answer to "not equal", leaves both ends open.
      double v = q.condition.value;
      double lo = -1e18, hi = 1e18;
      switch (q.condition.op) {
        case Condition::gt: yes ? lo = v + step : hi = v; break;
        case Condition::ge: yes ? lo = v : hi = v - step; break;
        case Condition::lt: yes ? hi = v - step : lo = v; break;
        case Condition::le: yes ? hi = v : lo = v + step; break;
        case Condition::eq: if (yes) lo = hi = v; break;
        case Condition::ne: break;
      }
      return OffsetBound{q.measure, lo, hi, q.why};
    };
    bool x = x_axis_of(q.measure);
    std::map<int, int> weight;  // offset slot -> rows of the selection it holds
    for (int row : q.rows) ++weight[plan.rows[row].offsets];
    std::vector<int> open, weights;
    int forced = 0;
    std::vector<int> chosen;
    for (auto [i, w] : weight) {
      // Tried on copies, since it is not decided yet which slots will be chosen. A slot that can
      // both meet and fail is open to choice, one that can just meet is forced, one that can just
      // fail is left out, and one that can do neither ends the run.
      OffsetSlot trial = plan.offsets[i];
      trial.bounds.push_back(meet(true));
      for (const auto& [m, r] : q.rules) {
        if (r.at_least || r.min) trial.bounds.push_back({m, r.at_least ? *r.at_least : *r.min, 1e18, q.why});
        if (r.at_most || r.max) trial.bounds.push_back({m, -1e18, r.at_most ? *r.at_most : *r.max, q.why});
      }
      const PictureSlot& p = plan.pictures[plan.offsets[i].picture];
      bool can_meet = !axis_choice(trial, p, x).values().empty();
      OffsetSlot other = plan.offsets[i];
      other.bounds.push_back(meet(false));
      // When at least so many are asked for, or the condition is an equality, no slot is counted
      // as forced on this ground: nothing is demanded of the rows left out.
      bool can_fail = q.at_least || q.condition.op == Condition::eq || !axis_choice(other, p, x).values().empty();
      if (can_meet && can_fail) {
        open.push_back(i);
        weights.push_back(w);
      } else if (can_meet) {
        chosen.push_back(i);
        forced += w;
      } else if (!can_fail) {
        fail(plan, q.why + ": a row can neither meet nor fail the condition on " + std::string(to_string(q.measure)));
      }
    }
    // For a count of 6 with 2 forced, 4 more rows are sought among the open slots.
    auto take = pick_subset(weights, std::nullopt, q.count - forced, gen);
    // At least so many: rows that come in pairs may have to give one more.
    int total = 0;
    for (int w : weights) total += w;
    // With two slots of two rows each and at least 3 wanted, 3 cannot be made but 4 can. When the
    // forced rows exceed the count the first totals are negative, and raising them to 0 asks for
    // no further slot.
    for (int more = q.count - forced + 1; q.at_least && !take && more <= total; ++more)
      take = pick_subset(weights, std::nullopt, std::max(more, 0), gen);
    if (!take) fail(plan, q.why + ": no choice of rows gives " + std::to_string(q.count) + " rows");
    for (std::size_t k = 0; k < open.size(); ++k)
      if ((*take)[k]) chosen.push_back(open[k]);
    std::vector<int> chosen_rows;
    for (const auto& [i, w] : weight) {
      bool yes = std::count(chosen.begin(), chosen.end(), i) > 0;
      OffsetSlot& s = plan.offsets[i];
      // Rows not chosen are bound to fail just when the count is exact; with "at least" they stay
      // free and may meet the condition too.
      if (yes || !q.at_least) s.bounds.push_back(meet(yes));
      if (yes) {
        for (const auto& [m, r] : q.rules) {
          if (r.at_least || r.min) s.bounds.push_back({m, r.at_least ? *r.at_least : *r.min, 1e18, q.why});
          if (r.at_most || r.max) s.bounds.push_back({m, -1e18, r.at_most ? *r.at_most : *r.max, q.why});
        }
        for (int row : q.rows)
          if (plan.rows[row].offsets == i) chosen_rows.push_back(row);
      }
    }
    // A stated least or greatest must also be reached, not just respected, so one of the chosen
    // rows is asked to take it. The plan's own attains stay as they are, since this list is a
    // copy.
    for (const auto& [m, r] : q.rules) {
      if (r.min) attains.push_back({m, *r.min, chosen_rows, q.why});
      if (r.max) attains.push_back({m, *r.max, chosen_rows, q.why});
    }
  }
  // The ranges made earlier do not contain the bounds added since, so they are made again before
  // any pin is tested against them.
  for (std::size_t i = 0; i < n; ++i) {  // the quotas' bounds count from here on
    const OffsetSlot& s = plan.offsets[i];
    const PictureSlot& p = plan.pictures[s.picture];
    ax[i] = axis_choice(s, p, true);
    ay[i] = axis_choice(s, p, false);
  }
  for (const auto& a : attains) {
    if (a.measure == Measure::width || a.measure == Measure::height) continue;
    bool x = x_axis_of(a.measure);
    std::vector<int> slots;
    bool done = false;
    // The first measure some row can take the value in; none when a pinned row has it already.
    Measure measure = a.measure;
    std::vector<Measure> measures{a.measure};
    measures.insert(measures.end(), a.or_else.begin(), a.or_else.end());
    for (Measure m : measures) {
      const bool mx = x_axis_of(m);
      std::vector<int> found;
      for (int row : a.rows) {
        int i = plan.rows[row].offsets;
        const PictureSlot& p = plan.pictures[plan.offsets[i].picture];
        auto want = offset_for(m, a.value, mx ? p.width : p.height);
        if (!want) continue;
        auto& pin = mx ? px[i] : py[i];
        if (pin && *pin == *want) done = true;
        // A slot already pinned has its value, and a copied one would lose it again when its
        // source is copied over it, so both are passed by.
        if (!pin && !(mx ? copied_x[i] : copied_y[i]) && (mx ? ax[i] : ay[i]).allows(*want)) found.push_back(i);
      }
      // The first measure with a candidate keeps the choice, but the later ones are still scanned:
      // a pinned row may already have the value in one of them.
      if (slots.empty() && !found.empty()) slots = found, measure = m, x = mx;
    }
    if (done) continue;
    if (slots.empty())
      fail(plan, a.label + ": no row can take the " + std::string(to_string(a.measure)) + " " + number_text(a.value));
    int i = slots[gen.below(slots.size())];
    const PictureSlot& p = plan.pictures[plan.offsets[i].picture];
    (x ? px[i] : py[i]) = offset_for(measure, a.value, x ? p.width : p.height);
  }
  for (const auto& r : plan.residues) {
    bool x = r.measure == Measure::offset_x;
    // Every residue in turn needs a row of its own or a pin that already has it. From 0 with a
    // step of 25 and a modulus of 100, these are 0, 25, 50 and 75.
    for (long long k = 0; k * r.step < r.modulus; ++k) {
      long long residue = (((r.from + k * r.step) % r.modulus) + r.modulus) % r.modulus;
      auto has = [&](long long v) { return ((v - residue) % r.modulus + r.modulus) % r.modulus == 0; };
      bool done = false;
      std::vector<int> slots;
      for (int row : r.rows) {
        int i = plan.rows[row].offsets;
        auto& pin = x ? px[i] : py[i];
        if (pin && has(*pin)) done = true;
        if (pin || (x ? copied_x[i] : copied_y[i])) continue;
        AxisChoice trial = x ? ax[i] : ay[i];
        // Adding the residue as one more grid to a copy tells whether it agrees with the slot's
        // own grids and range.
        trial.grids.push_back({r.modulus, residue, r.label});
        if (!trial.values().empty()) slots.push_back(i);
      }
      if (done) continue;
      if (slots.empty()) fail(plan, r.label + ": no row can take the residue " + number_text(residue / 100.0));
      int i = slots[gen.below(slots.size())];
      AxisChoice& c = x ? ax[i] : ay[i];
      // The grid goes into the slot's real choice now, and the value drawn from it becomes a pin,
      // so the next residue looks for another slot.
      c.grids.push_back({r.modulus, residue, r.label});
      auto values = c.values();
      (x ? px[i] : py[i]) = values[gen.below(values.size())];
    }
  }
  if (const Plan::Quota* breaking = plan.quota(Plan::Quota::Of::half_pixel_broken)) {
    // Gathers the values that would break the rule, looking at the x axis alone. For a width of 40
    // an offset of 7.5 does, since 750 - 2000 is not a multiple of 100.
    std::vector<std::pair<int, long long>> options;
    for (int row : breaking->rows) {
      int i = plan.rows[row].offsets;
      if (px[i] || copied_x[i]) continue;
      for (long long v : ax[i].values())
        if (((v - ax[i].size * 50) % 100 + 100) % 100 != 0) options.push_back({i, v});
    }
    // A pinned offset may break the rule already; another row is then left as it is.
    bool broken = false;
    for (int row : breaking->rows) {
      int i = plan.rows[row].offsets;
      const PictureSlot& p = plan.pictures[plan.offsets[i].picture];
      if (px[i] && ((*px[i] - p.width * 50) % 100 + 100) % 100 != 0) broken = true;
    }
    if (!broken) {
      if (options.empty()) fail(plan, breaking->why + ": no row can break the half-pixel rule");
      auto [i, v] = options[gen.below(options.size())];
      px[i] = v;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    OffsetSlot& s = plan.offsets[i];
    for (int axis = 0; axis < 2; ++axis) {
      auto& pin = axis ? py[i] : px[i];
      const AxisChoice& c = axis ? ay[i] : ax[i];
      long long v;
      if (pin) {
        v = *pin;
      } else if (axis ? copied_y[i] : copied_x[i]) {
        continue;  // taken from its source below
      } else {
        auto values = c.values();
        // The message names the bounds on both axes of the slot, or its grid when it has none.
        if (values.empty()) {
          std::string why;
          for (const auto& b : s.bounds) why += (why.empty() ? "" : ", ") + b.why;
          fail(plan, std::string("no ") + (axis ? "offset_y" : "offset_x") + " for " + plan.rows[s.rows[0]].key +
                         " row " + std::to_string(plan.rows[s.rows[0]].position) + " meets " + (why.empty() ? "its grid" : why));
        }
        v = values[gen.below(values.size())];
      }
      (axis ? s.oy : s.ox) = v;
    }
  }
  // Before the links, so that copies repeat the values the steering ends with.
  for (const auto& mean : plan.means) steer_mean(plan, mean, ax, ay, px, py, copied_x, copied_y, gen);
  // Links can form a chain, and when the end of it is listed first, one pass copies a value that
  // is still to change. As many passes as links are enough for any chain, and the limit also ends
  // a ring of links.
  for (std::size_t pass = 0; pass < plan.links.size(); ++pass) {
    bool changed = false;
    for (const auto& l : plan.links) {
      OffsetSlot& t = plan.offsets[plan.rows[l.target].offsets];
      const OffsetSlot& s = plan.offsets[plan.rows[l.source].offsets];
      if (l.offset_x && t.ox != s.ox) t.ox = s.ox, changed = true;
      if (l.offset_y && t.oy != s.oy) t.oy = s.oy, changed = true;
    }
    if (!changed) break;
  }
  // Offsets so far from their source's, on whichever side the row's own
  // limits allow.
  for (const auto& d : plan.aparts) {
    // Worked out after the links, so a source that is itself a copy has its value by now.
    int ti = plan.rows[d.target].offsets, si = plan.rows[d.source].offsets;
    for (int axis = 0; axis < 2; ++axis) {
      const auto& delta = axis ? d.dy : d.dx;
      if (!delta) continue;
      long long from = axis ? plan.offsets[si].oy : plan.offsets[si].ox;
      std::vector<long long> options;
      // From a source at 4 with a distance of 1.5 the row may take 5.5 or 2.5. The count test
      // keeps a distance of 0 from entering the same value twice.
      for (long long v : {from + *delta, from - *delta})
        if ((axis ? ay[ti] : ax[ti]).allows(v) && std::count(options.begin(), options.end(), v) == 0) options.push_back(v);
      if (options.empty())
        fail(plan, d.why + ": no " + (axis ? "offset_y " : "offset_x ") + number_text(*delta / 100.0) + " from " +
                       number_text(from / 100.0) + " meets the row's limits");
      (axis ? plan.offsets[ti].oy : plan.offsets[ti].ox) = options[gen.below(options.size())];
    }
  }
}

// Stacks the column's pictures at its x from the page's least y, the one that
// reaches the page's reach across first; the rest of the page becomes the band.
void place_column(const Plan& plan, Plan& out, const Plan::Column& col, std::vector<int>& on, PageSpec& s, PackBox& box,
                  Generator& gen) {
  if (!col.x || !col.pictures || !col.band_y) fail(plan, col.why + ": a column needs its pictures, its x and the band's y");
  // For a column at x 900 and a reach of 1024 the room is 124: a picture of that extent meets the
  // reach exactly, a narrower one fits, and a wider one must go to the band.
  const int room = static_cast<int>((s.reach_x ? *s.reach_x : std::min<long long>(s.x_end_hi, 2048)) - *col.x);
  std::vector<int> fits, exact;
  for (int i : on) {
    int e = plan.pictures[i].extent_x();
    if (e == room) exact.push_back(i);
    else if (e < room) fits.push_back(i);
  }
  gen.shuffle(fits);
  std::vector<int> column;
  // One picture that meets the reach is certain of its place. Further ones join the end of the
  // shuffled list and are used if the column is still short.
  if (!exact.empty()) column.push_back(exact.front());
  for (std::size_t k = 1; k < exact.size(); ++k) fits.push_back(exact[k]);
  for (int i : fits)
    if (static_cast<int>(column.size()) < *col.pictures) column.push_back(i);
  if (static_cast<int>(column.size()) < *col.pictures)
    fail(plan, col.why + ": only " + std::to_string(column.size()) + " pictures fit the column");
  int y = static_cast<int>(s.y_min ? *s.y_min : s.y_lo);
  for (int i : column) {
    out.pictures[i].x = *col.x;
    out.pictures[i].y = y;
    y += plan.pictures[i].extent_y() + s.gap;
  }
  // `y` already includes the gap below the last picture, so this asks for the full gap between the
  // column and the band.
  if (y - s.gap > *col.band_y - s.gap) fail(plan, col.why + ": the column reaches into the band");
  std::vector<int> band;
  for (int i : on)
    if (std::find(column.begin(), column.end(), i) == column.end()) band.push_back(i);
  // The caller packs what is left in `on`, so column pictures have to be taken out or they would
  // be placed a second time.
  on = band;
  // The band starts below the column, and its pictures start left of the column's x. The greatest
  // x is therefore no longer asked of the band, and its least y becomes the band's own.
  box.y0 = *col.band_y;
  box.x_max = *col.x - 1;
  s.y_min = *col.band_y;
  s.x_max.reset();
  if (!exact.empty()) s.reach_x.reset();  // the column reaches it already
}

// Gives every page its box, sets down the pictures that have to meet an edge, and leaves the
// others to `pack`. Sizes and turns must be final, because extents are read here and not looked at
// again.
void place(Plan& plan, Generator& gen) {
  int first = first_used_page(plan);
  for (int pg = 1; pg <= static_cast<int>(plan.pages.size()); ++pg) {
    std::vector<int> on;
    for (std::size_t i = 0; i < plan.pictures.size(); ++i)
      if (plan.pictures[i].page == pg) on.push_back(static_cast<int>(i));
    if (on.empty()) {
      // An empty page is an error for an animation entry; for other entries it is passed over.
      if (plan.entry->animation()) fail(plan, "page " + std::to_string(pg) + " would hold no picture");
      continue;
    }
    PageSpec s = effective(plan, pg, pg == first);
    PackBox box;
    box.gap = s.gap;
    // A stated least x or y becomes the corner of the box, so that packing from there meets it; a
    // mere bound is the corner when no least is stated.
    box.x0 = static_cast<int>(s.x_min ? *s.x_min : s.x_lo);
    box.y0 = static_cast<int>(s.y_min ? *s.y_min : s.y_lo);
    box.x_end = static_cast<int>(s.reach_x ? *s.reach_x : std::min<long long>(s.x_end_hi, 2048));
    box.y_end = static_cast<int>(s.reach_y ? *s.reach_y : std::min<long long>(s.y_end_hi, 2048));
    if (s.x_max) box.x_max = *s.x_max;
    else if (s.x_hi < kUnbounded) box.x_max = static_cast<int>(s.x_hi);
    if (s.y_max) box.y_max = *s.y_max;
    else if (s.y_hi < kUnbounded) box.y_max = static_cast<int>(s.y_hi);
    // Before the items are made, because a column takes pictures out of `on` and changes both the
    // box and the page's limits.
    for (const auto& col : plan.columns)
      if (col.page == pg) place_column(plan, plan, col, on, s, box, gen);

    std::vector<PackItem> items(on.size());
    for (std::size_t k = 0; k < on.size(); ++k) {
      const PictureSlot& p = plan.pictures[on[k]];
      items[k].extent_x = p.extent_x();
      items[k].extent_y = p.extent_y();
      // A corner needs both numbers, so a picture with one pinned coordinate is packed like any
      // other.
      if (p.x_pin && p.y_pin) {
        items[k].x = *p.x_pin;
        items[k].y = *p.y_pin;
      }
    }
    auto free_items = [&]() {
      std::vector<std::size_t> f;
      for (std::size_t k = 0; k < items.size(); ++k)
        if (!items[k].x) f.push_back(k);
      return f;
    };
    // The stated reach is of the pictures the table gives.
    auto counted_free = [&]() {
      std::vector<std::size_t> f;
      for (std::size_t k : free_items())
        if (plan.pictures[on[k]].counted) f.push_back(k);
      return f;
    };
    // Pictures on the far edges, so the reach is met exactly, and one in the
    // first row and column, so the least x and y are.
    for (int axis = 0; axis < 2; ++axis) {
      auto reach = axis ? s.reach_y : s.reach_x;
      if (!reach) continue;
      auto greatest = axis ? s.y_max : s.x_max;
      auto extent = [&](std::size_t k) { return axis ? items[k].extent_y : items[k].extent_x; };
      auto put = [&](std::size_t k, int along, int across) {
        if (axis) items[k].x = across, items[k].y = along;
        else items[k].x = along, items[k].y = across;
      };
      int across0 = axis ? box.x0 : box.y0;
      // Asked again for each axis, so the picture set down for the reach in x is not taken again
      // for the reach in y.
      auto f = counted_free();
      if (f.empty()) continue;
      if (greatest) {
        std::optional<std::size_t> exact, inner, outer;
        for (std::size_t k : f) {
          // Compares each extent with the space between the greatest start and the reach: an exact
          // match, the largest below it and the smallest above it.
          if (extent(k) == *reach - *greatest && !exact) exact = k;
          if (extent(k) < *reach - *greatest && (!inner || extent(k) > extent(*inner))) inner = k;
          if (extent(k) > *reach - *greatest && (!outer || extent(k) < extent(*outer))) outer = k;
        }
        if (exact) {
          put(*exact, *greatest, across0);
        } else if (inner && outer) {
          // With a reach of 512, a greatest start of 400 and extents of 100 and 130, the first
          // runs from 400 to 500 and meets the start, the second from 382 to 512 and meets the
          // reach. They overlap along the axis, so the second is set beyond the first across it.
          put(*inner, *greatest, across0);
          int next = across0 + (axis ? items[*inner].extent_x : items[*inner].extent_y) + box.gap;
          put(*outer, *reach - extent(*outer), next);
        } else {
          fail(plan, "page " + std::to_string(pg) + ": no picture spans from the greatest " + (axis ? "y " : "x ") +
                         std::to_string(*greatest) + " to the reach " + std::to_string(*reach));
        }
      } else {
        // With no greatest start to meet, the longest picture goes to the far edge, where its
        // start lies farthest from the edge.
        std::size_t widest = f[0];
        for (std::size_t k : f)
          if (extent(k) > extent(widest)) widest = k;
        put(widest, *reach - extent(widest), across0);
      }
    }
    std::vector<std::size_t> order = free_items();
    std::vector<PackItem> sorted;
    // Largest first by the longer side, then by area: a big picture finds room more easily while
    // the page is empty, and small ones fill what is left.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      int ma = std::max(items[a].extent_x, items[a].extent_y), mb = std::max(items[b].extent_x, items[b].extent_y);
      if (ma != mb) return ma > mb;
      int aa = items[a].extent_x * items[a].extent_y, ab = items[b].extent_x * items[b].extent_y;
      if (aa != ab) return aa > ab;
      return a < b;  // pictures alike in size keep the order they were drawn in
    });
    std::vector<std::size_t> all;
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k].x) all.push_back(k);
    all.insert(all.end(), order.begin(), order.end());
    // Fixed pictures lead the list and the sorted ones follow, in the same order as `all`, so that
    // the answer can be traced back.
    for (std::size_t k : all) sorted.push_back(items[k]);
    auto at = pack(box, sorted);
    if (!at)
      fail(plan, "page " + std::to_string(pg) + ": the " + std::to_string(on.size()) + " pictures do not fit within " +
                     std::to_string(box.x_end) + " x " + std::to_string(box.y_end) +
                     (s.why.empty() ? std::string() : " (" + s.why.front() + ")"));
    // Entry j of the answer belongs to item all[j], and `on` leads from there to the picture in
    // the plan.
    for (std::size_t j = 0; j < all.size(); ++j) {
      PictureSlot& p = plan.pictures[on[all[j]]];
      p.x = (*at)[j].first;
      p.y = (*at)[j].second;
    }
  }
  (void)gen;
}

}  // namespace

// Where a unit of rows (one picture with one offset) stands against the
// other table's row at its place: every compared field pinned to the other's
// value, or some field pinned to another value.
struct UnitState {
  // One field that is not pinned to the other's value clears `agrees`, and one pinned to another
  // value sets `differs`. A unit with both false is still undecided.
  bool agrees = true, differs = false;
};

// A size counts as pinned when its limits leave one value, since sizes have no pin of their own.
// Offsets are turned back from hundredths, so the result compares directly with `measure`.
std::optional<double> pinned(const Plan& plan, int picture, int offsets, Measure m) {
  const PictureSlot& p = plan.pictures[picture];
  const OffsetSlot& o = plan.offsets[offsets];
  switch (m) {
    case Measure::width: if (p.width_limits.fixed()) return static_cast<double>(p.width_limits.lo); break;
    case Measure::height: if (p.height_limits.fixed()) return static_cast<double>(p.height_limits.lo); break;
    case Measure::offset_x: if (o.pin_x) return *o.pin_x / 100.0; break;
    case Measure::offset_y: if (o.pin_y) return *o.pin_y / 100.0; break;
    case Measure::x: if (p.x_pin) return *p.x_pin; break;
    case Measure::y: if (p.y_pin) return *p.y_pin; break;
    case Measure::rotated: if (p.rotated_pin) return *p.rotated_pin; break;
    case Measure::page: if (p.page_pin) return *p.page_pin; break;
    default: break;
  }
  return std::nullopt;
}

// The counterpart of `pinned`. A size is narrowed through its limits, so the reason is kept with
// it, while the other fields get a pin that replaces any earlier one.
void pin(Plan& plan, int picture, int offsets, Measure m, double v, const std::string& why) {
  PictureSlot& p = plan.pictures[picture];
  OffsetSlot& o = plan.offsets[offsets];
  auto i = static_cast<long long>(std::llround(v));
  switch (m) {
    case Measure::width: p.width_limits.meet(i, i, why); break;
    case Measure::height: p.height_limits.meet(i, i, why); break;
    // Rounded, because 7.35 * 100 may come out a hair off 735 and cutting it off could give 734.
    case Measure::offset_x: o.pin_x = std::llround(v * 100); break;
    case Measure::offset_y: o.pin_y = std::llround(v * 100); break;
    case Measure::x: p.x_pin = static_cast<int>(i); break;
    case Measure::y: p.y_pin = static_cast<int>(i); break;
    case Measure::rotated: p.rotated_pin = static_cast<int>(i); break;
    case Measure::page: p.page_pin = static_cast<int>(i); break;
    default: fail(plan, why + ": the synthesizer does not copy " + std::string(to_string(m)) + " from another table");
  }
}

// A different value for each field of a class of differences, within the
// row's limits and offset bounds; the other compared fields take the other
// table's values.
bool apply_difference(Plan& plan, int picture, int offsets, const AtlasFrame& o, const std::vector<Measure>& fields,
                      const DifferenceClass& d, Generator& gen, const std::string& why) {
  // Draws amounts and signs anew for each attempt, and pins nothing until one draw passes every
  // test. A false result therefore leaves the plan as it was.
  for (int attempt = 0; attempt < 60; ++attempt) {
    std::map<Measure, double> value;
    // Begins with the other table's values and then moves the fields of the class: an offset of
    // 4.5 with an amount of 0.5 becomes 5 or 4.
    for (Measure m : fields) value[m] = measure(m, o);
    for (const auto& [m, amounts] : d.by) value[m] += amounts[gen.below(amounts.size())] * (gen.chance(0.5) ? 1 : -1);
    bool ok = true;
    for (const auto& [m, v] : value) {
      auto p = pinned(plan, picture, offsets, m);
      if (p && std::abs(*p - v) > 1e-9) ok = false;
    }
    // A copy carrying the drawn size, because the offset range depends on the size and the plan
    // must not change yet.
    PictureSlot trial = plan.pictures[picture];
    if (value.count(Measure::width)) {
      ok = ok && trial.width_limits.allows(std::llround(value[Measure::width]));
      trial.width = static_cast<int>(std::llround(value[Measure::width]));
    }
    if (value.count(Measure::height)) {
      ok = ok && trial.height_limits.allows(std::llround(value[Measure::height]));
      trial.height = static_cast<int>(std::llround(value[Measure::height]));
    }
    // Without a compared width the final size is still unknown, so the offset cannot be tested
    // here.
    if (ok && value.count(Measure::offset_x) && value.count(Measure::width))
      ok = axis_choice(plan.offsets[offsets], trial, true).allows(std::llround(value[Measure::offset_x] * 100));
    if (ok && value.count(Measure::offset_y) && value.count(Measure::height))
      ok = axis_choice(plan.offsets[offsets], trial, false).allows(std::llround(value[Measure::offset_y] * 100));
    if (!ok) continue;
    for (const auto& [m, v] : value) pin(plan, picture, offsets, m, v, why);
    return true;
  }
  return false;
}

// Whether the other table's values are allowed here (limits, offset bounds).
bool agreeable(const Plan& plan, int picture, int offsets, const AtlasFrame& o, const std::vector<Measure>& fields) {
  auto has = [&](Measure m) { return std::find(fields.begin(), fields.end(), m) != fields.end(); };
  PictureSlot trial = plan.pictures[picture];
  // The offset bounds are judged with the other picture's size, which this one would take on.
  trial.width = o.width;
  trial.height = o.height;
  if (has(Measure::width) && !trial.width_limits.allows(o.width)) return false;
  if (has(Measure::height) && !trial.height_limits.allows(o.height)) return false;
  if (has(Measure::offset_x) && has(Measure::width) &&
      !axis_choice(plan.offsets[offsets], trial, true).allows(std::llround(o.offset_x * 100)))
    return false;
  if (has(Measure::offset_y) && has(Measure::height) &&
      !axis_choice(plan.offsets[offsets], trial, false).allows(std::llround(o.offset_y * 100)))
    return false;
  return true;
}

// Decides which rows repeat another table's and how the rest differ, and records both as pins and
// narrowed limits. The later stages treat these like any other pin, so this has to run before
// them.
void choose_likenesses(Plan& plan, Generator& gen) {
  for (const auto& l : plan.likenesses) {
    // Rows that share both picture and offset cannot differ from one another, so they agree or
    // differ together and weigh as many rows as they are.
    std::map<std::pair<int, int>, std::vector<int>> units;  // (picture, offsets) -> rows
    for (int r : l.rows) units[{plan.rows[r].picture, plan.rows[r].offsets}].push_back(r);
    std::vector<std::pair<int, int>> open;
    std::vector<int> weights;
    std::vector<const AtlasFrame*> theirs;
    struct Differing {
      std::pair<int, int> unit;
      int weight;
      const AtlasFrame* other;
    };
    std::vector<Differing> must_differ;  // the other's values break a limit here
    int forced = 0;
    for (const auto& [unit, rows] : units) {
      const AtlasFrame* o = other_row(*l.other, plan.rows[rows[0]]);
      if (!o) fail(plan, l.why + ": " + l.other->entry->id + " has no row at " + plan.rows[rows[0]].key);
      UnitState st;
      for (Measure m : l.fields) {
        auto p = pinned(plan, unit.first, unit.second, m);
        if (!p || std::abs(*p - measure(m, *o)) > 1e-9) st.agrees = false;
        if (p && std::abs(*p - measure(m, *o)) > 1e-9) st.differs = true;
      }
      // Already alike through other pins: these rows count toward the stated number without being
      // chosen.
      if (st.agrees) {
        forced += static_cast<int>(rows.size());
        continue;
      }
      // Already different through a pin, so there is nothing left to choose.
      if (st.differs) continue;
      if (!agreeable(plan, unit.first, unit.second, *o, l.fields)) {
        must_differ.push_back({unit, static_cast<int>(rows.size()), o});
        continue;
      }
      // A place on the page is kept only where the page has room for it.
      bool fits = true;
      for (Measure m : l.fields) {
        if (m != Measure::x && m != Measure::y && m != Measure::page) continue;
        if (o->page > static_cast<int>(plan.pages.size())) fits = false;
        else {
          const PageSpec& s = plan.pages[o->page - 1];
          long long xe = std::min<long long>(s.reach_x ? *s.reach_x : 2048, std::min(plan.whole.x_end_hi, s.x_end_hi));
          long long ye = std::min<long long>(s.reach_y ? *s.reach_y : 2048, std::min(plan.whole.y_end_hi, s.y_end_hi));
          fits = fits && o->rect().x1 <= xe && o->rect().y1 <= ye;
        }
      }
      if (!fits) continue;
      open.push_back(unit);
      weights.push_back(static_cast<int>(rows.size()));
      theirs.push_back(o);
    }
    // With 12 agreeing rows stated and 5 forced, 7 are sought among the open units.
    auto take = pick_subset(weights, std::nullopt, l.agree - forced, gen);
    if (!take) fail(plan, l.why + ": no choice of rows gives " + std::to_string(l.agree) + " agreeing with " + l.other->entry->id);
    std::vector<std::size_t> rest;
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (!(*take)[k]) {
        rest.push_back(k);
        continue;
      }
      for (Measure m : l.fields) pin(plan, open[k].first, open[k].second, m, measure(m, *theirs[k]), l.why);
    }
    if (l.differences.empty()) continue;
    // Added after the choice above, so these units could not be picked to agree, yet they share in
    // the classes of differences like the others left over.
    for (const auto& d : must_differ) {
      rest.push_back(open.size());
      open.push_back(d.unit);
      weights.push_back(d.weight);
      theirs.push_back(d.other);
    }
    // The classes with a stated number of places first, the others share the rest.
    std::vector<int> class_of(rest.size(), -1);
    // `class_of` and `free` are indexed by place in `rest`, whose entries lead on to `open`,
    // `weights` and `theirs`. Each class takes from the units that earlier classes left.
    for (std::size_t c = 0; c < l.differences.size(); ++c) {
      const auto& places = l.differences[c].places;
      if (!places || !places->is) continue;
      std::vector<std::size_t> free;
      std::vector<int> w;
      for (std::size_t j = 0; j < rest.size(); ++j)
        if (class_of[j] < 0) free.push_back(j), w.push_back(weights[rest[j]]);
      auto pick = pick_subset(w, std::nullopt, static_cast<int>(*places->is), gen);
      if (!pick) fail(plan, l.why + ": no choice of rows gives " + number_text(*places->is) + " differing by " + l.differences[c].text);
      for (std::size_t j = 0; j < free.size(); ++j)
        if ((*pick)[j]) class_of[free[j]] = static_cast<int>(c);
    }
    // The other classes share the rest, those said to occur so many times
    // at least tried first until they do.
    std::vector<int> open_classes;
    // How many rows each class still needs; classes without a stated least start at 0.
    std::vector<int> wanted(l.differences.size(), 0);
    for (std::size_t c = 0; c < l.differences.size(); ++c) {
      const auto& places = l.differences[c].places;
      if (places && places->is) continue;
      open_classes.push_back(static_cast<int>(c));
      if (places && places->at_least) wanted[c] = static_cast<int>(std::ceil(*places->at_least));
    }
    for (std::size_t j = 0; j < rest.size(); ++j) {
      std::size_t k = rest[j];
      std::vector<int> tries;
      if (class_of[j] >= 0) tries.push_back(class_of[j]);
      else {
        tries = open_classes;
        gen.shuffle(tries);
        // Classes still short of rows move to the front, and both halves keep their shuffled
        // order, so the choice within each stays random.
        std::stable_partition(tries.begin(), tries.end(), [&](int c) { return wanted[c] > 0; });
      }
      bool done = false;
      for (int c : tries)
        if (!done && apply_difference(plan, open[k].first, open[k].second, *theirs[k], l.fields, l.differences[c], gen, l.why)) {
          done = true;
          wanted[c] -= weights[k];
        }
      // The class fixed above, or every open class in turn, failed in all its attempts.
      if (!done) fail(plan, l.why + ": a row at " + plan.rows[units[open[k]][0]].key + " cannot differ in any stated way");
    }
  }
}

// The order matters. Likenesses set pins that all the others obey, rotations and pages come before
// sizes because edges and coverage depend on both, offsets are measured against final sizes, and
// placing needs the final extents. All draws come from one generator, so moving a stage also
// changes what the others draw.
void choose(Plan& plan, Generator& gen, const Bias& bias) {
  choose_likenesses(plan, gen);
  choose_rotations(plan, gen);
  choose_pages(plan, gen);
  choose_sizes(plan, gen, bias);
  choose_offsets(plan, gen);
  place(plan, gen);
}

}  // namespace startline::atlas
