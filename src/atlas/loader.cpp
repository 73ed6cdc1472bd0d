#include "atlas/loader.h"

#include "platform/script/make.h"

namespace startline::atlas {

ActionTable load_action_table(script::Host& host, const std::string& module, std::vector<FormIssue>* forms) {
  script::Value value = host.require(module);
  return action_table_from_value(value, module, forms);
}

IconAtlas load_icon_atlas(script::Host& host, const std::string& module, std::vector<FormIssue>* forms) {
  auto name = parse_module_path(module);
  if (!name || name->kind != TableKind::icons)
    throw AtlasFormatError(module + ": not an icon atlas module (UI/itemIcon/<name>)");
  host.require(module);
  std::string slot = table_name(TableKind::icons, name->id);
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
