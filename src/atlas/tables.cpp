/*
 * Finds frames in loaded tables and holds the fixed spellings of key sets, kinds, item keys,
 * modules and pages. The enum parsers compare the text with what to_string() gives, so each
 * spelling is written once. Lookups scan the vectors in order and return pointers or references
 * into them, which last only while those vectors are unchanged.
 */
#include "atlas/tables.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace startline::atlas {

// A new value needs a case here and in actions_of(), and a place in the list that parse_key_set()
// tries.
std::string_view to_string(KeySet set) {
  switch (set) {
    case KeySet::monster: return "monster";
    case KeySet::stand_and_run: return "stand_and_run";
    case KeySet::hair: return "hair";
  }
  return "?";
}

// Only real values are tried, so the fallback text "?" never parses.
std::optional<KeySet> parse_key_set(std::string_view text) {
  for (KeySet s : {KeySet::monster, KeySet::stand_and_run, KeySet::hair})
    if (to_string(s) == text) return s;
  return std::nullopt;
}

std::vector<ActionName> actions_of(KeySet set) {
  using A = ActionName;
  switch (set) {
    case KeySet::monster: return {A::stand, A::run, A::attack1, A::attack2};
    case KeySet::stand_and_run: return {A::stand, A::run};
    case KeySet::hair: return {A::stand, A::run, A::ready, A::attack1, A::attack2, A::dead};
  }
  return {};
}

// Actions form the outer loop: all facings of `stand` come first, then all of `run`, and so on.
// Changing the order in actions_of() or kFacings changes the order of the keys.
std::vector<AnimationKey> keys_of(KeySet set) {
  std::vector<AnimationKey> keys;
  for (ActionName a : actions_of(set))
    for (Facing f : kFacings) keys.push_back({a, f});
  return keys;
}

// If a key occurs twice, the first list wins.
const std::vector<AtlasFrame>* ActionTable::find(AnimationKey key) const {
  for (const auto& list : lists)
    if (list.key == key) return &list.frames;
  return nullptr;
}

std::vector<AtlasFrame>* ActionTable::find(AnimationKey key) {
  for (auto& list : lists)
    if (list.key == key) return &list.frames;
  return nullptr;
}

// Text that is no valid key gives nullptr, the same answer as a valid key the table lacks.
const std::vector<AtlasFrame>* ActionTable::find(std::string_view key) const {
  auto parsed = AnimationKey::parse(key);
  return parsed ? find(*parsed) : nullptr;
}

namespace {
// Pages count from 1, so page 1 is paths[0]. Testing for less than 1 comes before the cast, which
// would turn a negative page into a huge unsigned number.
const std::string& page_of(const std::vector<std::string>& paths, const AtlasFrame& frame) {
  if (frame.page < 1 || static_cast<std::size_t>(frame.page) > paths.size())
    throw std::out_of_range("page " + std::to_string(frame.page) + " is not one of the " +
                            std::to_string(paths.size()) + " pages");
  return paths[static_cast<std::size_t>(frame.page) - 1];
}
}  // namespace

const std::string& ActionTable::page_file(const AtlasFrame& frame) const { return page_of(paths, frame); }

// Counts rows, not distinct pictures: a frame standing in two lists counts twice.
std::size_t ActionTable::row_count() const {
  std::size_t n = 0;
  for (const auto& list : lists) n += list.frames.size();
  return n;
}

const AtlasFrame* IconAtlas::find(int item) const {
  for (const auto& e : items)
    if (e.item == item) return &e.frame;
  return nullptr;
}

const std::string& IconAtlas::page_file(const AtlasFrame& frame) const { return page_of(paths, frame); }

std::string item_key(int item) { return "i" + std::to_string(item); }

// Takes only the plain spelling, so one item has one key: "i10251" gives 10251, while "i", "i0"
// and "i007" give nothing. The length limit leaves nine digits at most, which fit a 32-bit int.
std::optional<int> parse_item_key(std::string_view key) {
  if (key.size() < 2 || key[0] != 'i' || key[1] == '0' || key.size() > 10) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), value);
  // The end test refuses trailing characters, as in "i12x"; the sign test refuses "i-5", which
  // from_chars reads as -5.
  if (ec != std::errc() || end != key.data() + key.size() || value <= 0) return std::nullopt;
  return value;
}

std::string_view to_string(TableKind kind) {
  switch (kind) {
    case TableKind::monster: return "monster";
    case TableKind::hair: return "hair";
    case TableKind::icons: return "icons";
  }
  return "?";
}

std::optional<TableKind> parse_table_kind(std::string_view text) {
  for (TableKind k : {TableKind::monster, TableKind::hair, TableKind::icons})
    if (to_string(k) == text) return k;
  return std::nullopt;
}

namespace {
constexpr std::string_view kMonsterModules = "config/action/monster/";
constexpr std::string_view kHairModules = "config/action/hair/";
constexpr std::string_view kIconModules = "UI/itemIcon/";

// Refusing slashes and dots keeps an id to a single path component without an extension. The cast
// is needed because isalnum is undefined for negative char values.
bool plain_id(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}
}  // namespace

// Shares its prefixes with parse_module_path(), so the two undo each other for any id that
// plain_id() accepts.
std::string module_path(TableKind kind, std::string_view id) {
  switch (kind) {
    case TableKind::monster: return std::string(kMonsterModules) + std::string(id);
    case TableKind::hair: return std::string(kHairModules) + std::string(id);
    case TableKind::icons: return std::string(kIconModules) + std::string(id);
  }
  return {};
}

std::optional<ModuleName> parse_module_path(std::string_view module) {
  for (auto [prefix, kind] : {std::pair{kMonsterModules, TableKind::monster}, std::pair{kHairModules, TableKind::hair},
                              std::pair{kIconModules, TableKind::icons}}) {
    // On a module shorter than the prefix the first substr just yields less text and the
    // comparison fails, so the second, which would throw past the end, is reached only after a
    // match. "config/action/hair/12700" gives hair and "12700"; a bare prefix or a further folder
    // gives nothing.
    if (module.substr(0, prefix.size()) == prefix && plain_id(module.substr(prefix.size())))
      return ModuleName{kind, std::string(module.substr(prefix.size()))};
  }
  return std::nullopt;
}

// The hair prefix does not follow from the kind's own name, so it cannot be built from
// to_string().
std::string table_name(TableKind kind, std::string_view id) {
  switch (kind) {
    case TableKind::monster: return "Action_Monster_" + std::string(id);
    case TableKind::hair: return "Action_douli_" + std::string(id);
    case TableKind::icons: return "Icon_" + std::string(id);
  }
  return {};
}

// `page` counts from 1, as in AtlasFrame, and is written without padding: hair "12700", page 2,
// ends in "12700_2.pvr.ccz".
std::string page_path(TableKind kind, std::string_view id, int page) {
  std::string n = std::to_string(page);
  switch (kind) {
    case TableKind::monster: return "resource/action/monster/" + std::string(id) + "_" + n + ".pvr.ccz";
    case TableKind::hair: return "resource/action/hair/" + std::string(id) + "_" + n + ".pvr.ccz";
    case TableKind::icons: return "UI/itemIcon/" + std::string(id) + "_" + n + ".png";
  }
  return {};
}

}  // namespace startline::atlas
