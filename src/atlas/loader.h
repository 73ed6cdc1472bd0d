// Loading the table modules the way the client does: by module path, through
// the script host and its data-module reader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "atlas/from_value.h"
#include "atlas/tables.h"
#include "platform/script/host.h"

namespace startline::atlas {

// Loads `module` ("config/action/hair/12700") as require does and takes its
// value as an animation table. A module in the written form is read straight
// into the typed table, and the host's module cache keeps that table in place
// of the script value, which it makes when a script first requires the module.
// Read errors are the host's ScriptError; a value that is not a table of the
// format is an AtlasFormatError.
ActionTable load_action_table(script::Host& host, const std::string& module, std::vector<FormIssue>* forms = nullptr);

// Loads `module` ("UI/itemIcon/Items") as require does and takes the atlas it
// stored in `GameConfig`. `GameConfig` must exist, as for the client.
IconAtlas load_icon_atlas(script::Host& host, const std::string& module, std::vector<FormIssue>* forms = nullptr);

// A host of its own that finds modules under one resources folder, with an
// empty `GameConfig` in place of the game's.
class TableSource {
 public:
  explicit TableSource(std::filesystem::path resources);
  TableSource(const TableSource&) = delete;
  TableSource& operator=(const TableSource&) = delete;

  script::Host& host() { return host_; }
  const std::filesystem::path& resources() const { return resources_; }
  // The file a module is read from, when there is one.
  std::optional<std::string> module_file(const std::string& module) const;

  ActionTable action_table(const std::string& module, std::vector<FormIssue>* forms = nullptr) {
    return load_action_table(host_, module, forms);
  }
  IconAtlas icon_atlas(const std::string& module, std::vector<FormIssue>* forms = nullptr) {
    return load_icon_atlas(host_, module, forms);
  }

 private:
  std::filesystem::path resources_;
  script::Host host_;
};

}  // namespace startline::atlas
