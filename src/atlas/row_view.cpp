#include "atlas/row_view.h"

#include <algorithm>

namespace startline::atlas {

std::vector<ListView> lists_of(const LoadedTable& t) {
  std::vector<ListView> out;
  const std::string* id = &t.entry->id;
  if (t.action) {
    for (const auto& l : t.action->lists) {
      ListView v{id, l.key.text(), l.key, 0, {}};
      out.push_back(std::move(v));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto& frames = t.action->lists[i].frames;
      for (std::size_t r = 0; r < frames.size(); ++r)
        out[i].rows.push_back({id, nullptr, out[i].anim, 0, static_cast<int>(r + 1), static_cast<int>(i), &frames[r]});
    }
  } else if (t.icons) {
    for (const auto& e : t.icons->items) out.push_back({id, item_key(e.item), std::nullopt, e.item, {}});
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i].rows.push_back({id, nullptr, std::nullopt, out[i].item, 1, static_cast<int>(i), &t.icons->items[i].frame});
  }
  for (auto& l : out)
    for (auto& r : l.rows) r.key = &l.key;
  return out;
}

namespace {
template <class T>
bool in(const std::vector<T>& v, const T& x) {
  return v.empty() || std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

bool list_matches(const Selector& s, const ListView& l) {
  if (!in(s.keys, l.key)) return false;
  if (!s.actions.empty() && (!l.anim || !in(s.actions, l.anim->action))) return false;
  if (!s.facings.empty() && (!l.anim || !in(s.facings, l.anim->facing))) return false;
  if (s.items && (l.item < s.items->first || l.item > s.items->second)) return false;
  return true;
}

bool row_matches(const Selector& s, const ListView& l, const RowView& r) {
  if (!list_matches(s, l)) return false;
  if (!s.positions.empty()) {
    bool hit = false;
    for (auto [a, b] : s.positions) hit = hit || (r.position >= a && r.position <= b);
    if (!hit) return false;
  }
  if (!in(s.pages, r.frame->page)) return false;
  if (s.rotated && r.frame->rotated != *s.rotated) return false;
  for (const auto& [m, c] : s.where)
    if (!c.holds(r.value(m))) return false;
  if (s.except && row_matches(*s.except, l, r)) return false;
  return true;
}

}  // namespace startline::atlas
