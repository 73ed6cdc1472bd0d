// From a catalogue entry to a plan: the rows, the pictures and offsets they
// share, and the limits the figures set on each.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "atlas/synth_plan.h"

#include "atlas/statement.h"

namespace startline::atlas {

// The range only ever narrows: 10 to 50 met with 30 to 80 leaves 30 to 50, and meeting that with
// 60 to 70 leaves lo 60 above hi 50. A lo above hi means that no value fits, and no later call can
// widen the range again.
void Limits::meet(long long l, long long h, const std::string& label) {
  lo = std::max(lo, l);
  hi = std::min(hi, h);
  why.push_back(label);
}

void Limits::require_parity(int p, const std::string& label) {
  // A clash is recorded by emptying the range, so callers need only compare lo with hi.
  if (parity && *parity != p) lo = hi + 1;  // nothing can hold both
  parity = p;
  why.push_back(label);
}

void Limits::require_step(long long s, long long from, const std::string& label) {
  // A step of 1 or less admits every whole number, so it sets no grid and its label is not listed
  // as a reason.
  if (s <= 1) return;
  // Allowed values are step_from plus multiples of step. With step 4 from 1, a second start of 9
  // is on the same grid (8 % 4 is 0), while a start of 3 leaves 2 and empties the range. Adding s
  // keeps the remainder non-negative when from lies below step_from.
  if (step > 1 && (step != s || ((from - step_from) % s + s) % s != 0)) lo = hi + 1;  // two grids: not steered
  step = s;
  step_from = from;
  why.push_back(label);
}

// Labels come out in the order they were first added, each once, since one figure may set several
// limits under the same label.
std::string Limits::reasons() const {
  std::string s;
  std::vector<std::string> seen;
  for (const auto& w : why) {
    if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
    seen.push_back(w);
    s += (s.empty() ? "" : ", ") + w;
  }
  return s.empty() ? "(no figure)" : s;
}

namespace {

// Disjoint groups of row indices. Which member ends up as the root depends on the order of joins,
// so roots serve only to tell groups apart.
struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  // Points each visited node straight at the root, which keeps later lookups short.
  int find(int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); }
  void join(int a, int b) { parent[find(a)] = find(b); }
};

bool row_matches(const Selector& s, const PlanRow& r) { return s.matches_place(r.key, r.anim, r.item, r.position); }

}  // namespace

bool offset_measure(Measure m) {
  switch (m) {
    case Measure::offset_x: case Measure::offset_y: case Measure::left: case Measure::right: case Measure::bottom:
    case Measure::top: case Measure::anchor_height_share: case Measure::anchor_width_share:
      return true;
    default:
      return false;
  }
}

// Rounds instead of truncating, because 0.29 * 100 falls just below 29 in floating point and a
// cast would give 28.
long long hundredths(double v) { return std::llround(v * 100); }

// Yields a page and its condition on x only if the selector asks for nothing else. Clearing those
// two parts from a copy lets all() reveal any other criterion.
std::optional<std::pair<int, Condition>> column_selection(const Selector& s) {
  if (s.pages.size() != 1 || s.where.size() != 1 || s.where[0].first != Measure::x) return std::nullopt;
  Selector rest = s;
  rest.pages.clear();
  rest.where.clear();
  if (!rest.all()) return std::nullopt;
  return std::pair{s.pages[0], s.where[0].second};
}

// Unlike select(), this ignores the entry's given rows.
std::vector<int> Steering::rows_by_place(const Selector& s) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < plan.rows.size(); ++i)
    if (row_matches(s, plan.rows[i])) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> Steering::select(const Selector& s) const {
  // The entry's given selector narrows ordinary figures only; a choice sees every row that its own
  // selector matches.
  const Selector* given = !figure.choice && entry.given ? &*entry.given : nullptr;
  std::vector<int> out;
  for (std::size_t i = 0; i < plan.rows.size(); ++i)
    if (row_matches(s, plan.rows[i]) && (!given || row_matches(*given, plan.rows[i]))) out.push_back(static_cast<int>(i));
  return out;
}

// Worked out on the first call and kept for the life of this Steering, so the plan's rows must be
// complete by then. A selector that is not by place gives an empty list.
const std::vector<int>& Steering::place_rows() {
  if (!place_rows_) place_rows_ = figure.rows.by_place() ? select(figure.rows) : std::vector<int>{};
  return *place_rows_;
}

std::vector<PageSpec*> Steering::page_specs() {
  std::vector<PageSpec*> specs;
  if (auto p = figure.rows.only_page()) {
    // Pages count from 1, so page 3 is pages[2]; a number outside the plan gives no spec. The
    // pointers lead into the plan, so pages must already have its final size.
    if (*p >= 1 && *p <= static_cast<int>(plan.pages.size())) specs.push_back(&plan.pages[*p - 1]);
  } else if (figure.rows.all() && figure.per == Figure::Per::page) {
    for (auto& p : plan.pages) specs.push_back(&p);
  } else if (figure.rows.all()) {
    specs.push_back(&plan.whole);
  }
  return specs;
}

// Lists come out in ascending list number, as the map sorts them, and rows keep their incoming
// order within each list.
std::vector<std::vector<int>> Steering::by_list(const std::vector<int>& rows) const {
  std::map<int, std::vector<int>> lists;
  for (int r : rows) lists[plan.rows[r].list].push_back(r);
  std::vector<std::vector<int>> out;
  for (auto& [_, l] : lists) out.push_back(std::move(l));
  return out;
}

Plan::Column& Steering::column(int page) {
  for (auto& k : plan.columns)
    if (k.page == page) return k;
  // The label is that of the figure that first asks for this page; later figures get the same
  // column with that label unchanged.
  plan.columns.push_back({page, {}, {}, {}, figure.label});
  return plan.columns.back();
}

std::vector<std::pair<Measure, ValueRule>> Steering::row_rules() const {
  std::vector<std::pair<Measure, ValueRule>> out;
  for (const auto& st : figure.statements)
    if (const auto* r = st->row_rule()) out.push_back(*r);
  return out;
}

namespace {

class Planner {
 public:
  Planner(const TableEntry& e, const Catalogue& c, const LoadedTables& made) : e_(e), c_(c), made_(made) {
    plan_.entry = &e;
  }

  // The order matters: ties() works on row indices, the given check needs the pictures that ties()
  // builds, and pages must be sized before a figure takes pointers into it.
  Plan run() {
    rows();
    ties();
    if (e_.given)
      for (auto& p : plan_.pictures) {
        p.counted = false;
        // One matching row is enough for a shared picture to count.
        for (int r : p.rows) p.counted = p.counted || row_matches(*e_.given, plan_.rows[r]);
      }
    plan_.pages.resize(e_.pages.size());
    for (const auto& f : e_.figures) figure(f, false);
    for (const auto& f : e_.choices) figure(f, false);
    for (const auto& f : c_.group_figures)
      if (std::find(f.tables.begin(), f.tables.end(), e_.id) != f.tables.end()) figure(f, true);
    // A table made before may state what it asks of this one.
    for (const auto& [id, t] : made_)
      for (const auto* list : {&t.entry->figures, &t.entry->choices})
        for (const auto& f : *list) {
          // The figure belongs to the earlier table, but the Steering acts on the plan being built
          // here.
          Steering s(plan_, f, false, made_);
          for (const auto& st : f.statements) st->steer_later(s, t);
        }
    // plan_ is a member, so without the move it would be copied. It also means a Planner can run
    // only once.
    return std::move(plan_);
  }

 private:
  void rows() {
    if (e_.animation()) {
      for (AnimationKey k : e_.key_list()) {
        int list = static_cast<int>(plan_.list_keys.size());
        plan_.list_keys.push_back(k.text());
        // Positions start at 1. The last two zeros are placeholders for the picture and offsets
        // numbers, which ties() fills in.
        for (int p = 1; p <= e_.rows_of(k); ++p) plan_.rows.push_back({k.text(), k, 0, p, list, 0, 0});
      }
    } else {
      for (int item : e_.item_list()) {
        int list = static_cast<int>(plan_.list_keys.size());
        plan_.list_keys.push_back(item_key(item));
        plan_.rows.push_back({item_key(item), std::nullopt, item, 1, list, 0, 0});
      }
    }
  }

  // Empty positions mean every row of the key. The result follows plan order, not the order of the
  // positions: {3, 1} still gives row 1 before row 3.
  std::vector<int> rows_of(const RowRange& r) {
    std::vector<int> out;
    for (std::size_t i = 0; i < plan_.rows.size(); ++i)
      if (plan_.rows[i].key == r.key &&
          (r.positions.empty() || std::count(r.positions.begin(), r.positions.end(), plan_.rows[i].position)))
        out.push_back(static_cast<int>(i));
    return out;
  }

  // Offsets are joined only through same_row, which joins the pictures too. Rows that share
  // offsets therefore always share a picture.
  void ties() {
    const std::size_t n = plan_.rows.size();
    UnionFind pictures(n), offsets(n);
    auto same_row = [&](int a, int b) {
      pictures.join(a, b);
      offsets.join(a, b);
    };
    auto tie_lists = [&](const RowRange& at, const RowRange& of, bool whole_row) {
      auto a = rows_of(at), b = rows_of(of);
      // Rows pair up by index and the longer list's tail stays untied: 6 rows against 4 tie the
      // first 4.
      for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        whole_row ? same_row(a[i], b[i]) : pictures.join(a[i], b[i]);
    };
    for (Facing f : kFacings) {
      std::string fa(to_string(f));
      if (e_.attack2 == Attack2::copy) tie_lists({"attack2_" + fa, {}}, {"attack1_" + fa, {}}, true);
      if (e_.attack2 == Attack2::first_row) tie_lists({"attack2_" + fa, {1}}, {"attack1_" + fa, {1}}, true);
      if (e_.ready_first_row) tie_lists({"ready_" + fa, {1}}, {"attack1_" + fa, {1}}, true);
    }
    for (const auto& rep : e_.repeats) {
      // Repeated fields become directed links from source to target, not shared groups, because
      // the rest of the two rows may differ.
      if (rep.same == Repeat::Same::fields) {
        FieldLink link;
        link.why = rep.label;
        for (Measure m : rep.fields) {
          if (m == Measure::width) link.width = true;
          else if (m == Measure::height) link.height = true;
          else if (m == Measure::offset_x) link.offset_x = true;
          else if (m == Measure::offset_y) link.offset_y = true;
          else throw SynthError(e_.id + ": " + rep.label + ": the synthesizer repeats sizes and offsets, not " + std::string(to_string(m)));
        }
        for (const auto& [at, of] : expand_repeat(rep)) {
          auto a = rows_of(at), b = rows_of(of);
          for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            link.target = a[i];
            link.source = b[i];
            plan_.links.push_back(link);
          }
        }
        continue;
      }
      for (const auto& [at, of] : expand_repeat(rep)) {
        tie_lists(at, of, rep.same == Repeat::Same::row);
        if (rep.apart.empty()) continue;
        auto a = rows_of(at), b = rows_of(of);
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
          OffsetApart d{a[i], b[i], std::nullopt, std::nullopt, rep.label};
          // Distances are held in hundredths, so 1.5 becomes 150; an axis that is not named stays
          // empty.
          for (const auto& [m, v] : rep.apart) (m == Measure::offset_x ? d.dx : d.dy) = hundredths(v);
          plan_.aparts.push_back(d);
        }
      }
    }
    // Turns arbitrary roots into dense numbers in order of first appearance: roots 2, 1, 2, 1
    // become pictures 0, 1, 0, 1.
    std::map<int, int> picture_of, offsets_of;
    for (std::size_t i = 0; i < n; ++i) {
      int p = pictures.find(static_cast<int>(i));
      if (!picture_of.count(p)) {
        picture_of[p] = static_cast<int>(plan_.pictures.size());
        plan_.pictures.emplace_back();
      }
      int o = offsets.find(static_cast<int>(i));
      if (!offsets_of.count(o)) {
        offsets_of[o] = static_cast<int>(plan_.offsets.size());
        plan_.offsets.emplace_back();
        // The first row's picture stands for the whole offsets group, as all its rows have the
        // same one.
        plan_.offsets.back().picture = picture_of[p];
      }
      plan_.rows[i].picture = picture_of[p];
      plan_.rows[i].offsets = offsets_of[o];
      plan_.pictures[picture_of[p]].rows.push_back(static_cast<int>(i));
      plan_.offsets[offsets_of[o]].rows.push_back(static_cast<int>(i));
    }
  }

  void figure(const Figure& f, bool group) {
    // All statements of a figure share one Steering, so rows selected for one are reused by the
    // next.
    Steering s(plan_, f, group, made_);
    for (const auto& st : f.statements) st->steer(s);
  }

  const TableEntry& e_;
  const Catalogue& c_;
  const LoadedTables& made_;
  Plan plan_;
};

}  // namespace

// The plan keeps a pointer to entry, which must outlive it.
Plan make_plan(const TableEntry& entry, const Catalogue& catalogue, const LoadedTables& made) {
  return Planner(entry, catalogue, made).run();
}

}  // namespace startline::atlas
