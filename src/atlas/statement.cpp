/*
 * Finds rows across the loaded tables and reports broken rules for the statements. ListIndex fills
 * its maps on first request, the key lookup and the holders both building on the lists from `of`.
 * The maps are keyed by table address and their results point into the stored lists, so tables
 * must not move while an index is in use.
 */
#include "atlas/statement.h"

#include "atlas/figure_eval.h"

namespace startline::atlas {

const std::vector<ListView>& ListIndex::of(const LoadedTable& table) {
  auto it = lists_.find(&table);
  if (it == lists_.end()) it = lists_.emplace(&table, lists_of(table)).first;
  return it->second;
}

const ListView* ListIndex::find(const LoadedTable& table, const std::string& key) {
  auto it = by_key_.find(&table);
  if (it == by_key_.end()) {
    std::map<std::string, const ListView*> keys;
    // On a repeated key emplace keeps the first list.
    for (const auto& l : of(table)) keys.emplace(l.key, &l);
    it = by_key_.emplace(&table, std::move(keys)).first;
  }
  auto l = it->second.find(key);
  return l == it->second.end() ? nullptr : l->second;
}

const RowView* ListIndex::same_place(const LoadedTable& table, const RowView& row) {
  const ListView* l = find(table, *row.key);
  // Positions count from 1, so a list of 3 rows has a row for position 3 and none for 4.
  if (!l || static_cast<int>(l->rows.size()) < row.position) return nullptr;
  return &l->rows[static_cast<std::size_t>(row.position - 1)];
}

const std::vector<const std::string*>& ListIndex::holders(const LoadedTables& all, const AtlasFrame& row) {
  if (!holders_) {
    holders_.emplace();
    for (const auto& [id, table] : all)
      for (const auto& l : of(table))
        for (const auto& r : l.rows) {
          auto& ids = (*holders_)[numbers(*r.frame)];
          // The rows of one table come in one run, so comparing with the last id is enough to
          // enter each table once.
          if (ids.empty() || ids.back() != &table.entry->id) ids.push_back(&table.entry->id);
        }
  }
  static const std::vector<const std::string*> none;
  auto it = holders_->find(numbers(row));
  return it == holders_->end() ? none : it->second;
}

void CheckScope::whole(const ValueRule& rule, const std::string& what, double value) const {
  apply_rule(rule, what, {Sample{value, nullptr}}, emit);
}

const LoadedTable* CheckScope::other(const std::string& id) const {
  auto it = all.find(id);
  if (it != all.end()) return &it->second;
  emit("table " + id + " is not loaded", nullptr);
  return nullptr;
}

}  // namespace startline::atlas
