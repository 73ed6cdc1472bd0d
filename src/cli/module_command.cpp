// startline module show NAME: loads a module as the client does (download
// directory first, then the packaged files) and shows what it returns and
// the globals it sets, as Lua-like text or as JSON.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command.h"
#include "platform/engine/runtime.h"
#include "platform/script/error.h"
#include "platform/script/format.h"

namespace startline::cli {
namespace {

namespace fs = std::filesystem;

// The global table the game makes for the modules that store themselves in it.
constexpr const char* kGameConfigGlobal = "GameConfig";
using script::Table;
using script::TablePtr;
using script::Value;

bool is_identifier(const std::string& s) {
  static const std::unordered_set<std::string> keywords = {
      "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if", "in",
      "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !keywords.count(s);
}

std::string quoted(const Value& v) {
  Value arg[] = {v};
  return script::format("%q", arg);
}

// The tables being shown; a table met again inside itself shows as <cycle>.
// (The walks recurse: the reader lets a module's tables nest 200 deep at most.)
using OpenTables = std::unordered_set<const Table*>;

// Lua-like text of a value.
void write_text(std::string& out, const Value& v, int indent, OpenTables& open) {
  if (v.is_string()) {
    out += quoted(v);
    return;
  }
  if (!v.is_table()) {
    out += v.to_text();
    return;
  }
  const Table& t = v.as_table();
  if (t.empty()) {
    out += "{}";
    return;
  }
  if (!open.insert(&t).second) {
    out += "<cycle>";
    return;
  }
  std::string pad(static_cast<std::size_t>(indent + 2), ' ');
  std::size_t run = t.length();
  out += "{\n";
  t.for_each([&](const Value& k, const Value& x) {
    out += pad;
    bool in_run = k.is_integer() && k.as_number() >= 1 && k.as_number() <= static_cast<double>(run);
    if (!in_run) {
      if (k.is_string() && is_identifier(k.as_string())) {
        out += k.as_string();
      } else {
        out += "[";
        write_text(out, k, indent + 2, open);
        out += "]";
      }
      out += " = ";
    }
    write_text(out, x, indent + 2, open);
    out += ",\n";
  });
  out += std::string(static_cast<std::size_t>(indent), ' ') + "}";
  open.erase(&t);
}

// A JSON object built in time linear in its keys: they are appended to the
// object's list directly, where its operator[] would search the list for
// each. A key given again keeps its first place and takes the last value, as
// with operator[].
class JsonObject {
 public:
  void set(std::string key, nlohmann::ordered_json value) {
    auto& fields = static_cast<Fields&>(j_.get_ref<nlohmann::ordered_json::object_t&>());
    auto [it, added] = place_.emplace(key, fields.size());
    if (added) {
      fields.emplace_back(std::move(key), std::move(value));
    } else {
      fields[it->second].second = std::move(value);
    }
  }
  nlohmann::ordered_json take() { return std::move(j_); }

 private:
  using Fields = nlohmann::ordered_json::object_t::Container;
  nlohmann::ordered_json j_ = nlohmann::ordered_json::object();
  std::unordered_map<std::string, std::size_t> place_;
};

nlohmann::ordered_json to_json(const Value& v, OpenTables& open) {
  switch (v.type()) {
    case script::Type::Nil: return nullptr;
    case script::Type::Boolean: return v.as_boolean();
    case script::Type::Number: {
      double d = v.as_number();
      if (v.is_integer() && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return static_cast<std::int64_t>(d);
      return d;
    }
    case script::Type::String: return v.as_string();
    case script::Type::Table: break;
    default: return v.to_text();
  }
  const Table& t = v.as_table();
  if (!open.insert(&t).second) return "<cycle>";
  nlohmann::ordered_json j;
  if (!t.empty() && t.length() == t.size()) {
    j = nlohmann::ordered_json::array();
    for (const auto& item : t.list()) j.push_back(to_json(item, open));
  } else {
    JsonObject fields;
    t.for_each([&](const Value& k, const Value& x) { fields.set(k.to_text(), to_json(x, open)); });
    j = fields.take();
  }
  open.erase(&t);
  return j;
}

// The value and the globals the module added, as text or as one JSON object.
std::string shown(const Value& result, const std::vector<std::pair<Value, Value>>& added, bool json) {
  OpenTables open;
  if (json) {
    nlohmann::ordered_json out;
    out["value"] = to_json(result, open);
    JsonObject globals;
    for (const auto& [k, v] : added) globals.set(k.to_text(), to_json(v, open));
    out["globals"] = globals.take();
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  }
  std::string text = "value = ";
  write_text(text, result, 0, open);
  text += "\nglobals:";
  if (added.empty()) text += " none";
  for (const auto& [k, v] : added) {
    text += "\n" + k.to_text() + " = ";
    write_text(text, v, 0, open);
  }
  return text + "\n";
}

int show_module(const std::string& name, const std::string& resources, std::string data, bool json) {
  std::string temporary;
  if (data.empty()) {
    std::string pattern = (fs::temp_directory_path() / "startline-module-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "startline: cannot make a temporary directory\n");
      return 1;
    }
    temporary = data = pattern;
  }
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } cleanup{temporary};

  engine::RuntimeSettings settings;
  settings.resources_root = resources;
  settings.writable_path = data;
  engine::Runtime runtime(settings);
  runtime.files().add_search_path(runtime.files().writable_path(), true);
  script::Host& host = runtime.host();

  std::unordered_set<std::string> before;
  host.globals().for_each([&](const Value& k, const Value&) { before.insert(k.to_text()); });
  // The game makes this table before it loads the modules that fill it (the
  // icon atlases); it is shown when a module stored something there.
  TablePtr game_config;
  if (host.global(kGameConfigGlobal).is_nil()) {
    game_config = Table::make();
    host.set_global(kGameConfigGlobal, Value(game_config));
  }
  Value result;
  try {
    result = host.require(name);
  } catch (const script::ScriptError& e) {
    std::fprintf(stderr, "startline: %s\n", e.what());
    return 1;
  }
  std::vector<std::pair<Value, Value>> added;
  host.globals().for_each([&](const Value& k, const Value& v) {
    bool untouched = game_config && v.is_table() && v.table_ptr() == game_config && game_config->empty();
    if (!before.count(k.to_text()) && !untouched) added.emplace_back(k, v);
  });

  std::cout << shown(result, added, json);
  return 0;
}

CommandRegistrar module_command("module", [](CLI::App& app, int& exit_code) {
  auto* cmd = app.add_subcommand("module", "Data modules of the client");
  cmd->require_subcommand(1);
  auto* show = cmd->add_subcommand("show", "Load a module as the client does and show its value and the globals it sets");
  struct Args {
    std::string name;
    std::string resources = STARTLINE_RES_DIR;
    std::string data;
    bool json = false;
  };
  auto args = std::make_shared<Args>();
  show->add_option("NAME", args->name, "Module path (\"config\", \"config.ResDownloadVersion\")")->required();
  show->add_option("--resources", args->resources, "Packaged files of the client")->check(CLI::ExistingDirectory);
  show->add_option("--data", args->data, "Download directory, searched first (default: a fresh temporary one)");
  show->add_flag("--json", args->json, "One JSON object {\"value\": ..., \"globals\": {...}}");
  show->callback([args, &exit_code] { exit_code = show_module(args->name, args->resources, args->data, args->json); });
});

}  // namespace
}  // namespace startline::cli
