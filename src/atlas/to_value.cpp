/*
 * Turns the typed tables into script tables. The page list goes in first under `paths`, then one
 * entry per animation list or icon item, and each frame passes through `row_value`, which gives
 * eight positional values.
 */
#include "atlas/to_value.h"

namespace startline::atlas {

namespace {

using script::Table;
using script::Value;

Value paths_value(const std::vector<std::string>& paths) {
  auto list = Table::make();
  list->reserve(paths.size(), 0);
  for (const auto& p : paths) list->push(Value(p));
  return Value(list);
}

// Whole fields are integers; offsets are floats in the animation tables and
// integers in the icon atlases, as each writes them.
Value row_value(const AtlasFrame& f, bool whole_offsets) {
  // The offset 5.0 becomes the integer 5 for an icon atlas and stays the float 5.0 for an
  // animation table.
  auto offset = [&](double v) { return whole_offsets ? Value::integer(v) : Value(v); };
  auto row = Table::make();
  row->reserve(8, 0);
  for (Value v : {Value(f.x), Value(f.y), Value(f.width), Value(f.height), offset(f.offset_x), offset(f.offset_y),
                  Value(f.rotated), Value(f.page)})
    row->push(std::move(v));
  return Value(row);
}

}  // namespace

Value action_table_to_value(const ActionTable& table) {
  auto t = Table::make();
  // The extra slot is for `paths`: three lists need room for four keys.
  t->reserve(0, table.lists.size() + 1);
  t->set("paths", paths_value(table.paths));
  for (const auto& list : table.lists) {
    auto rows = Table::make();
    rows->reserve(list.frames.size(), 0);
    for (const auto& f : list.frames) rows->push(row_value(f, false));
    t->set(Value(list.key.text()), Value(rows));
  }
  return Value(t);
}

Value icon_atlas_to_value(const IconAtlas& atlas) {
  auto t = Table::make();
  t->reserve(0, atlas.items.size() + 1);
  t->set("paths", paths_value(atlas.paths));
  // An item holds its row directly, where an animation key holds a list of rows.
  for (const auto& e : atlas.items) t->set(Value(item_key(e.item)), row_value(e.frame, true));
  return Value(t);
}

}  // namespace startline::atlas
