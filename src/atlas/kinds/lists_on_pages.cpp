// "lists_on_pages": the lists whose selected rows draw on so many pages are
// exactly the ones named: {"pages": 3, "are": ["attack1_right", ...]}. The
// synthesizer spreads the named lists over that many pages and keeps every
// other selected list off that number.
#include <algorithm>
#include <map>
#include <set>

#include "atlas/figure_eval.h"
#include "atlas/figure_kind.h"
#include "atlas/synth_plan.h"

namespace startline::atlas {

namespace {

// Groups the selected rows by table and key, counts the distinct pages of each list and compares
// that count with pages_ in both directions: a named list must have it and an unnamed one must
// not. check reports breaches through scope.emit, while steer turns the same split into two page
// spreads of the plan. The registered parser lets through only a page count of 1 or more and names
// that parse as animation keys.
class ListsOnPages : public Statement {
 public:
  ListsOnPages(int pages, std::vector<std::string> are) : pages_(pages), are_(std::move(are)) {}

  std::string stated() const override {
    std::string s = "lists_on_pages " + std::to_string(pages_) + ":";
    for (const auto& k : are_) s += " " + k;
    return s;
  }

  void check(const CheckScope& scope) const override {
    // The rows of each list in order, and the row that brings it onto its Nth page.
    std::map<std::pair<const std::string*, std::string>, std::vector<const RowView*>> lists;
    // The table is part of the key, so the same list name in two tables is judged twice. A list
    // enters the map with its first row, so rows.front() below has a row to give.
    for (const auto* r : scope.group.rows) lists[{r->table, *r->key}].push_back(r);
    std::set<std::string> seen;
    for (const auto& [list, rows] : lists) {
      std::set<int> pages;
      const RowView* nth = nullptr;
      // insert reports true only for a page new to the list, so nth is set once, when the set
      // grows to pages_. With pages_ 2 and rows on pages 0, 0, 1, 2 it is the third row; the
      // fourth then makes n 3, and an unnamed list passes.
      for (const auto* r : rows)
        if (pages.insert(r->frame->page).second && static_cast<int>(pages.size()) == pages_) nth = r;
      const bool named = std::count(are_.begin(), are_.end(), list.second) > 0;
      const int n = static_cast<int>(pages.size());
      if (named) seen.insert(list.second);
      if (named && n != pages_)
        scope.emit("the list draws on " + std::to_string(n) + " pages, not " + std::to_string(pages_), rows.front());
      else if (!named && n == pages_)
        scope.emit("the row brings " + list.second + " onto its page " + std::to_string(nth->frame->page) + ", so it draws on " +
                       std::to_string(pages_) + " pages, and it is not one of the lists said to",
                   nth);
    }
    // A group per list or per page holds only part of the selection, so a named list absent from
    // it is no breach there.
    const bool whole_lists = scope.figure.per == Figure::Per::all || scope.figure.per == Figure::Per::table;
    for (const auto& k : are_)
      if (whole_lists && !seen.count(k)) scope.emit("no selected row lies in " + k + ", one of the lists said to draw on " + std::to_string(pages_) + " pages", nullptr);
  }

  void steer(Steering& s) const override {
    if (s.group) return;
    const auto& rows = s.place_rows();
    if (rows.empty()) return;
    std::vector<std::vector<int>> named, others;
    // The lists hold indexes into plan.rows, and the first row's key stands for its whole list.
    for (auto& list : s.by_list(rows))
      (std::count(are_.begin(), are_.end(), s.plan.rows[list.front()].key) ? named : others).push_back(std::move(list));
    Plan::PageSpread on{std::move(named), pages_, std::nullopt, {}, s.figure.label};
    // Here the exact page count stays empty and pages_ goes in the last field, as the number these
    // lists must avoid.
    Plan::PageSpread off{std::move(others), std::nullopt, std::nullopt, {}, s.figure.label, pages_};
    if (!on.groups.empty()) s.plan.spreads.push_back(std::move(on));
    if (!off.groups.empty()) s.plan.spreads.push_back(std::move(off));
  }

 private:
  int pages_;
  std::vector<std::string> are_;
};

}  // namespace

void register_lists_on_pages(KindRegistry& registry) {
  registry.add("lists_on_pages", [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    const std::string& at = scope.where;
    // The size test together with the two contains tests also rejects an object with a further
    // key.
    if (!j.is_object() || j.size() != 2 || !j.contains("pages") || !j.contains("are"))
      json::fail(at, "lists_on_pages names the \"pages\" and the lists that \"are\" on so many");
    int pages = json::whole(j["pages"], at);
    if (pages < 1) json::fail(at, "pages: a list draws on one page at least");
    auto are = json::texts(j["are"], at);
    for (const auto& k : are)
      if (!AnimationKey::parse(k)) json::fail(at, "are: '" + k + "' is not an animation key");
    return std::make_shared<ListsOnPages>(pages, std::move(are));
  });
}

}  // namespace startline::atlas
