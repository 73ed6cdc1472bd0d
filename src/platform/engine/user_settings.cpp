/*
 * Keeps boolean settings in a map that the constructor fills from a JSON file and that set_bool
 * writes back whole. Reads are answered from the map, so a change made to the file by others is
 * not seen after construction.
 */
#include "platform/engine/user_settings.h"

#include <nlohmann/json.hpp>

#include "platform/engine/file_utils.h"

namespace startline::engine {

UserSettings::UserSettings(std::string writable_path, Warn warn)
    : path_(std::move(writable_path)), warn_(std::move(warn)) {
  // "/data" becomes "/data/UserSettings.json"; an empty path gives the bare file name, relative to
  // the working directory.
  if (!path_.empty() && path_.back() != '/') path_ += '/';
  path_ += kFileName;
  auto text = FileUtils::read_file(path_);
  if (!text) return;
  try {
    auto json = nlohmann::json::parse(*text);
    // Thrown so that valid JSON of another shape, such as a list, ends in the same catch as a
    // parse error.
    if (!json.is_object()) throw std::runtime_error("not an object");
    for (auto& [key, value] : json.items()) {
      // Entries of other types are skipped, so they vanish from the file at the next save.
      if (value.is_boolean()) values_[key] = value.get<bool>();
    }
  } catch (const std::exception& e) {
    values_.clear();
    warn_("user settings " + path_ + " are damaged (" + e.what() + "); reading them as defaults");
  }
}

bool UserSettings::get_bool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool UserSettings::set_bool(const std::string& key, bool value) {
  values_[key] = value;
  return save();
}

bool UserSettings::save() const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [k, v] : values_) json[k] = v;
  std::string error;
  if (!FileUtils::write_file_atomic(path_, json.dump(2) + "\n", &error)) {
    warn_("cannot save user settings: " + error);
    return false;
  }
  return true;
}

}  // namespace startline::engine
