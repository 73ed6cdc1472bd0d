// startline atlas check | show | synth: the sprite-sheet tables, checked
// against the format and their catalogue entries, shown as a reader sees
// them, and made from the catalogue.
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/loader.h"
#include "atlas/number_form.h"
#include "atlas/synthesizer.h"
#include "cli/command.h"

namespace startline::cli {
namespace {

using namespace startline::atlas;
using Json = nlohmann::ordered_json;

// Findings go to standard output in both forms, and the exit code is the same whichever form is
// chosen.
int run_check(const std::string& resources, const std::vector<std::string>& tables, bool json) {
  CheckReport report = check_resources(builtin_catalogue(), resources, tables);
  if (json) {
    Json out = {{"checked", report.checked}, {"ok", report.ok()}, {"failures", Json::array()}, {"known_exceptions", Json::array()}};
    // Failures and known exceptions share this one shape, so a consumer of the JSON can read both
    // lists alike.
    auto item = [](const Finding& f) {
      return Json{{"table", f.table}, {"key", f.key}, {"row", f.row}, {"figure", f.figure}, {"message", f.message}, {"reason", f.reason}};
    };
    for (const auto& f : report.failures) out["failures"].push_back(item(f));
    for (const auto& f : report.known_exceptions) out["known_exceptions"].push_back(item(f));
    out["group_figures"] = Json::array();
    for (const auto& g : report.groups) {
      // The strings are picked by the numeric value of the state, so their order has to match the
      // enum's. A new state needs its string here too, or the index would run past the end of the
      // array.
      static const char* states[] = {"holds", "fails", "known_exception", "incomplete"};
      out["group_figures"].push_back({{"figure", g.label}, {"stated", g.stated}, {"tables", g.tables_named},
                                      {"present", g.tables_present}, {"state", states[static_cast<int>(g.state)]},
                                      {"measured", g.problems}, {"reason", g.reason}});
    }
    std::cout << out.dump(2) << "\n";
  } else {
    for (const auto& f : report.failures) std::cout << f.text() << "\n";
    for (const auto& f : report.known_exceptions) std::cout << f.text() << "\n";
    std::cout << "checked " << report.checked.size() << " tables: "
              << (report.ok() ? std::string("every rule and figure holds")
                              : std::to_string(report.failures.size()) + " failures")
              << (report.known_exceptions.empty() ? "" : ", " + std::to_string(report.known_exceptions.size()) + " known exceptions")
              << "\n";
    // The text form lists the group figures only for a run over all tables, when no table was
    // named. The JSON form carries them in either case, as an empty array if there are none.
    if (tables.empty() && !report.groups.empty()) {
      std::cout << "figures over several tables:\n";
      for (const auto& g : report.groups) std::cout << "  " << g.text() << "\n";
    }
  }
  // A run that checked nothing counts as a failure: with no table in `checked` the exit code is 1
  // even if `ok()` is true.
  return report.ok() && !report.checked.empty() ? 0 : 1;
}

Json row_json(const AtlasFrame& f, const std::vector<std::string>& paths) {
  PageRect r = f.rect();
  Json j = {{"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}, {"offset_x", f.offset_x},
            {"offset_y", f.offset_y}, {"rotated", f.rotated}, {"page", f.page}};
  // Pages count from 1. With two paths, pages 1 and 2 pick `paths[0]` and `paths[1]`, while 0 and
  // 3 give null. Both bounds are tested before the index is used, because a bad row should still
  // be shown.
  j["page_file"] = f.page >= 1 && f.page <= static_cast<int>(paths.size()) ? Json(paths[f.page - 1]) : Json(nullptr);
  j["covers"] = {r.x0, r.y0, r.x1, r.y1};
  return j;
}

std::string row_text(const AtlasFrame& f, const std::vector<std::string>& paths, bool whole_offsets) {
  PageRect r = f.rect();
  // A fraction in an icon row falls through to `offset_text`, so 2.5 is shown as it is and not cut
  // to 2. Showing a row therefore never throws for an offset that the icon writer would refuse.
  auto off = [&](double v) { return whole_offsets && is_whole(v) ? whole_text(static_cast<long long>(v)) : offset_text(v); };
  std::string page = f.page >= 1 && f.page <= static_cast<int>(paths.size()) ? paths[f.page - 1] : "(no such page)";
  return "x " + std::to_string(f.x) + ", y " + std::to_string(f.y) + ", " + std::to_string(f.width) + " x " +
         std::to_string(f.height) + ", offset (" + off(f.offset_x) + ", " + off(f.offset_y) + ")" +
         (f.rotated ? ", turned" : "") + ", covers " + std::to_string(r.x0) + ".." + std::to_string(r.x1) + " x " +
         std::to_string(r.y0) + ".." + std::to_string(r.y1) + " of page " + std::to_string(f.page) + " " + page;
}

// Returns 2 when the module path is not that of a table, 1 when the table cannot be loaded or
// lacks the key, and 0 once it is shown. Messages for the first two go to standard error, so
// standard output stays empty then.
int run_show(const std::string& resources, const std::string& module, const std::string& key, bool json) {
  auto name = parse_module_path(module);
  if (!name) {
    std::cerr << "startline atlas show: " << module << " is not a table module (config/action/monster/<id>, "
              << "config/action/hair/<id> or UI/itemIcon/<name>)\n";
    return 2;
  }
  TableSource source(resources);
  // Both kinds of table are brought to this shape, so that the key filter and the page listing
  // below need no case for each.
  struct List {
    std::string key;
    std::vector<AtlasFrame> rows;
  };
  std::vector<List> lists;
  std::vector<std::string> paths;
  std::string table_name;
  try {
    if (name->kind == TableKind::icons) {
      IconAtlas a = source.icon_atlas(module);
      paths = a.paths;
      table_name = "GameConfig." + a.slot;
      // Each icon item becomes a list of exactly one row. The printing code relies on this when it
      // takes `rows[0]` without looking at the size.
      for (const auto& e : a.items) lists.push_back({item_key(e.item), {e.frame}});
    } else {
      ActionTable t = source.action_table(module);
      paths = t.paths;
      table_name = t.name;
      for (const auto& l : t.lists) lists.push_back({l.key.text(), l.frames});
    }
  } catch (const std::exception& e) {
    std::cerr << "startline atlas show: " << e.what() << "\n";
    return 1;
  }
  // An empty key means the whole table. Otherwise the lists are narrowed here, before the output
  // form is chosen, so text and JSON show the same selection; the page list stays complete either
  // way.
  if (!key.empty()) {
    std::vector<List> one;
    for (auto& l : lists)
      if (l.key == key) one.push_back(l);
    if (one.empty()) {
      std::cerr << "startline atlas show: " << module << " has no key " << key << "\n";
      return 1;
    }
    lists = one;
  }
  const bool icons = name->kind == TableKind::icons;
  if (json) {
    Json out = {{"module", module}, {"name", table_name}, {"paths", paths}, {"keys", Json::array()}};
    for (const auto& l : lists) {
      Json rows = Json::array();
      for (const auto& f : l.rows) rows.push_back(row_json(f, paths));
      // An icon key carries a single object under `row`, an animation key an array under `rows`,
      // even when that array has one element.
      if (icons) out["keys"].push_back({{"key", l.key}, {"row", rows[0]}});
      else out["keys"].push_back({{"key", l.key}, {"rows", rows}});
    }
    std::cout << out.dump(2) << "\n";
    return 0;
  }
  std::cout << module << ": " << table_name << ", " << paths.size() << (paths.size() == 1 ? " page" : " pages") << "\n";
  // Numbered from 1, to agree with the page field of the rows printed below.
  for (std::size_t i = 0; i < paths.size(); ++i) std::cout << "  page " << i + 1 << ": " << paths[i] << "\n";
  for (const auto& l : lists) {
    if (icons) {
      std::cout << l.key << ": " << row_text(l.rows[0], paths, true) << "\n";
      continue;
    }
    std::cout << l.key << ": " << l.rows.size() << (l.rows.size() == 1 ? " row" : " rows") << "\n";
    for (std::size_t i = 0; i < l.rows.size(); ++i) std::cout << "  " << i + 1 << ": " << row_text(l.rows[i], paths, false) << "\n";
  }
  return 0;
}

// Any exception from the synthesis ends the command with its message and exit code 1.
int run_synth(const std::string& out, const std::vector<std::string>& tables) {
  try {
    // Tables not made are measured as they are packaged.
    for (const auto& file : synthesize_into(builtin_catalogue(), out, tables, STARTLINE_RES_DIR))
      std::cout << "wrote " << file << "\n";
  } catch (const std::exception& e) {
    std::cerr << "startline atlas synth: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// The function given here only declares the options. The work is done in the callbacks, which run
// while the command line is parsed and leave their result in `exit_code`; that variable is held by
// reference and has to outlive the parsing.
CommandRegistrar atlas_command("atlas", [](CLI::App& app, int& exit_code) {
  auto* atlas = app.add_subcommand("atlas", "sprite-sheet tables: check, show, synth");
  // Exactly one of the three subcommands has to be given.
  atlas->require_subcommand(1);

  // One set of options serves all three subcommands: `resources` is bound by check and show,
  // `tables` by check and synth. They do not collide, since one call runs a single subcommand.
  struct Options {
    std::string resources = STARTLINE_RES_DIR;
    // Without `--out`, synth writes into the packaged folder itself, the same folder it measures
    // the remaining tables from.
    std::string out = STARTLINE_RES_DIR;
    std::string module, key;
    std::vector<std::string> tables;
    bool json = false;
  };
  // The parser keeps references to these fields and fills them after this function has returned.
  // The shared pointer copied into each callback keeps them alive until then.
  auto o = std::make_shared<Options>();

  auto* check = atlas->add_subcommand("check", "load every shipped table and atlas and check it against the format and its catalogue entry");
  check->add_option("--resources", o->resources, "the resources folder (default: the packaged res/)");
  check->add_option("tables", o->tables, "only these tables (ids or module paths)");
  check->add_flag("--json", o->json, "print the findings as JSON");
  check->callback([o, &exit_code] { exit_code = run_check(o->resources, o->tables, o->json); });

  auto* show = atlas->add_subcommand("show", "a table's keys with their rows, or one key's rows, as a reader sees them");
  show->add_option("module", o->module, "module path: config/action/monster/<id>, config/action/hair/<id>, UI/itemIcon/Items")->required();
  show->add_option("key", o->key, "one animation key (stand_up) or item key (i10251)");
  show->add_option("--resources", o->resources, "the resources folder (default: the packaged res/)");
  show->add_flag("--json", o->json, "print JSON");
  show->callback([o, &exit_code] { exit_code = run_show(o->resources, o->module, o->key, o->json); });

  auto* synth = atlas->add_subcommand("synth", "make the table modules from the catalogue and write them");
  synth->add_option("--out", o->out, "the resources folder to write into (default: the packaged res/)");
  synth->add_option("tables", o->tables, "only these tables (ids or module paths)");
  synth->callback([o, &exit_code] { exit_code = run_synth(o->out, o->tables); });
});

}  // namespace
}  // namespace startline::cli
