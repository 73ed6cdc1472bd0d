// Reading a table module's text straight into typed rows, without building the
// script values of every row. It takes the module forms the tables are written
// in (`local NAME = TABLE` then `return NAME`, or `return TABLE`; for an icon
// atlas `GameConfig.SLOT = TABLE`) with their numbers in the written form, and
// declines everything else: such a module is left to the data-module reader
// and the conversion of its value, whose errors and notes name file, line,
// key and row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "atlas/tables.h"

namespace startline::atlas {

// `module` names the table ("config/action/monster/9421"), as for the
// conversion of its value.
std::optional<ActionTable> read_action_text(std::string_view text, const std::string& module);
// The module must store the atlas under the key of `GameConfig` its path
// names ("UI/itemIcon/Items": `Icon_Items`).
std::optional<IconAtlas> read_icon_text(std::string_view text, const std::string& module);

}  // namespace startline::atlas
