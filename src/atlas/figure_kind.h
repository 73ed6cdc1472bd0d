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
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/row_view.h"

namespace startline::atlas {

using Json = nlohmann::ordered_json;

class Steering;  // synth_plan.h

// The rows of one part of a figure: the whole selection, or one list, page
// or table of it when the figure speaks per list, page or table.
struct RowGroup {
  std::string place;  // "", "stand_up" or "page 2"
  std::string table;  // the table's id, or the ids joined by "+"
  std::vector<const RowView*> rows;
  std::vector<const ListView*> lists;
};

// The lists of each loaded table, and which tables hold each row, made once
// per check.
class ListIndex {
 public:
  const std::vector<ListView>& of(const LoadedTable& table);
  const ListView* find(const LoadedTable& table, const std::string& key);
  // The ids of the tables of `all` holding a row with all eight numbers of
  // `row`, each once (`all` is the same in every call).
  const std::vector<const std::string*>& holders(const LoadedTables& all, const AtlasFrame& row);

 private:
  using Numbers = std::tuple<int, int, int, int, double, double, int, int>;
  static Numbers numbers(const AtlasFrame& f) {
    return {f.x, f.y, f.width, f.height, f.offset_x, f.offset_y, f.rotated, f.page};
  }
  std::map<const LoadedTable*, std::vector<ListView>> lists_;
  std::map<const LoadedTable*, std::map<std::string, const ListView*>> by_key_;
  std::optional<std::map<Numbers, std::vector<const std::string*>>> holders_;
};

using Emit = std::function<void(const std::string& message, const RowView* row)>;

// What a statement sees when it is checked on one group of rows.
struct CheckScope {
  const Figure& figure;
  const std::vector<const LoadedTable*>& tables;  // the figure's tables
  const LoadedTables& all;                        // every table loaded
  ListIndex& lists;
  std::size_t groups = 1;                         // how many groups the figure falls into
  const RowGroup& group;
  const Emit& emit;

  // Reports each way in which one value of the whole group breaks `rule`.
  void whole(const ValueRule& rule, const std::string& what, double value) const;
  // Another table the statement speaks of; reports it when it is not loaded.
  const LoadedTable* other(const std::string& id) const;
};

struct ParseScope {
  std::string where;  // file, entry and part, for errors
  bool group = false; // a figure over several tables
  const std::map<std::string, std::vector<std::string>>* sets = nullptr;  // named sets of tables
};

class Statement {
 public:
  virtual ~Statement() = default;
  // The statement as written, for summaries: "count 4", "offset_x [-5,2]".
  virtual std::string stated() const = 0;
  // Other tables it speaks of.
  virtual std::vector<std::string> references() const { return {}; }
  // Those the synthesizer makes together with the table, since the statement
  // steers one by the other.
  virtual std::vector<std::string> made_with() const { return references(); }
  virtual void check(const CheckScope& scope) const = 0;
  // What it asks of a table being made; nothing when it can only be checked.
  virtual void steer(Steering&) const {}
  // What a statement of `owner`, a table made before, asks of the table
  // being made (the steering's figure is the owner's).
  virtual void steer_later(Steering&, const LoadedTable& /*owner*/) const {}
  // A rule on one measure of each selected row, for statements that are one.
  virtual const std::pair<Measure, ValueRule>* row_rule() const { return nullptr; }
};

// A statement of one number of the whole group of rows: "count": 4.
class GroupNumber : public Statement {
 public:
  GroupNumber(std::string name, ValueRule rule) : name_(std::move(name)), rule_(std::move(rule)) {}
  std::string stated() const override { return name_ + " " + rule_.text; }
  void check(const CheckScope& scope) const override { scope.whole(rule_, what(), measure(scope)); }
  const ValueRule& rule() const { return rule_; }

 protected:
  virtual std::string what() const = 0;  // "the number of rows"
  virtual double measure(const CheckScope& scope) const = 0;

 private:
  std::string name_;
  ValueRule rule_;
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

// Registers a GroupNumber kind T, made from its rule: T(ValueRule).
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
  registry.add(name, [](const Json& j, const ParseScope& scope) -> std::shared_ptr<const Statement> {
    return std::make_shared<T>(json::rule(j, scope.where));
  });
}

}  // namespace startline::atlas
