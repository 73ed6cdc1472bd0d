// Evaluating figures of the catalogue language on loaded tables (internal).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/row_view.h"
#include "atlas/statement.h"

namespace startline::atlas {

// A number as a report shows it: "3", "2.5", "-0.05".
std::string number_text(double v);

struct Sample {
  double value = 0;
  const RowView* row = nullptr;  // null for a value of the whole selection
};

// Reports each way in which `samples` break `rule`; `what` names the measure.
void apply_rule(const ValueRule& rule, const std::string& what, const std::vector<Sample>& samples, const Emit& emit);

// Emits per-row failures, at most a dozen of them and then a count.
class RowReports {
 public:
  explicit RowReports(const Emit& emit) : emit_(emit) {}
  void add(const std::string& message, const RowView* row);
  void finish(const std::string& what);

 private:
  const Emit& emit_;
  std::size_t count_ = 0;
};

// The smallest gap between two distinct rectangles that face each other
// along x or along y; nothing when no two face each other.
std::optional<int> smallest_gap(const std::vector<PageRect>& rects);

// The tables of a figure over several tables that are loaded (and, with
// `among`, among those), in the figure's order.
std::vector<const LoadedTable*> loaded_tables_of(const Figure& figure, const LoadedTables& all,
                                                 const std::set<std::string>* among);

// The findings of one figure over `tables` (one table, or a group's).
std::vector<Finding> evaluate_figure(const Figure& figure, const std::vector<const LoadedTable*>& tables,
                                     const LoadedTables& all, ListIndex& lists);

}  // namespace startline::atlas
