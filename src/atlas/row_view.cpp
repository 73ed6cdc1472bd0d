/*
 * Flattens a loaded table into lists of rows: an animation table gives a list per key, an icon
 * atlas a list of one row per item. Rows point at the table's own id and frames, so the table must
 * outlive them and stay in place.
 */
#include "atlas/row_view.h"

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
  // Done last, once `out` has stopped growing: adding a list could move the others and leave these
  // pointers to their keys dangling.
  for (auto& l : out)
    for (auto& r : l.rows) r.key = &l.key;
  return out;
}

}  // namespace startline::atlas
