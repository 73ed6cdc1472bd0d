// The rules every table of the format keeps, whatever its catalogue entry says.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <tuple>

#include "atlas/checker.h"
#include "atlas/figure_eval.h"
#include "atlas/row_view.h"
#include "atlas/writer.h"

namespace startline::atlas {

namespace {

// Rectangle ends are exclusive, so an end of exactly 2048 still passes: x 2000 with width 48 fits,
// width 49 does not.
constexpr int kPageBound = 2048;
constexpr int kGap = 2;

// Runs the rules over one table and collects what fails in out_; a failed rule does not stop the
// next. It holds references to the caller's table and entry, so both must outlive the object.
class Rules {
 public:
  explicit Rules(const LoadedTable& t) : t_(t), e_(*t.entry) {}

  std::vector<Finding> run() {
    // Comes first because rows() and repeats() read lists_, and repeats() also keeps pointers to
    // its rows.
    lists_ = lists_of(t_);
    if (t_.action) {
      pages(t_.action->paths, true);
      keys();
      rows(true);
      attack2();
      ready();
      repeats();
    } else {
      pages(t_.icons->paths, false);
      items();
      rows(false);
    }
    forms();
    layout();
    return std::move(out_);
  }

 private:
  void add(const std::string& figure, const std::string& message, const std::string& key = "", int row = 0) {
    out_.push_back({e_.id, key, row, figure, message, ""});
  }
  void add_row(const std::string& figure, const std::string& message, const RowView& r) {
    add(figure, message, *r.key, r.anim ? r.position : 0);
  }

  std::string frame_text(const AtlasFrame& f) const {
    return t_.action ? animation_row_text(f) : icon_row_text_safe(f);
  }
  static std::string icon_row_text_safe(const AtlasFrame& f) {
    try {
      return icon_row_text(f);
    } catch (const std::exception&) {
      return animation_row_text(f);
    }
  }

  void pages(const std::vector<std::string>& paths, bool animation) {
    if (paths != e_.pages) {
      std::string want, have;
      for (const auto& p : e_.pages) want += (want.empty() ? "" : ", ") + p;
      for (const auto& p : paths) have += (have.empty() ? "" : ", ") + p;
      add("pages", "paths lists " + have + "; the catalogue names " + want);
    }
    if (!animation) return;
    if (paths.empty() || paths.size() > 5) add("pages", "a table has 1 to 5 pages, not " + std::to_string(paths.size()));
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // Page numbers count from 1 while paths is indexed from 0: paths[0] must be the name
      // page_path gives for page 1.
      std::string expected = page_path(e_.kind, e_.id, static_cast<int>(i + 1));
      if (paths[i] != expected)
        add("page names", "page " + std::to_string(i + 1) + " is \"" + paths[i] + "\", not \"" + expected + "\"");
    }
  }

  void keys() {
    std::vector<AnimationKey> want = e_.key_list();
    std::vector<AnimationKey> have;
    for (const auto& l : t_.action->lists) have.push_back(l.key);
    for (const auto& k : have)
      if (std::find(want.begin(), want.end(), k) == want.end())
        add("key set", "the key lies outside the " + std::string(to_string(e_.keys)) + " key set", k.text());
    for (const auto& k : want)
      if (std::find(have.begin(), have.end(), k) == have.end()) add("key set", "the key is missing", k.text());
    // Only keys of the set take part in the order test, so a stray key is not reported a second
    // time and does not upset its neighbours. Each key is compared with the one before it: for
    // keys that sort as a, b, c, the order b, c, a reports only a.
    std::vector<AnimationKey> known;
    for (const auto& k : have)
      if (std::find(want.begin(), want.end(), k) != want.end()) known.push_back(k);
    for (std::size_t i = 1; i < known.size(); ++i)
      if (known[i] < known[i - 1])
        add("key order", "the key stands after " + known[i - 1].text() + ", out of the table's order",
            known[i].text());
    for (const auto& l : t_.action->lists) {
      int want_rows = e_.rows_of(l.key);
      if (std::find(want.begin(), want.end(), l.key) != want.end() && static_cast<int>(l.frames.size()) != want_rows)
        add("rows per list", "the list holds " + std::to_string(l.frames.size()) + " rows, not " + std::to_string(want_rows),
            l.key.text());
    }
  }

  // Sets answer which items are extra or missing; the vector keeps the table's order for the last
  // loop, where 3, 7, 5 reports 5 as standing after 7.
  void items() {
    std::vector<int> want = e_.item_list();
    std::vector<int> have;
    for (const auto& e : t_.icons->items) have.push_back(e.item);
    std::set<int> want_set(want.begin(), want.end());
    for (int i : have)
      if (!want_set.count(i)) add("items", "the item is not one of " + item_key(e_.items.first) + " to " + item_key(e_.items.second), item_key(i));
    std::set<int> have_set(have.begin(), have.end());
    for (int i : want)
      if (!have_set.count(i)) add("items", "the item is missing", item_key(i));
    for (std::size_t i = 1; i < have.size(); ++i)
      if (have[i] < have[i - 1]) add("item order", "the item stands after " + item_key(have[i - 1]), item_key(have[i]));
  }

  // First tests each row alone, then compares the pictures of each page in pairs. Only rows with
  // valid numbers reach the second part, and only they count as using a page.
  void rows(bool animation) {
    const int page_total = static_cast<int>(animation ? t_.action->paths.size() : t_.icons->paths.size());
    std::map<int, std::vector<std::pair<PageRect, const RowView*>>> by_page;
    std::set<int> used;
    for (const auto& l : lists_)
      for (const auto& r : l.rows) {
        const AtlasFrame& f = *r.frame;
        bool valid = true;
        if (f.x < 0 || f.y < 0) add_row("rectangle", "x and y are at least 0", r), valid = false;
        if (f.width < 1 || f.height < 1) add_row("rectangle", "width and height are at least 1", r), valid = false;
        if (f.rotated != 0 && f.rotated != 1) add_row("rotated", "rotated is " + std::to_string(f.rotated) + ", not 0 or 1", r), valid = false;
        if (f.page < 1 || f.page > page_total)
          add_row("page range", "page " + std::to_string(f.page) + " is not one of the " + std::to_string(page_total) + " pages", r), valid = false;
        if (!valid) continue;
        used.insert(f.page);
        PageRect rect = f.rect();
        // The record's own rule, for icons too; the page bound is the animation pages'.
        if (f.rotated == 1 && f.square()) add_row("no rotated square", "a square picture is turned", r);
        if (animation && (rect.x1 > kPageBound || rect.y1 > kPageBound))
          add_row("2048 bound", "the picture reaches " + std::to_string(rect.x1) + " x " + std::to_string(rect.y1) + ", beyond 2048", r);
        by_page[f.page].push_back({rect, &r});
      }
    if (animation)
      for (int p = 1; p <= page_total; ++p)
        if (!used.count(p)) add("page use", "page " + std::to_string(p) + " is named by no row");
    for (auto& [page, rects] : by_page) {
      // One entry per distinct rectangle: rows naming one picture are not neighbours.
      std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) {
        // The full ordering brings equal rectangles together, which std::unique needs because it
        // drops only neighbours; by x0 alone another rectangle could stand between two equal ones.
        // Which row then represents the picture is not fixed.
        return std::tie(a.first.x0, a.first.y0, a.first.x1, a.first.y1) < std::tie(b.first.x0, b.first.y0, b.first.x1, b.first.y1);
      });
      rects.erase(std::unique(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                  rects.end());
      std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
      for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
          const PageRect &a = rects[i].first, &b = rects[j].first;
          // With a.x1 = 100, a rectangle starting at 102 ends the inner loop, while one starting
          // at 101 is still looked at.
          if (b.x0 >= a.x1 + kGap) break;  // sorted by x0: nothing further can come closer along x
          if (a == b) continue;
          // Strict comparisons on exclusive ends: pictures that only touch share no pixel and fall
          // through to the gap tests with a distance of 0. Pictures sharing neither direction
          // stand diagonally, which no test here reports.
          bool share_x = a.x0 < b.x1 && b.x0 < a.x1, share_y = a.y0 < b.y1 && b.y0 < a.y1;
          const RowView& ra = *rects[i].second;
          const RowView& rb = *rects[j].second;
          std::string other = "page " + std::to_string(page) + ", " + place(rb);
          if (share_x && share_y) {
            add_row("no shared pixel", "the picture shares pixels with the one of " + other, ra);
          } else if (animation && share_y && std::max(b.x0 - a.x1, a.x0 - b.x1) < kGap) {
            add_row("2-pixel gap", "the picture lies " + std::to_string(std::max(b.x0 - a.x1, a.x0 - b.x1)) +
                                       " pixels beside the one of " + other + ", less than 2",
                    ra);
          } else if (animation && share_x && std::max(b.y0 - a.y1, a.y0 - b.y1) < kGap) {
            // The x order does not tell which picture is higher, so both differences are taken: y
            // 0 to 50 against 51 to 80 gives max(1, -80) = 1.
            add_row("2-pixel gap", "the picture lies " + std::to_string(std::max(b.y0 - a.y1, a.y0 - b.y1)) +
                                       " pixels above or below the one of " + other + ", less than 2",
                    ra);
          }
        }
    }
  }

  static std::string place(const RowView& r) {
    return r.anim ? *r.key + " row " + std::to_string(r.position) : *r.key;
  }

  const std::vector<AtlasFrame>* list(ActionName a, Facing f) const { return t_.action->find(AnimationKey{a, f}); }

  void attack2() {
    if (e_.keys == KeySet::stand_and_run) return;
    // This finding concerns the entry, not the rows: it comes up whatever the lists hold, and the
    // facings are still checked after it.
    if (e_.kind == TableKind::monster && e_.attack2 != Attack2::copy && e_.attack2 != Attack2::first_row)
      add("attack2 rule", "a monster table's attack2 copies attack1 or holds its first row");
    for (Facing f : kFacings) {
      const auto* a1 = list(ActionName::attack1, f);
      const auto* a2 = list(ActionName::attack2, f);
      // Without both lists there is nothing to compare; a missing key of the table's set has been
      // reported by keys().
      if (!a1 || !a2) continue;
      std::string key = AnimationKey{ActionName::attack2, f}.text();
      if (e_.attack2 == Attack2::copy && *a1 != *a2)
        add("attack2 rule", "the list does not repeat attack1_" + std::string(to_string(f)) + " row for row", key);
      // The order of the tests matters: the size and empty checks come before both front() calls,
      // which need a row to read.
      if (e_.attack2 == Attack2::first_row && (a2->size() != 1 || a1->empty() || a2->front() != a1->front()))
        add("attack2 rule", "the list is not the one first row of attack1_" + std::string(to_string(f)), key);
      // Monster tables are held to this whatever rule the entry names. It compares by same_picture
      // rather than ==, and the finding gives the row, counted from 1.
      if (e_.kind == TableKind::monster)
        for (std::size_t i = 0; i < a2->size(); ++i) {
          bool found = false;
          for (const auto& r : *a1) found = found || r.same_picture((*a2)[i]);
          if (!found) add("attack2 rule", "the picture is not one of attack1's", key, static_cast<int>(i + 1));
        }
    }
  }

  void ready() {
    if (!e_.ready_first_row) return;
    for (Facing f : kFacings) {
      const auto* a1 = list(ActionName::attack1, f);
      const auto* rd = list(ActionName::ready, f);
      if (!a1 || !rd) continue;
      // As with attack2's first_row rule, the size and empty tests guard the front() calls.
      if (rd->size() != 1 || a1->empty() || rd->front() != a1->front())
        add("hair rule", "the list is not the one first row of attack1_" + std::string(to_string(f)),
            AnimationKey{ActionName::ready, f}.text());
    }
  }

  // Rows naming one picture must be tied by the attack2 rule, the hair rule
  // or a declared repeat; declared repeats must hold.
  void repeats() {
    std::map<std::pair<std::string, int>, const RowView*> at;
    for (const auto& l : lists_)
      for (const auto& r : l.rows) at[{l.key, r.position}] = &r;
    // Tied rows form a tree through parent; a row absent from the map is its own root. Two rows
    // may share a picture when their roots are equal, so ties carry over: if attack2 row 1 and
    // ready row 1 are both tied to attack1 row 1, all three may name one picture.
    std::map<const RowView*, const RowView*> parent;
    std::function<const RowView*(const RowView*)> root = [&](const RowView* r) {
      auto it = parent.find(r);
      if (it == parent.end() || it->second == r) return r;
      return it->second = root(it->second);
    };
    // Tying two rows that already share a root makes that root its own parent; root() tests for
    // this and stops there rather than recursing forever.
    auto tie = [&](const RowView* a, const RowView* b) { parent[root(a)] = root(b); };
    // No positions means the whole list. A position past the list's end becomes null rather than
    // being left out, so that target and source stay paired by index: positions 1 and 9 of a 4-row
    // list give row 1 and null.
    auto rows_of = [&](const RowRange& range) {
      std::vector<const RowView*> out;
      const ListView* l = nullptr;
      for (const auto& x : lists_)
        if (x.key == range.key) l = &x;
      if (!l) return out;
      if (range.positions.empty())
        for (const auto& r : l->rows) out.push_back(&r);
      else
        for (int p : range.positions) out.push_back(p >= 1 && p <= static_cast<int>(l->rows.size()) ? &l->rows[p - 1] : nullptr);
      return out;
    };
    // Pairs target and source rows by index, tests each pair when check is set, and ties them.
    // check is off for the attack2 and hair rules, which attack2() and ready() test themselves;
    // those need only the ties.
    auto declare = [&](const std::string& label, Repeat::Same same, const std::vector<Measure>& fields, bool own,
                       const RowRange& target, const RowRange& source, bool check,
                       const std::vector<std::pair<Measure, double>>& apart = {}) {
      auto a = rows_of(target), b = rows_of(source);
      // With unequal counts the pairing by index means nothing, so no row is compared or tied.
      if (check && a.size() != b.size()) {
        add(label, "names " + std::to_string(a.size()) + " rows where its source names " + std::to_string(b.size()), target.key);
        return;
      }
      for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!a[i] || !b[i]) {
          if (check) add(label, "names a row the list does not hold", target.key);
          continue;
        }
        const AtlasFrame &x = *a[i]->frame, &y = *b[i]->frame;
        bool holds = true;
        if (same == Repeat::Same::row) holds = x == y;
        else if (same == Repeat::Same::picture) holds = x.same_picture(y);
        else {
          for (Measure m : fields) holds = holds && measure(m, x) == measure(m, y);
          if (own && x.same_picture(y)) holds = false;
        }
        if (check && !holds) add_row(label, "the row does not repeat " + place(*b[i]) + " as declared", *a[i]);
        for (const auto& [m, d] : apart) {
          double gap = std::abs(measure(m, x) - measure(m, y));
          // Tested only on pairs that hold, as a broken pair has its finding already. The gap is
          // absolute: 3 against 8 and 8 against 3 both give 5.
          if (check && holds && std::abs(gap - d) > 1e-7)
            add_row(label, std::string(to_string(m)) + " lies " + number_text(gap) + " from " + place(*b[i]) + "'s, not " +
                               number_text(d), *a[i]);
        }
        // Equal fields do not make one picture, so they tie nothing. Row and picture repeats tie
        // even when they fail: a row repeat whose picture matches but which differs elsewhere is
        // reported above, and not again as an undeclared repeat.
        if (same != Repeat::Same::fields) tie(a[i], b[i]);
      }
    };
    for (Facing f : kFacings) {
      std::string fa = std::string(to_string(f));
      if (e_.attack2 == Attack2::copy) declare("attack2 rule", Repeat::Same::row, {}, false, {"attack2_" + fa, {}}, {"attack1_" + fa, {}}, false);
      if (e_.attack2 == Attack2::first_row) declare("attack2 rule", Repeat::Same::row, {}, false, {"attack2_" + fa, {1}}, {"attack1_" + fa, {1}}, false);
      if (e_.ready_first_row) declare("hair rule", Repeat::Same::row, {}, false, {"ready_" + fa, {1}}, {"attack1_" + fa, {1}}, false);
    }
    for (const auto& rep : e_.repeats)
      for (const auto& [target, source] : expand_repeat(rep))
        declare(rep.label, rep.same, rep.fields, rep.own_picture, target, source, true, rep.apart);

    std::map<std::tuple<int, int, int, int, int, int>, std::vector<const RowView*>> by_picture;
    for (const auto& l : lists_)
      for (const auto& r : l.rows) {
        const AtlasFrame& f = *r.frame;
        by_picture[{f.x, f.y, f.width, f.height, f.rotated, f.page}].push_back(&r);
      }
    // Comparing each row with the first of its picture is enough, since rows with equal roots are
    // all tied together.
    for (const auto& [_, rows] : by_picture)
      for (std::size_t i = 1; i < rows.size(); ++i)
        if (root(rows[i]) != root(rows[0]))
          add_row("repeated pictures", "the picture of " + place(*rows[0]) + " is named again, and no repeat declares it", *rows[i]);
  }

  void forms() {
    for (const auto& f : t_.forms) add("number forms", f.message, f.key, f.row);
  }

  // Writes the table anew and compares the result with t_.text byte for byte; a table that carries
  // no text is not tested.
  void layout() {
    if (!t_.text) return;
    std::string expected;
    try {
      expected = t_.action ? write_action_table(*t_.action) : write_icon_atlas(*t_.icons);
    } catch (const std::exception& e) {
      add("written layout", std::string("the table cannot be written in its layout: ") + e.what());
      return;
    }
    if (expected == *t_.text) return;
    const std::string& have = *t_.text;
    std::size_t line = 1, start = 0;
    std::size_t i = 0;
    while (i < have.size() && i < expected.size() && have[i] == expected[i]) {
      if (have[i] == '\n') ++line, start = i + 1;
      ++i;
    }
    auto line_at = [&](const std::string& s) {
      if (start >= s.size()) return std::string("(end of file)");
      auto end = s.find('\n', start);
      return "'" + s.substr(start, end == std::string::npos ? std::string::npos : end - start) + "'";
    };
    add("written layout", "line " + std::to_string(line) + " reads " + line_at(have) + " where the layout writes " + line_at(expected));
  }

  const LoadedTable& t_;
  const TableEntry& e_;
  std::vector<ListView> lists_;
  std::vector<Finding> out_;
};

}  // namespace

std::vector<Finding> check_format(const LoadedTable& table) { return Rules(table).run(); }

}  // namespace startline::atlas
