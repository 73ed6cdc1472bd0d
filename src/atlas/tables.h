// The two kinds of sprite-sheet table: `ActionTable` (one character's
// animations) and `IconAtlas` (one picture per item), and how their modules,
// names and pages are named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/frame.h"

namespace startline::atlas {

// Which keys an animation table holds: every facing of these actions.
enum class KeySet { monster, stand_and_run, hair };

std::string_view to_string(KeySet set);
std::optional<KeySet> parse_key_set(std::string_view text);
std::vector<ActionName> actions_of(KeySet set);
// All keys of the set in the order the tables hold them.
std::vector<AnimationKey> keys_of(KeySet set);

struct AnimationList {
  AnimationKey key;
  std::vector<AtlasFrame> frames;
};

struct ActionTable {
  std::string name;                 // the module's local name: "Action_Monster_9452"
  std::vector<std::string> paths;   // page files, page n at paths[n - 1]
  std::vector<AnimationList> lists; // in the module's order

  // The frames under a key; nullptr when the table has no such key (which is
  // not the same as an empty list).
  const std::vector<AtlasFrame>* find(AnimationKey key) const;
  std::vector<AtlasFrame>* find(AnimationKey key);
  const std::vector<AtlasFrame>* find(std::string_view key) const;
  // The page file a row is cut from; throws std::out_of_range for a page
  // outside `paths`.
  const std::string& page_file(const AtlasFrame& frame) const;
  std::size_t row_count() const;
};

struct IconEntry {
  int item = 0;  // key "i" followed by this number
  AtlasFrame frame;
};

struct IconAtlas {
  std::string slot;                 // key of `GameConfig`: "Icon_Items"
  std::vector<std::string> paths;
  std::vector<IconEntry> items;     // in the module's order

  const AtlasFrame* find(int item) const;
  const std::string& page_file(const AtlasFrame& frame) const;
};

// "i10251" <-> 10251.
std::string item_key(int item);
std::optional<int> parse_item_key(std::string_view key);

// Module paths and the names derived from them.
enum class TableKind { monster, hair, icons };
std::string_view to_string(TableKind kind);
std::optional<TableKind> parse_table_kind(std::string_view text);

// "config/action/monster/<id>", "config/action/hair/<id>", "UI/itemIcon/<id>".
std::string module_path(TableKind kind, std::string_view id);
// The kind a module path names, and its id; nothing for another path.
struct ModuleName {
  TableKind kind;
  std::string id;
};
std::optional<ModuleName> parse_module_path(std::string_view module);
// "Action_Monster_<id>", "Action_douli_<id>"; for an icon atlas the key of
// `GameConfig`, "Icon_<id>".
std::string table_name(TableKind kind, std::string_view id);
// Page n of an animation table: "resource/action/monster/<id>_<n>.pvr.ccz",
// "resource/action/hair/<id>_<n>.pvr.ccz"; of an icon atlas
// "UI/itemIcon/<id>_<n>.png".
std::string page_path(TableKind kind, std::string_view id, int page);

}  // namespace startline::atlas
