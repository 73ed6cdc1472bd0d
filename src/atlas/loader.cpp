#include "atlas/loader.h"

#include <fstream>

#include "atlas/to_value.h"
#include "atlas/typed_reader.h"
#include "platform/script/reader.h"

namespace startline::atlas {

namespace {

// An animation table behind its module's cache entry. A script that requires
// the module gets the table's value made from it, and the cache keeps that
// value instead.
class CachedActionTable final : public script::Host::CompactModule {
 public:
  explicit CachedActionTable(ActionTable t) : table(std::move(t)) {}
  script::Value make_value() const override { return action_table_to_value(table); }
  const ActionTable table;
};

// The whole file in one read; nothing when it cannot be read, or when it is
// larger than any data module may be (the host's reader then says so).
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > script::kMaxDataModuleBytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return std::nullopt;
  return text;
}

// The text of a module that the host has not loaded yet and would read from a
// file; nothing when the host would find the module another way.
std::optional<std::string> unloaded_module_text(const script::Host& host, const std::string& module) {
  if (host.is_loaded(module) || !host.reads_from_file(module)) return std::nullopt;
  auto file = host.find_module_file(module);
  return file ? read_file(*file) : std::nullopt;
}

}  // namespace

// The typed reader takes the modules in their written form; anything else is
// loaded by the host's data-module reader, whose errors name file and line,
// and converted, with errors naming key and row.
ActionTable load_action_table(script::Host& host, const std::string& module, std::vector<FormIssue>* forms) {
  if (auto cached = std::dynamic_pointer_cast<const CachedActionTable>(host.compact_module(module)))
    return cached->table;
  if (auto text = unloaded_module_text(host, module)) {
    if (auto table = read_action_text(*text, module)) {
      host.cache_module(module, std::make_shared<const CachedActionTable>(*table));
      return std::move(*table);
    }
  }
  return action_table_from_value(host.require(module), module, forms);
}

IconAtlas load_icon_atlas(script::Host& host, const std::string& module, std::vector<FormIssue>* forms) {
  auto name = parse_module_path(module);
  if (!name || name->kind != TableKind::icons)
    throw AtlasFormatError(module + ": not an icon atlas module (UI/itemIcon/<name>)");
  std::string slot = table_name(TableKind::icons, name->id);
  // What scripts read of an atlas is the table in `GameConfig`, so that is
  // stored whichever reader read the module.
  if (script::Value config = host.global("GameConfig"); config.is_table()) {
    if (auto text = unloaded_module_text(host, module)) {
      if (auto atlas = read_icon_text(*text, module)) {
        config.as_table().set(std::string_view(slot), icon_atlas_to_value(*atlas));
        host.cache_module(module, script::Value(true));  // the module returns nothing
        return std::move(*atlas);
      }
    }
  }
  host.require(module);
  script::Value config = host.global("GameConfig");
  script::Value atlas = config.is_table() ? config.as_table().get(std::string_view(slot)) : script::Value();
  if (atlas.is_nil()) throw AtlasFormatError(module + ": the module stored nothing under GameConfig." + slot);
  return icon_atlas_from_value(atlas, module, forms);
}

TableSource::TableSource(std::filesystem::path resources) : resources_(std::move(resources)) {
  host_.set_file_finder([root = resources_](const std::string& relative) -> std::optional<std::string> {
    std::error_code ec;
    auto path = root / relative;
    if (std::filesystem::is_regular_file(path, ec)) return path.string();
    return std::nullopt;
  });
  host_.set_global("GameConfig", script::Value(script::Table::make()));
}

std::optional<std::string> TableSource::module_file(const std::string& module) const {
  return host_.find_module_file(module);
}

}  // namespace startline::atlas
