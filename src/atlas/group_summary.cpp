// The figures over several tables, one line each, as measured on the tables
// at hand. A figure whose tables are not all there is not measured: a count
// over part of its tables would read as a failure it may not be.
#include <algorithm>

#include "atlas/checker.h"
#include "atlas/figure_eval.h"

namespace startline::atlas {

namespace {

std::string stated_parts(const Figure& f) {
  std::string s;
  for (const auto& statement : f.statements) s += (s.empty() ? "" : ", ") + statement->stated();
  return s;
}

}  // namespace

std::string GroupSummary::text() const {
  std::string s = label + ": ";
  switch (state) {
    case State::holds: s += "holds"; break;
    case State::fails: s += "fails"; break;
    case State::known_exception: s += "known exception (" + reason + ")"; break;
    case State::incomplete:
      // Returns early, so an incomplete figure shows neither its stated values nor any problems.
      return s + "incomplete: " + std::to_string(tables_present) + " of " + std::to_string(tables_named) + " tables present";
  }
  s += " (" + stated + ")";
  for (const auto& p : problems) s += "; " + p;
  return s;
}

std::vector<GroupSummary> summarize_group_figures(const Catalogue& catalogue, const LoadedTables& all,
                                                 const std::set<std::string>* among) {
  std::vector<GroupSummary> out;
  ListIndex lists;
  for (const Figure& f : catalogue.group_figures) {
    GroupSummary g;
    g.label = f.label;
    g.stated = stated_parts(f);
    g.tables_named = static_cast<int>(f.tables.size());
    const auto tables = loaded_tables_of(f, all, among);
    g.tables_present = static_cast<int>(tables.size());
    // Leaves before `evaluate_figure`, so no finding is ever made from part of the tables.
    if (g.tables_present < g.tables_named) {
      g.state = GroupSummary::State::incomplete;
      out.push_back(std::move(g));
      continue;
    }
    CheckReport r;
    file_findings(catalogue, evaluate_figure(f, tables, all, lists), r);
    // Failures come first, so known exceptions only get the places among the four problems that
    // failures leave free.
    for (const auto* list : {&r.failures, &r.known_exceptions})
      for (const auto& fd : *list) {
        // A table name holding "+" is left out of the place. Table "9427", key "run_up" and row 3
        // give "9427 run_up row 3: " before the message; with a "+" in the name it starts at
        // "run_up".
        std::string where = fd.table.find('+') == std::string::npos ? fd.table : "";
        if (!fd.key.empty()) where += (where.empty() ? "" : " ") + fd.key;
        if (fd.row) where += " row " + std::to_string(fd.row);
        // Further findings are dropped from the text, but the state below is still taken from the
        // full lists.
        if (g.problems.size() < 4) g.problems.push_back((where.empty() ? "" : where + ": ") + fd.message);
      }
    // One failure outweighs any number of known exceptions. With neither, `state` keeps its
    // initial value.
    if (!r.failures.empty()) g.state = GroupSummary::State::fails;
    else if (!r.known_exceptions.empty()) {
      g.state = GroupSummary::State::known_exception;
      // Only the first exception's reason is shown, even when several apply.
      g.reason = r.known_exceptions.front().reason;
    }
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace startline::atlas
