/*
 * Checks catalogue tables against the format's rules and their own figures, and sorts what fails
 * into failures and known exceptions. check_resources drives a run: it loads the wanted tables,
 * then those their figures refer to, measures each wanted table alone, and afterwards the figures
 * that span several tables. Each step appends to one list of findings, which file_findings splits
 * at the end. The loaded tables point into the catalogue, so it must outlive them.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "atlas/checker.h"
#include "atlas/figure_eval.h"
#include "atlas/loader.h"

namespace startline::atlas {

// Empty key, zero row and empty reason are left out, so a finding on table 7 as a whole that fails
// to load reads "7: load: ...".
std::string Finding::text() const {
  std::string s = table;
  if (!key.empty()) s += " " + key;
  if (row) s += " row " + std::to_string(row);
  s += ": " + figure + ": " + message;
  if (!reason.empty()) s += " (known exception: " + reason + ")";
  return s;
}

std::vector<Finding> check_figures(const LoadedTable& table, const LoadedTables& all) {
  std::vector<Finding> out;
  ListIndex lists;
  for (const auto* list : {&table.entry->figures, &table.entry->choices})
    for (const Figure& f : *list) {
      // A table's own figure goes through the same evaluator as a group's, as a list of one table.
      auto found = evaluate_figure(f, {&table}, all, lists);
      out.insert(out.end(), found.begin(), found.end());
    }
  return out;
}

std::vector<Finding> check_group_figures(const Catalogue& catalogue, const LoadedTables& all,
                                         const std::set<std::string>* among) {
  std::vector<Finding> out;
  ListIndex lists;
  for (const Figure& f : catalogue.group_figures) {
    const auto tables = loaded_tables_of(f, all, among);
    // Fewer tables than the figure names means some are not loaded or not in `among`; a partial
    // measure would report false differences.
    if (tables.size() != f.tables.size()) continue;
    auto found = evaluate_figure(f, tables, all, lists);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

void file_findings(const Catalogue& catalogue, std::vector<Finding> findings, CheckReport& report) {
  for (auto& f : findings) {
    const KnownException* known = nullptr;
    // The table's own exception is looked up first and wins; group exceptions are tried only while
    // `known` is null, so the first match there stays.
    for (const auto& t : catalogue.tables)
      if (t.id == f.table) known = t.exception_for(f.figure);
    // A group's exceptions speak of the group's own figures only.
    for (const auto& [file, e] : catalogue.group_exceptions)
      if (!known && e.figure == f.figure)
        for (const auto& g : catalogue.group_figures) {
          // For tables a and b this gives "a+b". A finding matches the group whether it names a, b
          // or the joined "a+b".
          std::string together;
          for (const auto& t : g.tables) together += (together.empty() ? "" : "+") + t;
          if (g.label == e.figure && (std::count(g.tables.begin(), g.tables.end(), f.table) || f.table == together))
            known = &e;
        }
    if (known) {
      // The reason must be set before the finding is moved into the report.
      f.reason = known->reason;
      report.known_exceptions.push_back(std::move(f));
    } else {
      report.failures.push_back(std::move(f));
    }
  }
}

namespace {
std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  // An empty file still yields an empty string; nullopt means only that the file could not be
  // opened.
  s << in.rdbuf();
  return std::move(s).str();
}
}  // namespace

LoadedTable load_table(TableSource& source, const TableEntry& entry) {
  LoadedTable t;
  t.entry = &entry;
  // One of `action` and `icons` is filled according to the entry's kind; the other stays empty.
  if (entry.animation())
    t.action = source.action_table(entry.module, &t.forms);
  else
    t.icons = source.icon_atlas(entry.module, &t.forms);
  return t;
}

std::set<std::string> tables_referred_to(const Catalogue& catalogue, const std::set<std::string>& ids) {
  // References are followed one step only: what the referred tables' own figures speak of is not
  // added.
  std::set<std::string> referred;
  auto refer = [&](const Figure& f) {
    for (const auto& id : f.references())
      if (!ids.count(id)) referred.insert(id);
  };
  for (const auto& entry : catalogue.tables)
    if (ids.count(entry.id))
      for (const auto* list : {&entry.figures, &entry.choices})
        for (const auto& f : *list) refer(f);
  for (const auto& f : catalogue.group_figures)
    if (std::all_of(f.tables.begin(), f.tables.end(), [&](const std::string& id) { return ids.count(id) > 0; }))
      refer(f);
  return referred;
}

CheckReport check_resources(const Catalogue& catalogue, const std::filesystem::path& resources,
                            const std::vector<std::string>& only) {
  CheckReport report;
  TableSource source(resources);
  LoadedTables loaded;
  std::vector<Finding> findings;
  // An empty `only` wants every table; otherwise an entry matches by id or by module path.
  auto wanted = [&](const TableEntry& entry) {
    return only.empty() || std::find(only.begin(), only.end(), entry.id) != only.end() ||
           std::find(only.begin(), only.end(), entry.module) != only.end();
  };
  auto load = [&](const TableEntry& entry) {
    LoadedTable t;
    try {
      t = load_table(source, entry);
    } catch (const std::exception& e) {
      // A table that fails to load becomes a finding and never enters `loaded`, so the run goes on
      // without it.
      findings.push_back({entry.id, "", 0, "load", e.what(), ""});
      return;
    }
    if (auto file = source.module_file(entry.module)) t.text = read_bytes(*file);
    loaded.emplace(entry.id, std::move(t));
  };
  // Holds the wanted ids, including those that failed to load, so the second pass does not try
  // them again as references.
  std::set<std::string> checked;
  for (const auto& entry : catalogue.tables)
    if (wanted(entry)) {
      report.checked.push_back(entry.id);
      checked.insert(entry.id);
      load(entry);
    }
  // The tables their figures speak of are read as well, to be measured against.
  for (const auto& id : tables_referred_to(catalogue, checked))
    if (const TableEntry* entry = catalogue.find(id)) load(*entry);

  // The map yields tables in id order, whereas `report.checked` keeps catalogue order. Tables
  // loaded only as references are skipped here.
  for (const auto& [id, t] : loaded) {
    if (!checked.count(id)) continue;
    auto format = check_format(t);
    findings.insert(findings.end(), format.begin(), format.end());
    auto figures = check_figures(t, loaded);
    findings.insert(findings.end(), figures.begin(), figures.end());
  }
  if (only.empty()) {
    // A table module shipped without a catalogue entry has nothing to be held against.
    for (const char* folder : {"config/action/monster", "config/action/hair", "UI/itemIcon"}) {
      // With the error code, a folder that cannot be opened gives an empty listing instead of
      // throwing.
      std::error_code ec;
      for (const auto& file : std::filesystem::directory_iterator(resources / folder, ec)) {
        if (file.path().extension() != ".lua") continue;
        // A file 5.lua in config/action/hair becomes "config/action/hair/5".
        std::string module = std::string(folder) + "/" + file.path().stem().string();
        if (!catalogue.find(module))
          findings.push_back({file.path().stem().string(), "", 0, "catalogue", module + " has no catalogue entry", ""});
      }
    }
  }
  // Passing `checked` keeps out groups whose tables are present partly as references only.
  auto group = check_group_figures(catalogue, loaded, &checked);
  findings.insert(findings.end(), group.begin(), group.end());
  file_findings(catalogue, std::move(findings), report);
  report.groups = summarize_group_figures(catalogue, loaded, &checked);
  return report;
}

}  // namespace startline::atlas
