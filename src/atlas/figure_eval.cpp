#include "atlas/figure_eval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace startline::atlas {

namespace {
constexpr double kEps = 1e-7;
constexpr std::size_t kRowsReported = 12;

bool whole_value(double v) { return std::abs(v - std::round(v)) < kEps; }
bool on_grid(double v, double step, double from) {
  double k = (v - from) / step;
  return std::abs(k - std::round(k)) < 1e-6;
}
}  // namespace

std::string number_text(double v) {
  if (whole_value(v)) return std::to_string(static_cast<long long>(std::llround(v)));
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

namespace {

std::string numbers_text(const std::vector<double>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + number_text(v[i]);
  return s;
}

// Emits per-row failures, at most kRowsReported of them and then a count.
class RowReports {
 public:
  explicit RowReports(Emit emit) : emit_(std::move(emit)) {}
  void add(const std::string& message, const RowView* row) {
    if (++count_ <= kRowsReported) emit_(message, row);
  }
  void finish(const std::string& what) {
    if (count_ > kRowsReported)
      emit_(what + ": " + std::to_string(count_ - kRowsReported) + " more rows fail as well", nullptr);
    count_ = 0;
  }

 private:
  Emit emit_;
  std::size_t count_ = 0;
};

}  // namespace

void apply_rule(const ValueRule& r, const std::string& what, const std::vector<Sample>& samples, const Emit& emit) {
  if (samples.empty()) {
    emit(what + ": the figure selects no rows", nullptr);
    return;
  }
  RowReports rows(emit);
  const double tol = r.tolerance + kEps;
  double least = samples[0].value, greatest = samples[0].value;
  for (const auto& s : samples) {
    least = std::min(least, s.value);
    greatest = std::max(greatest, s.value);
  }
  auto per_row = [&](auto&& bad, auto&& message) {
    for (const auto& s : samples)
      if (bad(s.value)) rows.add(message(s.value), s.row);
    rows.finish(what);
  };
  if (r.is)
    per_row([&](double v) { return std::abs(v - *r.is) > tol; },
            [&](double v) { return what + " is " + number_text(v) + ", not " + number_text(*r.is); });
  if (r.at_least)
    per_row([&](double v) { return v < *r.at_least - kEps; },
            [&](double v) { return what + " is " + number_text(v) + ", below " + number_text(*r.at_least); });
  if (r.at_most)
    per_row([&](double v) { return v > *r.at_most + kEps; },
            [&](double v) { return what + " is " + number_text(v) + ", above " + number_text(*r.at_most); });
  if (r.min) {
    per_row([&](double v) { return v < *r.min - tol; },
            [&](double v) { return what + " is " + number_text(v) + ", below its least value " + number_text(*r.min); });
    if (least > *r.min + tol)
      emit(what + " never reaches its least value " + number_text(*r.min) + " (least is " + number_text(least) + ")",
           nullptr);
  }
  if (r.max) {
    per_row([&](double v) { return v > *r.max + tol; },
            [&](double v) { return what + " is " + number_text(v) + ", above its greatest value " + number_text(*r.max); });
    if (greatest < *r.max - tol)
      emit(what + " never reaches its greatest value " + number_text(*r.max) + " (greatest is " +
               number_text(greatest) + ")",
           nullptr);
  }
  if (r.parity) {
    const char* name = *r.parity ? "odd" : "even";
    per_row(
        [&](double v) { return !whole_value(v) || (std::llabs(std::llround(v)) % 2) != *r.parity; },
        [&](double v) { return what + " is " + number_text(v) + ", not " + name; });
  }
  if (r.both_parities) {
    bool even = false, odd = false;
    for (const auto& s : samples)
      if (whole_value(s.value)) (std::llabs(std::llround(s.value)) % 2 ? odd : even) = true;
    if (!even || !odd) emit(what + (even ? " is never odd" : odd ? " is never even" : " takes no whole value"), nullptr);
  }
  if (r.step) {
    std::string grid = "the grid of " + number_text(*r.step) + (r.step_from ? " from " + number_text(r.step_from) : "");
    per_row([&](double v) { return !on_grid(v, *r.step, r.step_from); },
            [&](double v) { return what + " is " + number_text(v) + ", off " + grid; });
    if (r.every_residue) {
      long slots = std::lround(*r.every_residue / *r.step);
      std::set<long> seen;
      for (const auto& s : samples) {
        if (!on_grid(s.value, *r.step, r.step_from)) continue;
        long k = std::lround((s.value - r.step_from) / *r.step);
        seen.insert(((k % slots) + slots) % slots);
      }
      for (long k = 0; k < slots; ++k)
        if (!seen.count(k))
          emit(what + " never takes " + number_text(r.step_from + k * *r.step) + " modulo " +
                   number_text(*r.every_residue) + " on " + grid,
               nullptr);
    }
  }
  if (r.median || r.mean) {
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.value);
    std::sort(v.begin(), v.end());
    double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    double mean = 0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    if (r.median && std::abs(median - *r.median) > tol)
      emit("the median " + what + " is " + number_text(median) + ", not " + number_text(*r.median), nullptr);
    if (r.mean && std::abs(mean - *r.mean) > tol)
      emit("the mean " + what + " is " + number_text(mean) + ", not " + number_text(*r.mean), nullptr);
  }
  if (r.distinct) {
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.value);
    std::sort(v.begin(), v.end());
    std::size_t n = v.empty() ? 0 : 1;
    for (std::size_t i = 1; i < v.size(); ++i) n += std::abs(v[i] - v[i - 1]) > kEps;
    if (std::abs(static_cast<double>(n) - *r.distinct) > tol)
      emit(what + " takes " + std::to_string(n) + " different values, not " + number_text(*r.distinct), nullptr);
  }
  if (r.sequence) {
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.value);
    bool same = v.size() == r.sequence->size();
    for (std::size_t i = 0; same && i < v.size(); ++i) same = std::abs(v[i] - (*r.sequence)[i]) <= tol;
    if (!same)
      emit(what + " reads " + numbers_text(v) + " in row order, not " + numbers_text(*r.sequence), nullptr);
  }
}

std::optional<int> smallest_gap(const std::vector<PageRect>& rects) {
  std::optional<int> best;
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const PageRect &a = rects[i], &b = rects[j];
      if (a == b) continue;
      bool share_y = a.y0 < b.y1 && b.y0 < a.y1;
      bool share_x = a.x0 < b.x1 && b.x0 < a.x1;
      int gap;
      if (share_y && !share_x) gap = std::max(b.x0 - a.x1, a.x0 - b.x1);
      else if (share_x && !share_y) gap = std::max(b.y0 - a.y1, a.y0 - b.y1);
      else if (share_x && share_y) gap = 0;  // overlapping: no gap at all
      else continue;
      if (!best || gap < *best) best = gap;
    }
  return best;
}

namespace {

struct Group {
  std::string place;  // "" or "page 2" or "stand_up"
  std::string table;
  std::vector<const RowView*> rows;
  std::vector<const ListView*> lists;
};

using PictureKey = std::tuple<const std::string*, int, int, int, int, int, int>;
PictureKey picture_of(const RowView& r) {
  const AtlasFrame& f = *r.frame;
  return {r.table, f.x, f.y, f.width, f.height, f.rotated, f.page};
}

int page_count(const LoadedTable& t) {
  return static_cast<int>(t.action ? t.action->paths.size() : t.icons ? t.icons->paths.size() : 0);
}

const ListView* find_list(const std::vector<ListView>& lists, const std::string& key) {
  for (const auto& l : lists)
    if (l.key == key) return &l;
  return nullptr;
}

}  // namespace

std::vector<Finding> evaluate_figure(const Figure& f, const std::vector<const LoadedTable*>& tables,
                                     const LoadedTables& all) {
  std::vector<Finding> out;
  std::string owner;
  for (const auto* t : tables) owner += (owner.empty() ? "" : "+") + t->entry->id;

  std::vector<std::vector<ListView>> lists;
  for (const auto* t : tables) lists.push_back(lists_of(*t));

  std::vector<Group> groups;
  auto group_for = [&](const std::string& place, const std::string& table) -> Group& {
    for (auto& g : groups)
      if (g.place == place && g.table == table) return g;
    groups.push_back({place, table, {}, {}});
    return groups.back();
  };
  if (f.per == Figure::Per::page) {
    for (std::size_t i = 0; i < tables.size(); ++i)
      for (int p = 1; p <= page_count(*tables[i]); ++p)
        if (f.rows.pages.empty() || std::count(f.rows.pages.begin(), f.rows.pages.end(), p))
          group_for("page " + std::to_string(p), tables[i]->entry->id);
  }
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string& id = tables[i]->entry->id;
    const Selector* given = !f.choice && tables[i]->entry->given ? &*tables[i]->entry->given : nullptr;
    for (const auto& l : lists[i]) {
      if (!list_matches(f.rows, l)) continue;
      if (given && !list_matches(*given, l)) continue;
      std::string table = f.per == Figure::Per::all ? owner : id;
      if (f.per == Figure::Per::list) group_for(l.key, table).lists.push_back(&l);
      else if (f.per != Figure::Per::page) group_for("", table).lists.push_back(&l);
      for (const auto& r : l.rows) {
        if (!row_matches(f.rows, l, r)) continue;
        if (given && !row_matches(*given, l, r)) continue;
        if (f.per == Figure::Per::list) group_for(l.key, table).rows.push_back(&r);
        else if (f.per == Figure::Per::page) {
          Group& g = group_for("page " + std::to_string(r.frame->page), id);
          g.rows.push_back(&r);
          if (g.lists.empty() || g.lists.back() != &l) g.lists.push_back(&l);
        } else group_for("", table).rows.push_back(&r);
      }
    }
  }
  if (groups.empty()) groups.push_back({"", owner, {}, {}});

  for (const Group& g : groups) {
    auto emit = [&](const std::string& message, const RowView* row) {
      Finding fd;
      fd.table = row ? *row->table : g.table;
      fd.key = row ? *row->key : (g.place.rfind("page ", 0) == 0 ? "" : g.place);
      fd.row = row && row->anim ? row->position : 0;
      fd.figure = f.label;
      fd.message = (g.place.rfind("page ", 0) == 0 ? g.place + ": " : "") + message;
      out.push_back(std::move(fd));
    };
    auto whole_rule = [&](const ValueRule& rule, const std::string& what, double value) {
      apply_rule(rule, what, {Sample{value, nullptr}}, emit);
    };
    if (f.count) whole_rule(*f.count, "the number of rows", static_cast<double>(g.rows.size()));
    if (f.tables_with_rows) {
      std::set<const std::string*> holding;
      for (const auto* r : g.rows) holding.insert(r->table);
      whole_rule(*f.tables_with_rows, "the number of tables holding such rows", static_cast<double>(holding.size()));
    }
    if (f.pages_with_rows) {
      std::set<std::pair<const std::string*, int>> holding;
      for (const auto* r : g.rows) holding.insert({r->table, r->frame->page});
      whole_rule(*f.pages_with_rows, "the number of pages holding such rows", static_cast<double>(holding.size()));
    }
    for (const auto& [rule, count] : f.attack2_tables) {
      double n = 0;
      for (const auto* t : tables) n += to_string(t->entry->attack2) == rule;
      whole_rule(count, "the number of tables whose attack2 is " + rule, n);
    }
    if (f.upright_overlaps) {
      std::map<std::pair<const std::string*, int>, std::set<std::tuple<int, int, int, int>>> upright;
      for (const auto* r : g.rows) {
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
      whole_rule(*f.upright_overlaps, "the number of picture pairs overlapping read upright", pairs);
    }
    if (f.pictures) {
      std::set<PictureKey> pics;
      for (const auto* r : g.rows) pics.insert(picture_of(*r));
      whole_rule(*f.pictures, "the number of distinct pictures", static_cast<double>(pics.size()));
    }
    if (f.lists || f.multi_page_lists) {
      std::map<std::pair<const std::string*, int>, std::set<int>> pages_of_list;
      for (const auto* r : g.rows) pages_of_list[{r->table, r->list}].insert(r->frame->page);
      if (f.lists) whole_rule(*f.lists, "the number of lists", static_cast<double>(pages_of_list.size()));
      if (f.multi_page_lists) {
        double n = 0;
        for (const auto& [_, pages] : pages_of_list) n += pages.size() > 1;
        whole_rule(*f.multi_page_lists, "the number of lists on several pages", n);
      }
    }
    if (f.empty_lists) {
      double n = 0;
      for (const auto* l : g.lists) n += l->rows.empty();
      whole_rule(*f.empty_lists, "the number of empty lists", n);
    }
    if (f.coverage) {
      std::set<PictureKey> pics;
      double area = 0;
      int rx = 0, ry = 0;
      for (const auto* r : g.rows) {
        rx = std::max(rx, r->frame->rect().x1);
        ry = std::max(ry, r->frame->rect().y1);
        if (pics.insert(picture_of(*r)).second) area += static_cast<double>(r->frame->width) * r->frame->height;
      }
      whole_rule(*f.coverage, "the share of the reached area that pictures cover",
                 rx && ry ? area / (static_cast<double>(rx) * ry) : 0);
    }
    if (f.two_decimal_offsets) {
      double n = 0;
      for (const auto* r : g.rows)
        for (double v : {r->frame->offset_x, r->frame->offset_y}) n += std::llround(v * 100) % 10 != 0;
      whole_rule(*f.two_decimal_offsets, "the number of offsets with two decimals", n);
    }
    for (const auto& [m, rule] : f.values) {
      std::vector<Sample> samples;
      for (const auto* r : g.rows) samples.push_back({r->value(m), r});
      apply_rule(rule, std::string(to_string(m)), samples, emit);
    }
    if (f.reach) {
      if (g.rows.empty()) {
        emit("reach: the figure selects no rows", nullptr);
      } else {
        int rx = 0, ry = 0;
        for (const auto* r : g.rows) {
          rx = std::max(rx, r->frame->rect().x1);
          ry = std::max(ry, r->frame->rect().y1);
        }
        if (rx != f.reach->first || ry != f.reach->second)
          emit("the pictures reach " + std::to_string(rx) + " x " + std::to_string(ry) + ", not " +
                   std::to_string(f.reach->first) + " x " + std::to_string(f.reach->second),
               nullptr);
      }
    }
    if (f.min_gap) {
      std::map<std::pair<const std::string*, int>, std::vector<PageRect>> by_page;
      for (const auto* r : g.rows) by_page[{r->table, r->frame->page}].push_back(r->frame->rect());
      if (by_page.empty()) emit("min_gap: the figure selects no rows", nullptr);
      for (auto& [page, rects] : by_page) {
        std::sort(rects.begin(), rects.end(), [](const PageRect& a, const PageRect& b) {
          return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
        });
        rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
        auto gap = smallest_gap(rects);
        std::string where = groups.size() == 1 && f.per != Figure::Per::page ? "page " + std::to_string(page.second) + ": " : "";
        if (!gap)
          emit(where + "no two pictures face each other, so no gap is " + std::to_string(*f.min_gap), nullptr);
        else if (*gap != *f.min_gap)
          emit(where + "the smallest gap between facing pictures is " + std::to_string(*gap) + ", not " +
                   std::to_string(*f.min_gap),
               nullptr);
      }
    }
    if (f.half_pixel) {
      auto holds_x = [](const RowView* r) { return whole_value(r->frame->offset_x - r->frame->width / 2.0); };
      auto holds_y = [](const RowView* r) { return whole_value(r->frame->offset_y - r->frame->height / 2.0); };
      if (*f.half_pixel == HalfPixel::broken) {
        bool broken = false;
        for (const auto* r : g.rows) broken = broken || !holds_x(r) || !holds_y(r);
        if (!broken) emit("the half-pixel rule holds in every row", nullptr);
      } else {
        RowReports rows(emit);
        for (const auto* r : g.rows) {
          if (*f.half_pixel != HalfPixel::y_only && !holds_x(r))
            rows.add("offset_x " + number_text(r->frame->offset_x) + " breaks the half-pixel rule for width " +
                         std::to_string(r->frame->width),
                     r);
          if (*f.half_pixel != HalfPixel::x_only && !holds_y(r))
            rows.add("offset_y " + number_text(r->frame->offset_y) + " breaks the half-pixel rule for height " +
                         std::to_string(r->frame->height),
                     r);
        }
        rows.finish("half-pixel rule");
      }
    }
    if (f.ratio) {
      auto other = all.find(f.ratio->to);
      if (other == all.end()) {
        emit("ratio: table " + f.ratio->to + " is not loaded", nullptr);
      } else {
        std::vector<ListView> theirs = lists_of(other->second);
        for (Measure m : f.ratio->fields) {
          std::vector<Sample> samples;
          for (const auto* r : g.rows) {
            const ListView* l = find_list(theirs, *r->key);
            if (!l || static_cast<int>(l->rows.size()) < r->position) {
              emit("ratio: " + f.ratio->to + " has no row here", r);
              continue;
            }
            double d = l->rows[static_cast<std::size_t>(r->position - 1)].value(m);
            samples.push_back({d == 0 ? INFINITY : r->value(m) / d, r});
          }
          apply_rule(f.ratio->rule, std::string(to_string(m)) + " over " + f.ratio->to + "'s", samples, emit);
        }
      }
    }
    auto against = [&](const std::string& with) {
      auto other = all.find(with);
      if (other == all.end()) {
        emit("table " + with + " is not loaded", nullptr);
        return;
      }
      std::vector<ListView> theirs = lists_of(other->second);
      double agree = 0;
      std::vector<double> in_class(f.compare ? f.compare->differences.size() : 0, 0);
      for (const auto* r : g.rows) {
        const ListView* l = find_list(theirs, *r->key);
        const AtlasFrame* o = l && static_cast<int>(l->rows.size()) >= r->position
                                  ? l->rows[static_cast<std::size_t>(r->position - 1)].frame
                                  : nullptr;
        if (f.same_as && (!o || !(*o == *r->frame))) emit("the row differs from " + with + "'s", r);
        if (f.compare && o) {
          bool same = true;
          for (Measure m : f.compare->fields) same = same && measure(m, *o) == measure(m, *r->frame);
          agree += same;
          if (!same && !f.compare->differences.empty()) {
            int found = -1, matches = 0;
            for (std::size_t c = 0; c < f.compare->differences.size(); ++c) {
              bool fits = true;
              for (Measure m : f.compare->fields) {
                double d = std::abs(measure(m, *o) - measure(m, *r->frame));
                const std::vector<double>* amounts = nullptr;
                for (const auto& [field, by] : f.compare->differences[c].by)
                  if (field == m) amounts = &by;
                if (!amounts) fits = fits && d < kEps;
                else fits = fits && std::any_of(amounts->begin(), amounts->end(), [&](double a) { return std::abs(a - d) < kEps; });
              }
              if (fits) found = static_cast<int>(c), ++matches;
            }
            if (matches != 1) emit("the row differs from " + with + "'s in none of the stated ways", r);
            else in_class[static_cast<std::size_t>(found)] += 1;
          }
        }
      }
      if (f.same_as)
        for (const auto& l : theirs) {
          bool found = false;
          for (const auto* mine : g.lists) found = found || (mine->key == l.key && mine->rows.size() == l.rows.size());
          if (!found) emit("the list " + l.key + " differs in length from " + with + "'s or is missing", nullptr);
        }
      if (f.compare) whole_rule(f.compare->agree, "the number of rows agreeing with " + with, agree);
      if (f.compare)
        for (std::size_t c = 0; c < f.compare->differences.size(); ++c)
          if (f.compare->differences[c].places)
            whole_rule(*f.compare->differences[c].places,
                       "the number of rows differing from " + with + "'s by " + f.compare->differences[c].text, in_class[c]);
    };
    if (f.same_as) against(*f.same_as);
    if (f.compare)
      for (const auto& with : f.compare->with) against(with);
    if (f.shared_rows) {
      double shared = 0;
      for (const auto& with : f.shared_with) {
        auto other = all.find(with);
        if (other == all.end()) {
          emit("table " + with + " is not loaded", nullptr);
          continue;
        }
        std::vector<ListView> theirs = lists_of(other->second);
        std::set<std::tuple<int, int, int, int, double, double, int, int>> rows;
        for (const auto& l : theirs)
          for (const auto& r : l.rows) {
            const AtlasFrame& x = *r.frame;
            rows.insert({x.x, x.y, x.width, x.height, x.offset_x, x.offset_y, x.rotated, x.page});
          }
        for (const auto* r : g.rows) {
          if (*r->table == with) continue;
          const AtlasFrame& x = *r->frame;
          shared += rows.count({x.x, x.y, x.width, x.height, x.offset_x, x.offset_y, x.rotated, x.page});
        }
      }
      whole_rule(*f.shared_rows, "the number of rows other tables hold as well", shared);
    }
  }
  return out;
}

}  // namespace startline::atlas
