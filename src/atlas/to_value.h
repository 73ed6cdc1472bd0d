// The typed tables as scripts see them: the value the data-module reader gives
// for a module that holds the table in the written form.
#pragma once

#include "atlas/tables.h"
#include "platform/script/value.h"

namespace startline::atlas {

// The module's table: `paths` first, then the lists in the table's order.
script::Value action_table_to_value(const ActionTable& table);
// What the module stores in `GameConfig`: `paths` first, then the items.
script::Value icon_atlas_to_value(const IconAtlas& atlas);

}  // namespace startline::atlas
