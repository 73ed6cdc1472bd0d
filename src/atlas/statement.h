// One statement of a figure, as the checker and the synthesizer see it
// (internal to the atlas library). How statements are read is in
// figure_kind.h.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/row_view.h"

namespace startline::atlas {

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
  // The row of `table` at the key and place of `row`; nullptr when it has none.
  const RowView* same_place(const LoadedTable& table, const RowView& row);
  // The ids of the tables of `all` holding a row with all eight numbers of
  // `row`, each once (`all` is the same in every call).
  const std::vector<const std::string*>& holders(const LoadedTables& all, const AtlasFrame& row);

 private:
  const ListView* find(const LoadedTable& table, const std::string& key);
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

}  // namespace startline::atlas
