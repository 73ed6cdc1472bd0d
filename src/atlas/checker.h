// The checker: every rule of the table format and every figure of a table's
// catalogue entry, reported with table, key and row. It works on tables as the
// client reads them: loaded by module path through the script host.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "atlas/catalogue.h"
#include "atlas/from_value.h"
#include "atlas/tables.h"

namespace startline::atlas {

struct Finding {
  std::string table;    // the table's id
  std::string key;      // "" for the table as a whole
  int row = 0;          // 1-based, 0 for a whole list or table
  std::string figure;   // the rule or figure that fails
  std::string message;
  std::string reason;   // for a known exception: why it is left unmet

  // "12700 stand_up row 3: stand offsets: offset_y is 100, above 99"
  std::string text() const;
};

// A figure over several tables, measured against what it states.
struct GroupSummary {
  std::string label;
  std::string stated;          // the figure's parts as written
  int tables_present = 0, tables_named = 0;
  enum class State { holds, fails, known_exception, incomplete } state = State::holds;
  std::vector<std::string> problems;  // what was measured where it differs
  std::string reason;                 // known exception: why it is left unmet

  // "monster rows: holds (count 9208)", "...: incomplete: 104 of 105 tables present"
  std::string text() const;
};

struct CheckReport {
  std::vector<Finding> failures;
  std::vector<Finding> known_exceptions;
  std::vector<std::string> checked;  // ids of the tables checked
  std::vector<GroupSummary> groups;  // every figure over several tables
  bool ok() const { return failures.empty(); }
};

// One table as loaded, with what the checker needs beside the typed form.
struct LoadedTable {
  const TableEntry* entry = nullptr;
  std::optional<ActionTable> action;
  std::optional<IconAtlas> icons;
  std::vector<FormIssue> forms;
  std::optional<std::string> text;  // the module file's bytes, for the layout
};

// All tables of one check, by id.
using LoadedTables = std::map<std::string, LoadedTable>;

class TableSource;  // loader.h
// The entry's table read through `source`, with the notes on its number forms;
// throws what the loader throws when it cannot be read.
LoadedTable load_table(TableSource& source, const TableEntry& entry);

// The format's rules for one table (keys, rows, pages, rectangles, attack2
// and hair rules, repeats, number forms, written layout).
std::vector<Finding> check_format(const LoadedTable& table);
// The figures and choices of the table's entry.
std::vector<Finding> check_figures(const LoadedTable& table, const LoadedTables& all);
// Figures over several tables; those whose tables are not all loaded (and,
// with `among`, among those checked) are skipped.
std::vector<Finding> check_group_figures(const Catalogue& catalogue, const LoadedTables& all,
                                         const std::set<std::string>* among = nullptr);

// Each figure over several tables: holds, fails, a known exception, or cannot
// be measured while some of its tables are missing.
std::vector<GroupSummary> summarize_group_figures(const Catalogue& catalogue, const LoadedTables& all,
                                                 const std::set<std::string>* among = nullptr);

// The tables outside `ids` that the figures of the tables in `ids` speak of,
// with those of the figures over several tables that lie all within `ids`.
std::set<std::string> tables_referred_to(const Catalogue& catalogue, const std::set<std::string>& ids);

// Sorts findings into failures and known exceptions by the catalogue's notes.
void file_findings(const Catalogue& catalogue, std::vector<Finding> findings, CheckReport& report);

// Loads the tables of the catalogue (all, or the ids / modules in `only`) from
// a resources folder through the script host and checks each, with the tables
// their figures speak of loaded beside them. A table that cannot be loaded is
// a failure.
CheckReport check_resources(const Catalogue& catalogue, const std::filesystem::path& resources,
                            const std::vector<std::string>& only = {});

}  // namespace startline::atlas
