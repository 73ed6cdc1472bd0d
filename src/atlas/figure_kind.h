// The kinds of statement a figure makes (internal to the atlas library).
//
// A figure is a row selection and a list of statements about the selected
// rows. Each kind of statement is one type in one file under kinds/,
// registered under the name the catalogue writes it with: it reads itself
// from the catalogue, checks itself on loaded tables and tells the
// synthesizer what it asks of a table being made. A file kinds/NAME.cpp
// defines `void register_NAME(KindRegistry&)`; the build calls every such
// function, so adding a kind touches that one file.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas/statement.h"

namespace startline::atlas {

using Json = nlohmann::ordered_json;

struct ParseScope {
  std::string where;  // file, entry and part, for errors
  bool group = false; // a figure over several tables
  const std::map<std::string, std::vector<std::string>>* sets = nullptr;  // named sets of tables
};

using StatementParser = std::function<std::shared_ptr<const Statement>(const Json& value, const ParseScope& scope)>;

class KindRegistry {
 public:
  void add(const std::string& name, StatementParser parser);
  const StatementParser* find(const std::string& name) const;

 private:
  std::map<std::string, StatementParser> kinds_;
};

// Every kind, registered once.
const KindRegistry& figure_kinds();

// Registers a GroupNumber kind T under `name`, made as T(name, rule).
template <class T>
void add_group_number(KindRegistry& registry, const std::string& name);

// Reading catalogue JSON; each throws CatalogueError naming `where`.
namespace json {
[[noreturn]] void fail(const std::string& where, const std::string& what);
double number(const Json& j, const std::string& where);
int whole(const Json& j, const std::string& where);
std::string text(const Json& j, const std::string& where);
std::vector<std::string> texts(const Json& j, const std::string& where);
std::pair<double, double> pair_of(const Json& j, const std::string& where);
std::vector<Measure> measures(const Json& j, const std::string& where);
ValueRule rule(const Json& j, const std::string& where);
// A list of table ids, where "@NAME" stands for a named set of tables.
std::vector<std::string> tables(const Json& j, const ParseScope& scope);
// A row selection, as a figure's "rows" is written.
Selector selector(const Json& j, const std::string& where);
// Conditions on measures of a row, as a selection's "where" is written.
std::vector<std::pair<Measure, Condition>> conditions(const Json& j, const std::string& where);
}  // namespace json

template <class T>
void add_group_number(KindRegistry& registry, const std::string& name) {
  registry.add(name, [name](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    return std::make_shared<T>(name, json::rule(j, scope.where));
  });
}

}  // namespace startline::atlas
