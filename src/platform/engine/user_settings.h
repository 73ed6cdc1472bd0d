// Persistent user settings: booleans by key, kept in a file in the writable
// path and written atomically at every change.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace startline::engine {

class UserSettings {
 public:
  static constexpr const char* kFileName = "UserSettings.json";

  // Where the settings say what went wrong with their file.
  using Warn = std::function<void(std::string)>;

  // Reads the file if there is one. A damaged file reads as no settings, with
  // a warning; it is replaced at the next write.
  UserSettings(std::string writable_path, Warn warn);

  // An absent key reads as `fallback`.
  bool get_bool(const std::string& key, bool fallback = false) const;
  // Returns false (with a warning) when the file cannot be written;
  // the value still holds for this process.
  bool set_bool(const std::string& key, bool value);
  const std::string& file_path() const { return path_; }

 private:
  bool save() const;

  std::string path_;
  Warn warn_;
  std::map<std::string, bool> values_;
};

}  // namespace startline::engine
