// From a catalogue entry to a plan: the rows, the pictures and offsets they
// share, and the limits the figures set on each.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "atlas/synth_plan.h"

namespace startline::atlas {

void Limits::meet(long long l, long long h, const std::string& label) {
  lo = std::max(lo, l);
  hi = std::min(hi, h);
  why.push_back(label);
}

void Limits::require_parity(int p, const std::string& label) {
  if (parity && *parity != p) lo = hi + 1;  // nothing can hold both
  parity = p;
  why.push_back(label);
}

void Limits::require_step(long long s, long long from, const std::string& label) {
  if (s <= 1) return;
  if (step > 1 && (step != s || ((from - step_from) % s + s) % s != 0)) lo = hi + 1;  // two grids: not steered
  step = s;
  step_from = from;
  why.push_back(label);
}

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

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); }
  void join(int a, int b) { parent[find(a)] = find(b); }
};

bool structural(const Selector& s) {
  if (!s.pages.empty() || s.rotated || !s.where.empty()) return false;
  return !s.except || structural(*s.except);
}

bool row_matches(const Selector& s, const PlanRow& r) {
  if (!s.keys.empty() && std::find(s.keys.begin(), s.keys.end(), r.key) == s.keys.end()) return false;
  if (!s.actions.empty() && (!r.anim || std::find(s.actions.begin(), s.actions.end(), r.anim->action) == s.actions.end()))
    return false;
  if (!s.facings.empty() && (!r.anim || std::find(s.facings.begin(), s.facings.end(), r.anim->facing) == s.facings.end()))
    return false;
  if (s.items && (r.item < s.items->first || r.item > s.items->second)) return false;
  if (!s.positions.empty()) {
    bool hit = false;
    for (auto [a, b] : s.positions) hit = hit || (r.position >= a && r.position <= b);
    if (!hit) return false;
  }
  if (s.except && row_matches(*s.except, r)) return false;
  return true;
}

// Only selects by rows' places, so the rows are known before any number is.
bool only_pages(const Selector& s) {
  Selector t = s;
  t.pages.clear();
  return t.all() && s.pages.size() == 1;
}
bool only_rotated(const Selector& s) {
  Selector t = s;
  t.rotated.reset();
  return t.all() && s.rotated == 1;
}

// {"where": {"square": 1}} and nothing else.
bool only_square(const Selector& s) {
  Selector t = s;
  t.where.clear();
  return t.all() && s.where.size() == 1 && s.where[0].first == Measure::square &&
         s.where[0].second.op == Condition::eq && s.where[0].second.value == 1;
}

bool offset_measure(Measure m) {
  switch (m) {
    case Measure::offset_x: case Measure::offset_y: case Measure::left: case Measure::right: case Measure::bottom:
    case Measure::top: case Measure::anchor_height_share: case Measure::anchor_width_share:
      return true;
    default:
      return false;
  }
}

long long hundredths(double v) { return std::llround(v * 100); }

class Planner {
 public:
  Planner(const TableEntry& e, const Catalogue& c, const LoadedTables& made) : e_(e), c_(c), made_(made) {
    plan_.entry = &e;
  }

  Plan run() {
    rows();
    ties();
    if (e_.given)
      for (auto& p : plan_.pictures) {
        p.counted = false;
        for (int r : p.rows) p.counted = p.counted || row_matches(*e_.given, plan_.rows[r]);
      }
    plan_.pages.resize(e_.pages.size());
    for (const auto& f : e_.figures) figure(f, false);
    for (const auto& f : e_.choices) figure(f, false);
    for (const auto& f : c_.group_figures)
      if (std::find(f.tables.begin(), f.tables.end(), e_.id) != f.tables.end()) figure(f, true);
    ratios_from_others();
    return std::move(plan_);
  }

 private:
  void rows() {
    if (e_.animation()) {
      for (AnimationKey k : e_.key_list()) {
        int list = static_cast<int>(plan_.list_keys.size());
        plan_.list_keys.push_back(k.text());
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

  std::vector<int> rows_of(const RowRange& r) {
    std::vector<int> out;
    for (std::size_t i = 0; i < plan_.rows.size(); ++i)
      if (plan_.rows[i].key == r.key &&
          (r.positions.empty() || std::count(r.positions.begin(), r.positions.end(), plan_.rows[i].position)))
        out.push_back(static_cast<int>(i));
    return out;
  }

  void ties() {
    const std::size_t n = plan_.rows.size();
    UnionFind pictures(n), offsets(n);
    auto same_row = [&](int a, int b) {
      pictures.join(a, b);
      offsets.join(a, b);
    };
    auto tie_lists = [&](const RowRange& at, const RowRange& of, bool whole_row) {
      auto a = rows_of(at), b = rows_of(of);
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
          for (const auto& [m, v] : rep.apart) (m == Measure::offset_x ? d.dx : d.dy) = hundredths(v);
          plan_.aparts.push_back(d);
        }
      }
    }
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
        plan_.offsets.back().picture = picture_of[p];
      }
      plan_.rows[i].picture = picture_of[p];
      plan_.rows[i].offsets = offsets_of[o];
      plan_.pictures[picture_of[p]].rows.push_back(static_cast<int>(i));
      plan_.offsets[offsets_of[o]].rows.push_back(static_cast<int>(i));
    }
  }

  std::vector<int> select(const Selector& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < plan_.rows.size(); ++i)
      if (row_matches(s, plan_.rows[i]) && (!given_ || row_matches(*given_, plan_.rows[i]))) out.push_back(static_cast<int>(i));
    return out;
  }

  void page_rule(PageSpec& p, Measure m, const ValueRule& r, const std::string& label, bool group, bool first) {
    p.why.push_back(label);
    auto lo = r.at_least ? *r.at_least : -1e18, hi = r.at_most ? *r.at_most : 1e18;
    if (r.is) lo = hi = *r.is;
    if (r.min) lo = std::max(lo, *r.min);
    if (r.max) hi = std::min(hi, *r.max);
    if (m == Measure::x || m == Measure::y) {
      long long& L = m == Measure::x ? p.x_lo : p.y_lo;
      long long& H = m == Measure::x ? p.x_hi : p.y_hi;
      if (lo > -1e17) L = std::max(L, static_cast<long long>(std::ceil(lo)));
      if (hi < 1e17) H = std::min(H, static_cast<long long>(std::floor(hi)));
      if (!group && first && r.min) (m == Measure::x ? p.x_min : p.y_min) = static_cast<int>(*r.min);
      if (!group && first && r.max) (m == Measure::x ? p.x_max : p.y_max) = static_cast<int>(*r.max);
      if (r.parity) (m == Measure::x ? p.x_parity : p.y_parity) = *r.parity;
    } else if (m == Measure::x_end || m == Measure::y_end) {
      long long& H = m == Measure::x_end ? p.x_end_hi : p.y_end_hi;
      if (hi < 1e17) H = std::min(H, static_cast<long long>(std::floor(hi)));
      if (!group && first && r.max) (m == Measure::x_end ? p.reach_x : p.reach_y) = static_cast<int>(*r.max);
    }
  }

  void figure(const Figure& f, bool group) {
    given_ = !f.choice && e_.given ? &*e_.given : nullptr;
    const std::string& label = f.label;
    if (f.same_as && !group) plan_.same_as = *f.same_as;
    if (f.ratio && !group) {
      auto other = made_.find(f.ratio->to);
      if (other != made_.end()) {
        auto lo = f.ratio->rule.at_least ? *f.ratio->rule.at_least : f.ratio->rule.min.value_or(0);
        auto hi = f.ratio->rule.at_most ? *f.ratio->rule.at_most : f.ratio->rule.max.value_or(1e9);
        plan_.ratios.push_back({&other->second, false, select(f.rows), f.ratio->fields, lo, hi, label});
      }
    }
    // Square pictures of the whole table, counted.
    if (!group && only_square(f.rows) && f.pictures && f.pictures->is) {
      plan_.square_pictures = static_cast<int>(*f.pictures->is);
      plan_.square_why = label;
      return;
    }
    if (!group && column_figure(f)) return;
    // Selections by page or rotation speak of pages and turned pictures as a whole.
    if (only_rotated(f.rows) && !group) {
      if (f.count && f.count->is) plan_.rotated_rows = static_cast<int>(*f.count->is);
      if (f.pictures && f.pictures->is) plan_.rotated_pictures = static_cast<int>(*f.pictures->is);
      plan_.rotated_why = label;
      return;
    }
    // Figures over whole pages, or over all rows (which the first page used
    // must reach, and every page must keep).
    std::vector<PageSpec*> specs;
    bool page_only = only_pages(f.rows);
    if (page_only) {
      int p = f.rows.pages[0];
      if (p >= 1 && p <= static_cast<int>(plan_.pages.size())) specs.push_back(&plan_.pages[p - 1]);
    } else if (f.rows.all() && f.per == Figure::Per::page) {
      for (auto& p : plan_.pages) specs.push_back(&p);
    } else if (f.rows.all()) {
      specs.push_back(&plan_.whole);
    }
    for (PageSpec* spec : specs) {
      if (!group) {
        if (f.count && f.count->is && page_only) spec->rows = static_cast<int>(*f.count->is);
        if (f.pictures && f.pictures->is && page_only) spec->pictures = static_cast<int>(*f.pictures->is);
        if (f.reach) {
          spec->reach_x = f.reach->first;
          spec->reach_y = f.reach->second;
          spec->why.push_back(label);
        }
        if (f.min_gap) spec->gap = *f.min_gap;
        if (f.coverage && f.coverage->is && page_only) {
          spec->coverage = *f.coverage->is;
          spec->coverage_tolerance = f.coverage->tolerance;
        }
      }
      for (const auto& [m, r] : f.values)
        if (m == Measure::x || m == Measure::y || m == Measure::x_end || m == Measure::y_end)
          page_rule(*spec, m, r, label, group, true);
    }
    if (!group && !f.rows.where.empty() && f.rows.where.size() == 1 && f.count && f.count->is &&
        offset_measure(f.rows.where[0].first) && f.rows.where[0].second.op != Condition::ne) {
      Selector place = f.rows;
      place.where.clear();
      if (structural(place)) {
        Plan::Quota q{select(place), f.rows.where[0].first, f.rows.where[0].second, static_cast<int>(*f.count->is), {}, label};
        for (const auto& [m, r] : f.values)
          if (offset_measure(m)) q.rules.push_back({m, r});
        plan_.quotas.push_back(std::move(q));
        return;
      }
    }
    if (!structural(f.rows)) return;
    std::vector<int> rows = select(f.rows);
    if (rows.empty()) return;
    per_list_ = f.per == Figure::Per::list;
    if (!group && f.compare && f.compare->with.size() == 1 && f.compare->agree.is)
      if (auto other = made_.find(f.compare->with[0]); other != made_.end())
        plan_.likenesses.push_back({&other->second, rows, f.compare->fields, static_cast<int>(*f.compare->agree.is),
                                    f.compare->differences, label});
    if (!group && f.two_decimal_offsets && f.two_decimal_offsets->is)
      plan_.two_decimals = Plan::TwoDecimals{rows, static_cast<int>(*f.two_decimal_offsets->is), label};
    if (f.multi_page_lists && f.multi_page_lists->is && !group)
      plan_.spreads.push_back({by_list(rows), std::nullopt, static_cast<int>(*f.multi_page_lists->is), {}, label});
    if (f.half_pixel && *f.half_pixel != HalfPixel::broken)
      for (int r : rows) {
        OffsetSlot& s = plan_.offsets[plan_.rows[r].offsets];
        if (*f.half_pixel != HalfPixel::y_only) s.half_x = true;
        if (*f.half_pixel != HalfPixel::x_only) s.half_y = true;
      }
    if (f.half_pixel == HalfPixel::broken && !group) {
      plan_.break_half_rows = rows;
      plan_.break_half_why = label;
    }
    for (const auto& [m, r] : f.values) values(m, r, rows, label, group);
  }

  void values(Measure m, const ValueRule& r, const std::vector<int>& rows, const std::string& label, bool group) {
    double lo = r.at_least ? *r.at_least : -1e18, hi = r.at_most ? *r.at_most : 1e18;
    if (r.is) lo = std::max(lo, *r.is - r.tolerance), hi = std::min(hi, *r.is + r.tolerance);
    if (r.min) lo = std::max(lo, *r.min - r.tolerance);
    if (r.max) hi = std::min(hi, *r.max + r.tolerance);
    bool bounded = lo > -1e17 || hi < 1e17;
    auto attain = [&](double v) {
      if (!group) plan_.attains.push_back({m, v, rows, label});
    };
    if (m == Measure::width || m == Measure::height) {
      for (int row : rows) {
        PictureSlot& p = plan_.pictures[plan_.rows[row].picture];
        Limits& l = m == Measure::width ? p.width_limits : p.height_limits;
        if (bounded) l.meet(static_cast<long long>(std::ceil(lo - 1e-9)), static_cast<long long>(std::floor(hi + 1e-9)), label);
        if (r.parity) l.require_parity(*r.parity, label);
        if (r.step && *r.step == std::floor(*r.step) && r.step_from == std::floor(r.step_from))
          l.require_step(static_cast<long long>(*r.step), static_cast<long long>(r.step_from), label);
      }
      if (r.min) attain(*r.min);
      if (r.max) attain(*r.max);
      if (r.sequence && !group)
        for (std::size_t i = 0; i < rows.size() && i < r.sequence->size(); ++i) {
          Limits& l = m == Measure::width ? plan_.pictures[plan_.rows[rows[i]].picture].width_limits
                                          : plan_.pictures[plan_.rows[rows[i]].picture].height_limits;
          auto v = static_cast<long long>((*r.sequence)[i]);
          l.meet(v, v, label);
        }
      return;
    }
    if (m == Measure::rotated || m == Measure::page || m == Measure::x || m == Measure::y) {
      auto pin = [&](int row, double v) {
        PictureSlot& p = plan_.pictures[plan_.rows[row].picture];
        auto iv = static_cast<int>(v);
        if (m == Measure::rotated) p.rotated_pin = iv;
        if (m == Measure::page) p.page_pin = iv;
        if (m == Measure::x) p.x_pin = iv;
        if (m == Measure::y) p.y_pin = iv;
      };
      bool one_picture = true;
      for (int row : rows) one_picture = one_picture && plan_.rows[row].picture == plan_.rows[rows[0]].picture;
      if (r.is && (m == Measure::rotated || m == Measure::page || one_picture))
        for (int row : rows) pin(row, *r.is);
      if (r.sequence && !group)
        for (std::size_t i = 0; i < rows.size() && i < r.sequence->size(); ++i) pin(rows[i], (*r.sequence)[i]);
      if (m == Measure::page && bounded)
        for (int row : rows) {
          PictureSlot& p = plan_.pictures[plan_.rows[row].picture];
          p.page_lo = std::max(p.page_lo, static_cast<int>(std::ceil(lo)));
          p.page_hi = std::min(p.page_hi, static_cast<int>(std::floor(hi)));
        }
      if (m == Measure::page && !group && (r.min || r.max || r.distinct)) {
        Plan::PageSpread spread;
        spread.why = label;
        spread.groups = per_list_ ? by_list(rows) : std::vector<std::vector<int>>{rows};
        if (r.distinct) spread.distinct = static_cast<int>(*r.distinct);
        if (r.min) spread.reach_pages.push_back(static_cast<int>(*r.min));
        if (r.max) spread.reach_pages.push_back(static_cast<int>(*r.max));
        plan_.spreads.push_back(std::move(spread));
      }
      return;
    }
    if (m == Measure::anchor_inside) {
      if (r.is == 1)
        for (int row : rows) {
          auto& b = plan_.offsets[plan_.rows[row].offsets].bounds;
          b.push_back({Measure::left, -1e18, 0, label});
          b.push_back({Measure::right, 0, 1e18, label});
          b.push_back({Measure::bottom, -1e18, 0, label});
          b.push_back({Measure::top, 0, 1e18, label});
        }
      return;
    }
    if (!offset_measure(m)) return;
    for (int row : rows) {
      OffsetSlot& s = plan_.offsets[plan_.rows[row].offsets];
      if (bounded) s.bounds.push_back({m, lo, hi, label});
      if (r.step && (m == Measure::offset_x || m == Measure::offset_y))
        (m == Measure::offset_x ? s.grid_x : s.grid_y).push_back({hundredths(*r.step), hundredths(r.step_from), label});
    }
    if (r.min) attain(*r.min);
    if (r.max) attain(*r.max);
    if (r.step && r.every_residue && !group && (m == Measure::offset_x || m == Measure::offset_y))
      plan_.residues.push_back({m, hundredths(*r.step), hundredths(r.step_from), hundredths(*r.every_residue), rows, label});
    if (r.mean && !group) plan_.means.push_back({m, rows, *r.mean, r.tolerance, label});
    if (r.sequence && !group && (m == Measure::offset_x || m == Measure::offset_y))
      for (std::size_t i = 0; i < rows.size() && i < r.sequence->size(); ++i) {
        OffsetSlot& s = plan_.offsets[plan_.rows[rows[i]].offsets];
        (m == Measure::offset_x ? s.pin_x : s.pin_y) = hundredths((*r.sequence)[i]);
      }
  }

  // {"rows": {"page": 2, "where": {"x": {"ge": 1926}}}, "pictures": 13, "x": 1926}: a column;
  // {"rows": {"page": 2, "where": {"x": {"lt": 1926}}}, "y": {"at_least": 1713}}: the band beside it.
  bool column_figure(const Figure& f) {
    const Selector& s = f.rows;
    if (s.pages.size() != 1 || s.where.size() != 1 || s.where[0].first != Measure::x) return false;
    Selector rest = s;
    rest.pages.clear();
    rest.where.clear();
    if (!rest.all()) return false;
    const Condition& c = s.where[0].second;
    std::optional<double> x_is, y_from;
    for (const auto& [m, r] : f.values) {
      if (m == Measure::x && r.is) x_is = r.is;
      if (m == Measure::y && r.at_least) y_from = r.at_least;
    }
    bool column = c.op == Condition::ge && f.pictures && f.pictures->is && x_is && *x_is == c.value;
    bool band = c.op == Condition::lt && y_from;
    if (!column && !band) return false;
    Plan::Column* col = nullptr;
    for (auto& k : plan_.columns)
      if (k.page == s.pages[0]) col = &k;
    if (!col) {
      plan_.columns.push_back({s.pages[0], {}, {}, {}, f.label});
      col = &plan_.columns.back();
    }
    if (column) {
      col->x = static_cast<int>(c.value);
      col->pictures = static_cast<int>(*f.pictures->is);
    } else {
      col->band_y = static_cast<int>(*y_from);
    }
    return true;
  }

  // A table made before may state a ratio of its sizes to this one's.
  void ratios_from_others() {
    for (const auto& [id, t] : made_) {
      for (const auto& f : t.entry->figures) {
        if (!f.ratio || f.ratio->to != e_.id) continue;
        auto lo = f.ratio->rule.at_least ? *f.ratio->rule.at_least : f.ratio->rule.min.value_or(0);
        auto hi = f.ratio->rule.at_most ? *f.ratio->rule.at_most : f.ratio->rule.max.value_or(1e9);
        std::vector<int> rows;
        // The other table's selection names rows by key; take the same keys here.
        for (std::size_t i = 0; i < plan_.rows.size(); ++i)
          if (row_matches(f.rows, plan_.rows[i])) rows.push_back(static_cast<int>(i));
        plan_.ratios.push_back({&t, true, rows, f.ratio->fields, lo, hi, f.label});
      }
    }
  }

  std::vector<std::vector<int>> by_list(const std::vector<int>& rows) const {
    std::map<int, std::vector<int>> lists;
    for (int r : rows) lists[plan_.rows[r].list].push_back(r);
    std::vector<std::vector<int>> out;
    for (auto& [_, l] : lists) out.push_back(std::move(l));
    return out;
  }

  bool per_list_ = false;
  const Selector* given_ = nullptr;  // the stated figures see only the rows the table gives
  const TableEntry& e_;
  const Catalogue& c_;
  const LoadedTables& made_;
  Plan plan_;
};

}  // namespace

Plan make_plan(const TableEntry& entry, const Catalogue& catalogue, const LoadedTables& made) {
  return Planner(entry, catalogue, made).run();
}

}  // namespace startline::atlas
