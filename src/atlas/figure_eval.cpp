/*
 * Turns figures into findings. evaluate_figure sorts the rows a figure selects into groups by
 * page, list, table or all tables together, then lets each statement check each group through an
 * Emit that adds table, key, row and figure to the message. apply_rule tests the numbers measured
 * on a selection against a ValueRule, and RowReports limits how many failing rows one test lists.
 * Groups hold pointers to the list and row views the ListIndex hands out, so those must stay in
 * place until the last statement has run.
 */
#include "atlas/figure_eval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace startline::atlas {

namespace {
constexpr double kEps = 1e-7;
constexpr std::size_t kRowsReported = 12;

bool whole_value(double v) { return std::abs(v - std::round(v)) < kEps; }
// The slack is counted in steps, not in units of v. With step 0.5 from 0.25, v = 1.25 gives k = 2
// and lies on the grid, while 1.5 gives 2.5 and does not. The step must not be zero.
bool on_grid(double v, double step, double from) {
  double k = (v - from) / step;
  return std::abs(k - std::round(k)) < 1e-6;
}
}  // namespace

std::string number_text(double v) {
  // Near-whole values print without a fraction, so 2.99999999 reads "3"; 2.5 goes on to to_chars,
  // which writes the shortest digits that read back as the same double.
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

}  // namespace

void RowReports::add(const std::string& message, const RowView* row) {
  // Failures past the limit are counted too, since finish needs the total: 15 failing rows give 12
  // messages and then "3 more rows".
  if (++count_ <= kRowsReported) emit_(message, row);
}

void RowReports::finish(const std::string& what) {
  if (count_ > kRowsReported)
    emit_(what + ": " + std::to_string(count_ - kRowsReported) + " more rows fail as well", nullptr);
  // Starts the next test from zero, so one object serves all row tests of a rule and each gets its
  // own dozen.
  count_ = 0;
}

void apply_rule(const ValueRule& r, const std::string& what, const std::vector<Sample>& samples, const Emit& emit) {
  // Without samples there is nothing to test, and the code below reads samples[0], so this is
  // reported and ends the check.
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
  // min asks more than at_least: no value may lie below it and some value must come down to it.
  // With min 3 and values 4 and 6 no row fails, yet "never reaches" is reported once for the
  // selection.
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
    // llabs keeps the remainder at 0 or 1 for negative values, as -3 % 2 is -1 in C++. A value
    // with a fraction fails either parity.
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
      // One slot per residue the grid can take: step 2 and every_residue 8 give 4 slots. The
      // double modulo below keeps negative k in range: counted from 0, the value -2 has k = -1,
      // and (-1 % 4 + 4) % 4 = 3, the slot of 6.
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
    // In sorted order a new value shows as a jump from its neighbour: 1, 1, 3 has one jump, so n
    // is 2.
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

// Compares each pair once. Ends are exclusive: x from 0 to 10 against 12 to 20 with shared y gives
// max(2, -20) = 2, the negative term being the side that does not face. Pairs apart in both
// directions are skipped, so nullopt means that no two distinct rectangles face each other or
// overlap.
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

int page_count(const LoadedTable& t) {
  return static_cast<int>(t.action ? t.action->paths.size() : t.icons ? t.icons->paths.size() : 0);
}

bool in_selection(const Selector& s, const ListView& l, const RowView& r) {
  return s.matches(l.key, l.anim, l.item, r.position, *r.frame);
}

}  // namespace

std::vector<const LoadedTable*> loaded_tables_of(const Figure& f, const LoadedTables& all,
                                                 const std::set<std::string>* among) {
  std::vector<const LoadedTable*> tables;
  for (const auto& id : f.tables)
    if (auto it = all.find(id); it != all.end() && (!among || among->count(id))) tables.push_back(&it->second);
  return tables;
}

std::vector<Finding> evaluate_figure(const Figure& f, const std::vector<const LoadedTable*>& tables,
                                     const LoadedTables& all, ListIndex& index) {
  std::vector<Finding> out;
  std::string owner;
  for (const auto* t : tables) owner += (owner.empty() ? "" : "+") + t->entry->id;

  std::vector<RowGroup> groups;
  std::map<std::pair<std::string, std::string>, std::size_t> group_at;  // (place, table) -> index in groups
  // The returned reference is good only until the next call, since push_back may move the groups;
  // callers use it at once.
  auto group_for = [&](const std::string& place, const std::string& table) -> RowGroup& {
    auto [it, added] = group_at.try_emplace({place, table}, groups.size());
    if (added) groups.push_back({place, table, {}, {}});
    return groups[it->second];
  };
  if (f.per == Figure::Per::page) {
    // Page groups are made up front so that a page on which no row is selected is still checked.
    for (const auto* t : tables)
      for (int p = 1; p <= page_count(*t); ++p)
        if (f.rows.pages.empty() || std::count(f.rows.pages.begin(), f.rows.pages.end(), p))
          group_for("page " + std::to_string(p), t->entry->id);
  }
  for (const auto* t : tables) {
    const std::string& id = t->entry->id;
    const Selector* given = !f.choice && t->entry->given ? &*t->entry->given : nullptr;
    for (const auto& l : index.of(*t)) {
      if (!f.rows.matches_list(l.key, l.anim, l.item)) continue;
      if (given && !given->matches_list(l.key, l.anim, l.item)) continue;
      // Under Per::all the tables share one label made of their ids, such as "a+b", so their rows
      // fall into one group; otherwise tables stay apart.
      std::string table = f.per == Figure::Per::all ? owner : id;
      // The list joins its group before its rows are tested, so a list with no selected row is
      // still there for the statements to see.
      if (f.per == Figure::Per::list) group_for(l.key, table).lists.push_back(&l);
      else if (f.per != Figure::Per::page) group_for("", table).lists.push_back(&l);
      for (const auto& r : l.rows) {
        if (!in_selection(f.rows, l, r)) continue;
        if (given && !in_selection(*given, l, r)) continue;
        if (f.per == Figure::Per::list) group_for(l.key, table).rows.push_back(&r);
        else if (f.per == Figure::Per::page) {
          RowGroup& g = group_for("page " + std::to_string(r.frame->page), id);
          g.rows.push_back(&r);
          // Lists are walked one at a time, so if l is already in g it is the last entry, and
          // looking at back() is enough to add it once.
          if (g.lists.empty() || g.lists.back() != &l) g.lists.push_back(&l);
        } else group_for("", table).rows.push_back(&r);
      }
    }
  }
  // Statements run even when nothing matched, on one group without rows, so that they can report
  // an empty selection.
  if (groups.empty()) groups.push_back({"", owner, {}, {}});

  for (const RowGroup& g : groups) {
    const bool on_page = g.place.rfind("page ", 0) == 0;
    Emit emit = [&](const std::string& message, const RowView* row) {
      Finding fd;
      fd.table = row ? *row->table : g.table;
      fd.key = row ? *row->key : (on_page ? "" : g.place);
      fd.row = row && row->anim ? row->position : 0;
      fd.figure = f.label;
      fd.message = (on_page ? g.place + ": " : "") + message;
      out.push_back(std::move(fd));
    };
    CheckScope scope{f, tables, all, index, groups.size(), g, emit};
    for (const auto& statement : f.statements) statement->check(scope);
  }
  return out;
}

}  // namespace startline::atlas
