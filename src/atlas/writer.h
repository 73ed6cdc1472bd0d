// The written layout of the table modules. Reading a module this wrote and
// writing it again gives the same bytes.
#pragma once

#include <string>

#include "atlas/tables.h"

namespace startline::atlas {

// An animation table: tab-indented, every path, row and list followed by a
// comma, offsets with a decimal point, a blank line before the closing brace,
// then the return of the table.
std::string write_action_table(const ActionTable& table);

// An icon atlas: assigned to its key of `GameConfig`, four blanks per level,
// one item to a line, all eight numbers whole. Throws std::invalid_argument
// for an offset that is not whole.
std::string write_icon_atlas(const IconAtlas& atlas);

// One row as the animation tables write it: "{ 1, 2, 3, 4, 5.0, 6.0, 0, 1 }".
std::string animation_row_text(const AtlasFrame& frame);
std::string icon_row_text(const AtlasFrame& frame);

}  // namespace startline::atlas
