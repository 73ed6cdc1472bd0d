// Reading the catalogue files into figures.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "atlas/catalogue.h"
#include "atlas/figure_kind.h"

namespace startline::atlas {

namespace json {

// Throws, so it does not return. The readers below count on that: the line after a check uses the
// value as checked.
void fail(const std::string& where, const std::string& what) { throw CatalogueError(where + ": " + what); }

namespace {
std::string dump(const Json& j) { return j.dump(); }
}  // namespace

// A JSON true or false is not a number and is refused, not read as 1 or 0.
double number(const Json& j, const std::string& where) {
  if (!j.is_number()) fail(where, "expected a number, found " + dump(j));
  double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > 1e9) fail(where, "expected a number within a billion of 0, found " + dump(j));
  return d;
}

// The value decides, not the spelling: 3.0 is accepted as 3, and 3.5 is refused.
int whole(const Json& j, const std::string& where) {
  double d = number(j, where);  // within a billion of 0, so it fits an int
  if (d != std::floor(d)) fail(where, "expected a whole number, found " + dump(j));
  return static_cast<int>(d);
}

std::string text(const Json& j, const std::string& where) {
  if (!j.is_string()) fail(where, "expected a text, found " + dump(j));
  return j.get<std::string>();
}

// A single text is read as a list of one, so "stand" and ["stand"] mean the same wherever this is
// used.
std::vector<std::string> texts(const Json& j, const std::string& where) {
  std::vector<std::string> out;
  if (j.is_string()) return {j.get<std::string>()};
  if (!j.is_array()) fail(where, "expected a text or a list of texts");
  for (const auto& e : j) out.push_back(text(e, where));
  return out;
}

// The two numbers are not compared here; a caller that needs them in order checks that itself.
std::pair<double, double> pair_of(const Json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2) fail(where, "expected [least, greatest], found " + dump(j));
  return {number(j[0], where), number(j[1], where)};
}

std::vector<Measure> measures(const Json& j, const std::string& where) {
  std::vector<Measure> out;
  for (const auto& t : texts(j, where)) {
    auto m = parse_measure(t);
    if (!m) fail(where, "unknown measure '" + t + "'");
    out.push_back(*m);
  }
  return out;
}

// A rule has three spellings: a bare number is "is", a pair is the exact least and greatest value,
// and an object names its parts and can combine them.
ValueRule rule(const Json& j, const std::string& where) {
  ValueRule r;
  r.text = dump(j);
  if (j.is_number()) {
    r.is = number(j, where);
    return r;
  }
  // [95, 99] asks that 95 and 99 are both reached, not just that the values lie between them.
  if (j.is_array()) {
    auto [a, b] = pair_of(j, where);
    if (b < a) fail(where, "the least value is above the greatest");
    r.min = a;
    r.max = b;
    return r;
  }
  if (!j.is_object()) fail(where, "expected a number, [least, greatest] or an object, found " + dump(j));
  for (const auto& [name, v] : j.items()) {
    const std::string at = where + "." + name;
    if (name == "is") r.is = number(v, at);
    else if (name == "span") {
      // The same meaning as a bare pair, spelled as a part so that it can stand beside others such
      // as a step.
      auto [a, b] = pair_of(v, at);
      r.min = a;
      r.max = b;
    } else if (name == "min") r.min = number(v, at);
    else if (name == "max") r.max = number(v, at);
    else if (name == "within") {
      // Bounds alone: the values 96 and 97 meet within [95, 99] but would not meet the span [95,
      // 99].
      auto [a, b] = pair_of(v, at);
      r.at_least = a;
      r.at_most = b;
    } else if (name == "at_least") r.at_least = number(v, at);
    else if (name == "at_most") r.at_most = number(v, at);
    else if (name == "parity") {
      std::string p = text(v, at);
      if (p != "even" && p != "odd" && p != "both") fail(at, "parity is \"even\", \"odd\" or \"both\"");
      // "both" speaks of the set of values and not of each value, so it has its own flag; parity
      // holds 0 for even and 1 for odd.
      if (p == "both") r.both_parities = true;
      else r.parity = p == "odd";
    } else if (name == "step") {
      r.step = number(v, at);
      // This also keeps the division by the step further down from dividing by 0.
      if (*r.step <= 0) fail(at, "a step is above 0");
    } else if (name == "from") r.step_from = number(v, at);
    else if (name == "every_residue") r.every_residue = number(v, at);
    else if (name == "median") r.median = number(v, at);
    else if (name == "mean") r.mean = number(v, at);
    else if (name == "tolerance") r.tolerance = number(v, at);
    else if (name == "distinct") r.distinct = number(v, at);
    else if (name == "sequence") {
      if (!v.is_array()) fail(at, "expected a list of numbers");
      std::vector<double> seq;
      for (const auto& e : v) seq.push_back(number(e, at));
      r.sequence = std::move(seq);
    } else fail(at, "unknown part of a value rule '" + name + "'");
  }
  // Checked after the loop because the step may be written after every_residue. The quotient is
  // the number of residues to be seen: step 0.5 and every_residue 2 give 4 (0, 0.5, 1, 1.5), while
  // step 2 and every_residue 5 give 2.5 and are refused. The lower limit also refuses 0 and
  // negative values.
  if (r.every_residue) {
    if (!r.step) fail(where, "every_residue needs a step");
    double slots = *r.every_residue / *r.step;
    if (slots < 1 - 1e-9 || slots > 10000 || std::abs(slots - std::round(slots)) > 1e-6)
      fail(where, "every_residue is a whole number of steps, 1 to 10000");
  }
  return r;
}

// Resolves what is written to a flat list of table ids without repeats. A set is named with a
// leading "@", and both "of" and "but" may be written in any form this function reads, since it
// calls itself for them.
std::vector<std::string> tables(const Json& j, const ParseScope& scope) {
  if (j.is_object()) {
    // {"of": "@monsters", "but": ["6803", "6804"]}
    for (const auto& [name, _] : j.items())
      if (name != "of" && name != "but") fail(scope.where, "a set of tables names \"of\" and \"but\", not '" + name + "'");
    if (!j.contains("of")) fail(scope.where, "a set of tables names the tables it is \"of\"");
    std::vector<std::string> out = tables(j["of"], scope);
    for (const auto& id : j.contains("but") ? tables(j["but"], scope) : std::vector<std::string>{}) {
      // Leaving out a table that is not there is an error, so a "but" cannot silently outlive a
      // change to its set. Erasing one entry is enough because the list holds no id twice.
      auto it = std::find(out.begin(), out.end(), id);
      if (it == out.end()) fail(scope.where, "but: table " + id + " is not in the set");
      out.erase(it);
    }
    return out;
  }
  std::vector<std::string> out;
  // This catches repeats through sets too: two sets that share a table cannot be named in one
  // list.
  auto add = [&](const std::string& id) {
    if (std::find(out.begin(), out.end(), id) != out.end()) fail(scope.where, "table " + id + " is named twice");
    out.push_back(id);
  };
  for (const auto& name : texts(j, scope.where)) {
    // A plain id is taken as written. Whether such a table exists is asked at the end of
    // parse_catalogue, when the ids of all files are known.
    if (name.empty() || name[0] != '@') {
      add(name);
      continue;
    }
    const std::string set = name.substr(1);
    // Sets are stored already resolved, so their members are added as ids and not looked up again.
    if (!scope.sets || !scope.sets->count(set)) fail(scope.where, "no set of tables is named '" + set + "'");
    for (const auto& id : scope.sets->at(set)) add(id);
  }
  return out;
}

}  // namespace json

namespace {

using json::fail;
using json::number;
using json::pair_of;
using json::text;
using json::texts;
using json::whole;
using json::dump;

// "1-4,6" -> {1,4},{6,6}
// No list holds more rows, no atlas more items, no table more pages.
constexpr int kMaxRows = 999, kMaxItems = 100000, kMaxPages = 99;

// Both limits are allowed values. Counts pass through here before they size a list or drive a
// loop.
int bounded(const Json& j, int lo, int hi, const std::string& where) {
  int v = whole(j, where);
  if (v < lo || v > hi) fail(where, std::to_string(v) + " is not within " + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

// "1-4,6" gives {1,4} and {6,6}, in the order written; normalize sorts and joins them later. A
// range that runs backwards and a text without rows are errors.
std::vector<std::pair<int, int>> parse_positions(std::string_view s, const std::string& where) {
  std::vector<std::pair<int, int>> out;
  while (!s.empty()) {
    auto comma = s.find(',');
    std::string_view part = s.substr(0, comma);
    s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
    auto dash = part.find('-');
    auto num = [&](std::string_view t) {
      int v = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      // Comparing the end refuses leftovers that from_chars would stop at, such as the "x" in "3x"
      // or the second dash in "1-2-3". An empty part, as in "1,,2", fails too.
      if (ec != std::errc() || end != t.data() + t.size() || v < 1 || v > kMaxRows)
        fail(where, "bad row number '" + std::string(t) + "'");
      return v;
    };
    // Without a dash, substr takes the whole part, and the single row becomes a range with equal
    // ends.
    int a = num(part.substr(0, dash));
    int b = dash == std::string_view::npos ? a : num(part.substr(dash + 1));
    if (b < a) fail(where, "bad row range '" + std::string(part) + "'");
    out.push_back({a, b});
  }
  if (out.empty()) fail(where, "no rows named");
  return out;
}

// "stand_*" becomes one key for each facing, in the order of kFacings. parse_ref spells out the
// star in the same way for repeats, so a change to the notation concerns both.
std::vector<std::string> expand_facings(const std::string& key) {
  auto star = key.find('*');
  if (star == std::string::npos) return {key};
  std::vector<std::string> out;
  for (Facing f : kFacings) out.push_back(key.substr(0, star) + std::string(to_string(f)) + key.substr(star + 1));
  return out;
}

// Tests the form of the key alone. No table is at hand here, so a well-formed key that the table
// does not hold passes.
void check_key(const std::string& key, const std::string& where) {
  if (AnimationKey::parse(key) || parse_item_key(key)) return;
  fail(where, "'" + key + "' is neither an animation key nor an item key");
}

// A bare number means "equal to". An object holds exactly one comparison, so two in the same
// object are refused.
Condition parse_condition(const Json& j, const std::string& where) {
  if (j.is_number()) return {Condition::eq, number(j, where)};
  if (!j.is_object() || j.size() != 1) fail(where, "expected a condition such as {\"gt\": 0}, found " + dump(j));
  static const std::map<std::string, Condition::Op> ops = {{"gt", Condition::gt}, {"ge", Condition::ge},
                                                           {"lt", Condition::lt}, {"le", Condition::le},
                                                           {"eq", Condition::eq}, {"ne", Condition::ne}};
  auto it = ops.find(j.begin().key());
  if (it == ops.end()) fail(where, "unknown comparison '" + j.begin().key() + "'");
  return {it->second, number(j.begin().value(), where)};
}

// Declared ahead because the two functions call each other: a "not" inside a selection has to be
// brought to normal form as well.
Selector parse_selector(const Json& j, const std::string& where);

// Reads what is written without tidying it; parse_selector is the one to call for a finished
// selector. As a text, "stand_down:2" is the key stand_down with row 2, and "all" sets no part.
Selector read_selector(const Json& j, const std::string& where) {
  Selector s;
  // Taken before normalize changes anything, so reports show the author's spelling. A text is
  // copied directly because dump would put quotes round it.
  s.text = j.is_string() ? j.get<std::string>() : dump(j);
  if (j.is_string()) {
    std::string t = j.get<std::string>();
    if (t == "all") return s;
    auto colon = t.find(':');
    std::string key = t.substr(0, colon);
    for (const auto& k : expand_facings(key)) {
      check_key(k, where);
      s.keys.push_back(k);
    }
    if (colon != std::string::npos) s.positions = parse_positions(std::string_view(t).substr(colon + 1), where);
    return s;
  }
  if (!j.is_object()) fail(where, "rows: expected \"KEY:ROWS\" or an object, found " + dump(j));
  for (const auto& [name, v] : j.items()) {
    const std::string at = where + ": " + name;
    if (name == "key") {
      for (const auto& k0 : texts(v, at))
        for (const auto& k : expand_facings(k0)) {
          check_key(k, at);
          s.keys.push_back(k);
        }
    } else if (name == "action") {
      for (const auto& a : texts(v, at)) {
        auto p = parse_action(a);
        if (!p) fail(at, "unknown action '" + a + "'");
        s.actions.push_back(*p);
      }
    } else if (name == "facing") {
      for (const auto& f : texts(v, at)) {
        auto p = parse_facing(f);
        if (!p) fail(at, "unknown facing '" + f + "'");
        s.facings.push_back(*p);
      }
    } else if (name == "row") {
      // A pair here is a range: [1, 4] means rows 1 to 4. For pages the same list means pages 1
      // and 4. Separate rows have to be written as a text, such as "1,4".
      if (v.is_number()) {
        int r = bounded(v, 1, kMaxRows, at);
        s.positions.push_back({r, r});
      } else if (v.is_string()) {
        s.positions = parse_positions(v.get<std::string>(), at);
      } else {
        if (!v.is_array() || v.size() != 2) fail(at, "expected a row, [first, last] or \"1-4,6\"");
        int a = bounded(v[0], 1, kMaxRows, at), b = bounded(v[1], 1, kMaxRows, at);
        if (b < a) fail(at, "bad row range");
        s.positions.push_back({a, b});
      }
    } else if (name == "page") {
      if (v.is_array())
        for (const auto& p : v) s.pages.push_back(bounded(p, 1, kMaxPages, at));
      else
        s.pages.push_back(bounded(v, 1, kMaxPages, at));
    } else if (name == "rotated") {
      s.rotated = whole(v, at);
    } else if (name == "items") {
      auto [a, b] = pair_of(v, at);
      s.items = {static_cast<int>(a), static_cast<int>(b)};
    } else if (name == "where") {
      if (!v.is_object()) fail(at, "expected {MEASURE: CONDITION, ...}");
      for (const auto& [m, c] : v.items()) {
        auto measure = parse_measure(m);
        if (!measure) fail(at, "unknown measure '" + m + "'");
        s.where.push_back({*measure, parse_condition(c, at + "." + m)});
      }
    } else if (name == "not") {
      // Held by a shared pointer, so copies of a selector, such as those only_page makes, share
      // one exception. Changing it through one copy would change the others.
      s.except = std::make_shared<Selector>(parse_selector(v, at));
    } else {
      fail(at, "unknown row selection '" + name + "'");
    }
  }
  return s;
}

// One normal form, however a selection is written: keys once each, places
// as ordered ranges that neither touch nor overlap, pages once each in order,
// and a condition that a row's page, turn or place equals a number read as
// that part ({"where": {"rotated": 1}} is {"rotated": 1}).
void normalize(Selector& s, const std::string& where) {
  // by_place, only_page and only_turned look at the parts and not at what the conditions mean.
  // Moving {"where": {"page": 2}} into pages lets only_page answer 2 for that spelling too.
  for (auto it = s.where.begin(); it != s.where.end();) {
    const auto& [m, c] = *it;
    // Other comparisons, such as page "gt" 1, have no matching part and stay conditions.
    const bool part = c.op == Condition::eq && (m == Measure::page || m == Measure::rotated || m == Measure::position);
    if (!part) {
      ++it;
      continue;
    }
    const int v = static_cast<int>(c.value);
    // The cast drops a fraction, so a value that changes, such as 1.5, could match no row and is
    // refused. The value fits an int because number() bounds it.
    if (v != c.value) fail(where, "no row has " + std::string(to_string(m)) + " " + json::dump(c.value));
    if (m == Measure::rotated) {
      if (s.rotated && *s.rotated != v) fail(where, "rotated is asked to be both 0 and 1");
      s.rotated = v;
    } else if (m == Measure::page) {
      // A page list is narrowed to the one page: pages 1 and 2 with the condition page 2 leave
      // page 2. A page outside the list would select nothing and is an error.
      if (!s.pages.empty() && std::find(s.pages.begin(), s.pages.end(), v) == s.pages.end())
        fail(where, "the page is asked to be two pages at once");
      s.pages = {v};
    } else {
      // Rows named in both ways are refused even when they agree; no common part is worked out.
      if (!s.positions.empty()) fail(where, "the row is named both as a part and as a condition");
      s.positions = {{v, v}};
    }
    // The names m and c refer into the element being erased, so this comes after their last use.
    // erase returns the next element, which is why the loop header does not advance.
    it = s.where.erase(it);
  }
  // Keys keep the order in which they were first named, unlike rows and pages, which are sorted.
  std::vector<std::string> keys;
  for (auto& k : s.keys)
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(std::move(k));
  s.keys = std::move(keys);
  // Joining compares each range with the last one kept, which works because they are in order. The
  // + 1 joins neighbours: 1-4 and 5-6 become 1-6, while 1-4 and 6 stay apart. Taking the greater
  // end keeps 1-9 whole when 2-3 follows.
  std::sort(s.positions.begin(), s.positions.end());
  std::vector<std::pair<int, int>> merged;
  for (auto r : s.positions)
    if (!merged.empty() && r.first <= merged.back().second + 1) merged.back().second = std::max(merged.back().second, r.second);
    else merged.push_back(r);
  s.positions = std::move(merged);
  std::sort(s.pages.begin(), s.pages.end());
  // unique removes neighbours that are equal, so it needs the sort before it.
  s.pages.erase(std::unique(s.pages.begin(), s.pages.end()), s.pages.end());
}

Selector parse_selector(const Json& j, const std::string& where) {
  Selector s = read_selector(j, where);
  normalize(s, where);
  return s;
}

// Each member that is not one of the fixed names is looked up among the statement kinds. One
// figure may thus hold several statements, which all speak of the same rows.
Figure parse_figure(const Json& j, const ParseScope& scope) {
  const std::string& where = scope.where;
  if (!j.is_object()) fail(where, "a figure is an object");
  Figure f;
  f.origin = where;
  std::vector<std::string> parts;
  for (const auto& [name, v] : j.items()) {
    // A copy with a longer place, so an error inside a part names that part; the group flag and
    // the sets go along unchanged.
    ParseScope at = scope;
    at.where = where + ": " + name;
    if (name == "label") {
      f.label = text(v, at.where);
    } else if (name == "rows") {
      f.rows = parse_selector(v, at.where);
    } else if (name == "tables") {
      if (!scope.group) fail(at.where, "only group figures name tables");
      f.tables = json::tables(v, at);
    } else if (name == "per") {
      std::string p = text(v, at.where);
      // Per::all has no spelling of its own; it is what a figure gets when "per" is left out.
      if (p == "list") f.per = Figure::Per::list;
      else if (p == "page") f.per = Figure::Per::page;
      else if (p == "table") f.per = Figure::Per::table;
      else fail(at.where, "per is \"list\", \"page\" or \"table\"");
    } else if (const StatementParser* kind = figure_kinds().find(name)) {
      parts.push_back(name);
      f.statements.push_back((*kind)(v, at));
    } else {
      fail(at.where, "unknown measure '" + name + "'");
    }
  }
  if (parts.empty()) fail(where, "the figure states nothing");
  if (scope.group && f.tables.empty()) fail(where, "a group figure names its tables");
  // Made after the loop, since it needs the rows and the names of the statements. A figure on
  // {"action":"stand"} stating offset_y is called: rows {"action":"stand"}: offset_y. Without a
  // selection it is "table: offset_y". Known exceptions are found by label, so changing this
  // wording would detach those that name such a label.
  if (f.label.empty()) {
    f.label = f.rows.all() ? "table" : "rows " + f.rows.text;
    f.label += ":";
    for (const auto& p : parts) f.label += " " + p;
  }
  return f;
}

// Reads its members by name and then checks the whole: first the row numbers, then the keys, then
// that no other member is present.
Repeat parse_repeat(const Json& j, const std::string& where) {
  if (!j.is_object() || !j.contains("at") || !j.contains("of")) fail(where, "a repeat names \"at\" and \"of\"");
  Repeat r;
  r.at = text(j["at"], where);
  r.of = text(j["of"], where);
  r.label = j.contains("label") ? text(j["label"], where) : r.at + " repeats " + r.of;
  // "same" may be a word or a list. A list stands for "fields" and names the measures that agree;
  // without "same" the whole row repeats.
  std::string same = j.contains("same") ? (j["same"].is_string() ? j["same"].get<std::string>() : "fields") : "row";
  if (same == "row") r.same = Repeat::Same::row;
  else if (same == "picture") r.same = Repeat::Same::picture;
  else if (same == "fields") {
    r.same = Repeat::Same::fields;
    r.fields = json::measures(j["same"], where + ": same");
    r.own_picture = j.value("own_picture", false);
  } else fail(where, "same is \"row\", \"picture\" or a list of measures");
  if (j.contains("apart")) {
    const Json& a = j["apart"];
    if (!a.is_object() || a.empty()) fail(where + ": apart", "expected offsets and how far apart they lie");
    if (r.same == Repeat::Same::row) fail(where + ": apart", "a repeated row has its offsets too; name \"same\": \"picture\"");
    for (const auto& [name, v] : a.items()) {
      auto m = parse_measure(name);
      // An unknown name gives an empty optional, which differs from both offsets and is refused
      // here as well. After this line m therefore holds a value.
      if (m != Measure::offset_x && m != Measure::offset_y) fail(where + ": apart", "only offset_x and offset_y lie apart, not '" + name + "'");
      double d = number(v, where + ": apart: " + name);
      // The distance is absolute, so a sign would carry no meaning.
      if (d < 0) fail(where + ": apart: " + name, "a distance is 0 or more");
      // An offset cannot both agree and lie a set distance apart.
      if (r.same == Repeat::Same::fields && std::count(r.fields.begin(), r.fields.end(), *m))
        fail(where + ": apart: " + name, "the offset is named as agreeing as well");
      r.apart.push_back({*m, d});
    }
  }
  // The result is dropped; the call is there for its errors. It has to come before expand_repeat,
  // which reads the same text without reporting bad numbers.
  for (const auto& ref : {r.at, r.of})
    if (auto colon = ref.find(':'); colon != std::string::npos) parse_positions(std::string_view(ref).substr(colon + 1), where);
  // The keys are checked after expansion, when each star has been replaced by a facing.
  for (const auto& [a, b] : expand_repeat(r)) {
    check_key(a.key, where);
    check_key(b.key, where);
  }
  // The members above are fetched by name, so a misspelt one would go unnoticed without this pass.
  for (const auto& [name, _] : j.items())
    if (name != "at" && name != "of" && name != "same" && name != "label" && name != "own_picture" && name != "apart")
      fail(where, "unknown part of a repeat '" + name + "'");
  return r;
}

using TableSets = std::map<std::string, std::vector<std::string>>;

// The index in the place counts from 0, as in "figures[0]" for the first figure.
std::vector<Figure> parse_figures(const Json& j, const std::string& where, bool group, const TableSets& sets) {
  std::vector<Figure> out;
  if (!j.is_array()) fail(where, "expected a list of figures");
  for (std::size_t i = 0; i < j.size(); ++i)
    out.push_back(parse_figure(j[i], ParseScope{where + "[" + std::to_string(i) + "]", group, &sets}));
  return out;
}

// The figure is named by its label; whether a figure with that label exists is not asked here.
std::vector<KnownException> parse_exceptions(const Json& j, const std::string& where) {
  std::vector<KnownException> out;
  if (!j.is_array()) fail(where, "expected a list");
  for (const auto& e : j) {
    if (!e.is_object() || !e.contains("figure") || !e.contains("reason"))
      fail(where, "a known exception names its \"figure\" and its \"reason\"");
    out.push_back({text(e["figure"], where), text(e["reason"], where)});
  }
  return out;
}

std::vector<Reading> parse_readings(const Json& j, const std::string& where) {
  std::vector<Reading> out;
  if (!j.is_array()) fail(where, "expected a list");
  for (const auto& e : j) {
    // Two members, with both names present, leaves no room for a third.
    if (!e.is_object() || e.size() != 2 || !e.contains("of") || !e.contains("reading"))
      fail(where, "a reading names the words it is \"of\" and the \"reading\"");
    out.push_back({text(e["of"], where), text(e["reading"], where)});
  }
  return out;
}

// Reads the members in whatever order they come and puts the checks that compare several of them
// after the loop.
TableEntry parse_table(const Json& j, const std::string& file, std::size_t index, const TableSets& sets) {
  // The index names the entry until its id has been read; after that, errors name the id.
  std::string where = file + ": tables[" + std::to_string(index) + "]";
  if (!j.is_object() || !j.contains("id") || !j.contains("kind")) fail(where, "a table names its \"id\" and \"kind\"");
  TableEntry t;
  t.file = file;
  t.id = text(j["id"], where);
  where = file + ": " + t.id;
  auto kind = parse_table_kind(text(j["kind"], where));
  if (!kind) fail(where, "kind is \"monster\", \"hair\" or \"icons\"");
  t.kind = *kind;
  // The module path and the local name follow from kind and id, so the catalogue does not state
  // them.
  t.module = module_path(t.kind, t.id);
  t.name = table_name(t.kind, t.id);
  int page_count = 0;
  for (const auto& [name, v] : j.items()) {
    const std::string at = where + ": " + name;
    if (name == "id" || name == "kind" || name == "about") continue;
    if (name == "pages") {
      // A number asks for that many page paths, made after the loop; a text or a list gives the
      // paths themselves.
      if (v.is_number()) page_count = bounded(v, 1, kMaxPages, at);
      else t.pages = texts(v, at);
    } else if (name == "keys") {
      auto k = parse_key_set(text(v, at));
      if (!k) fail(at, "keys is \"monster\", \"stand_and_run\" or \"hair\"");
      t.keys = *k;
    } else if (name == "rows_per_facing") {
      if (!v.is_object()) fail(at, "expected {ACTION: ROWS, ...}");
      for (const auto& [a, n] : v.items()) {
        auto action = parse_action(a);
        if (!action) fail(at, "unknown action '" + a + "'");
        t.rows_per_facing[*action] = bounded(n, 0, kMaxRows, at);
      }
    } else if (name == "short_lists") {
      if (!v.is_object()) fail(at, "expected {KEY: ROWS, ...}");
      for (const auto& [k, n] : v.items()) {
        // The key has to name a facing as well as an action, because rows_of looks these counts up
        // by the full key before it falls back to the action.
        if (!AnimationKey::parse(k)) fail(at, "'" + k + "' is not an animation key");
        t.short_lists[k] = bounded(n, 0, kMaxRows, at);
      }
    } else if (name == "attack2") {
      std::string a = text(v, at);
      // "none" cannot be written. It is what a table without this member has, and the check after
      // the loop decides whether that is allowed.
      if (a == "copy") t.attack2 = Attack2::copy;
      else if (a == "first_row") t.attack2 = Attack2::first_row;
      else if (a == "own") t.attack2 = Attack2::own;
      else fail(at, "attack2 is \"copy\", \"first_row\" or \"own\"");
    } else if (name == "ready") {
      if (text(v, at) != "first_row") fail(at, "ready is \"first_row\"");
      t.ready_first_row = true;
    } else if (name == "items") {
      if (!v.is_array() || v.size() != 2) fail(at, "expected [first, last]");
      t.items = {bounded(v[0], 0, 99999999, at), bounded(v[1], 0, 99999999, at)};
      // The difference is one less than the number of items: [1, 100000] differs by 99999 and
      // passes, one item more is refused.
      if (t.items.second - t.items.first >= kMaxItems) fail(at, "more than " + std::to_string(kMaxItems) + " items");
    } else if (name == "repeats") {
      if (!v.is_array()) fail(at, "expected a list of repeats");
      for (std::size_t i = 0; i < v.size(); ++i) t.repeats.push_back(parse_repeat(v[i], at + "[" + std::to_string(i) + "]"));
    } else if (name == "figures") {
      t.figures = parse_figures(v, at, false, sets);
    } else if (name == "choices") {
      t.choices = parse_figures(v, at, false, sets);
      // Choices are written like stated figures, so the mark that tells them apart is set here.
      for (auto& f : t.choices) f.choice = true;
    } else if (name == "given") {
      t.given = parse_selector(v, at);
    } else if (name == "exceptions") {
      t.exceptions = parse_exceptions(v, at);
    } else if (name == "readings") {
      t.readings = parse_readings(v, at);
    } else {
      fail(at, "unknown part of a table entry");
    }
  }
  // Page numbers in the made paths start at 1. With neither a list nor a count, page_count is
  // still 0 and the table is refused.
  if (t.pages.empty()) {
    if (page_count < 1) fail(where, "pages: a table has at least one page");
    for (int n = 1; n <= page_count; ++n) t.pages.push_back(page_path(t.kind, t.id, n));
  }
  if (t.animation()) {
    // Counts and key set have to agree in both directions. rows_of reads a missing count as 0
    // rows, so a forgotten action would otherwise pass as an empty list; a row count of 0 has to
    // be written out.
    for (ActionName a : actions_of(t.keys))
      if (!t.rows_per_facing.count(a)) fail(where, "rows_per_facing: no count for " + std::string(to_string(a)));
    for (const auto& [a, _] : t.rows_per_facing)
      if (auto acts = actions_of(t.keys); std::find(acts.begin(), acts.end(), a) == acts.end())
        fail(where, "rows_per_facing: " + std::string(to_string(a)) + " is not in the key set");
    bool attacks = t.keys != KeySet::stand_and_run;
    // A table with attacks has to say where attack2 comes from, and one without attacks must not.
    if (attacks && t.attack2 == Attack2::none) fail(where, "attack2: say how attack2 relates to attack1");
    if (!attacks && t.attack2 != Attack2::none) fail(where, "attack2: the table has no attacks");
    // Comparing the two truth values refuses both cases at once: a hair table without "ready" and
    // another table with it.
    if ((t.keys == KeySet::hair) != t.ready_first_row) fail(where, "ready: only hair tables hold ready, as attack1's first row");
  } else if (t.items.second < t.items.first) {
    // An icon atlas that leaves "items" out lands here too, through the default range of 0 to -1.
    fail(where, "items: an icon atlas names its first and last item");
  }
  return t;
}

}  // namespace

namespace json {

// Gives the reader in the unnamed namespace a name that code elsewhere can call, normal form
// included.
Selector selector(const Json& j, const std::string& where) { return parse_selector(j, where); }

// Unlike the "where" of a selection, these are kept as written: a condition that the page equals 2
// stays a condition. An empty object is refused.
std::vector<std::pair<Measure, Condition>> conditions(const Json& j, const std::string& where) {
  if (!j.is_object() || j.empty()) fail(where, "expected {MEASURE: CONDITION, ...}");
  std::vector<std::pair<Measure, Condition>> out;
  for (const auto& [m, c] : j.items()) {
    auto measure = parse_measure(m);
    if (!measure) fail(where, "unknown measure '" + m + "'");
    out.push_back({*measure, parse_condition(c, where + ": " + m)});
  }
  return out;
}

}  // namespace json

// Works in three passes: all JSON and the named sets, then tables and figures, then the check that
// each table named is catalogued. A figure may thus speak of a table from a later file.
Catalogue parse_catalogue(const std::vector<std::pair<std::string, std::string>>& files) {
  Catalogue c;
  std::vector<Json> parsed;
  // Named sets of tables first: a figure of any file may name a set of any.
  for (const auto& [name, source] : files) {
    Json j;
    try {
      // A syntax error is turned into a CatalogueError so that it names the file.
      j = Json::parse(source);
    } catch (const Json::parse_error& e) {
      fail(name, std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) fail(name, "a catalogue file is an object");
    if (j.contains("sets")) {
      const Json& sets = j["sets"];
      if (!sets.is_object()) fail(name + ": sets", "expected {NAME: [TABLE, ...], ...}");
      for (const auto& [set, ids] : sets.items()) {
        // Set names are shared by all files, so a second file cannot extend or replace a set.
        if (c.sets.count(set)) fail(name + ": sets: " + set, "the set is named twice");
        // The scope points at the map being filled, so a set can build on sets read before it. It
        // cannot name itself, because its entry is added after its list has been resolved.
        ParseScope scope{name + ": sets: " + set, false, &c.sets};
        c.sets[set] = json::tables(ids, scope);
      }
    }
    // One entry is added per file, in order, so parsed and files share their index in the next
    // pass.
    parsed.push_back(std::move(j));
  }
  std::set<std::string> ids;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string& name = files[f].first;
    for (const auto& [key, v] : parsed[f].items()) {
      // The sets were read in the first pass; "group" and "about" are passed over without a look
      // at their contents.
      if (key == "group" || key == "about" || key == "sets") continue;
      if (key == "tables") {
        if (!v.is_array()) fail(name, "tables: expected a list");
        for (std::size_t i = 0; i < v.size(); ++i) {
          TableEntry t = parse_table(v[i], name, i, c.sets);
          // Ids have to be unique over all files, not just within one.
          if (!ids.insert(t.id).second) fail(name, "table " + t.id + " is catalogued twice");
          c.tables.push_back(std::move(t));
        }
      } else if (key == "figures") {
        for (auto& fig : parse_figures(v, name + ": figures", true, c.sets)) c.group_figures.push_back(std::move(fig));
      } else if (key == "exceptions") {
        // Group exceptions and readings belong to no table, so the file name is kept with them.
        for (auto& e : parse_exceptions(v, name + ": exceptions")) c.group_exceptions.push_back({name, std::move(e)});
      } else if (key == "readings") {
        for (auto& r : parse_readings(v, name + ": readings")) c.group_readings.push_back({name, std::move(r)});
      } else {
        fail(name, "unknown part '" + key + "'");
      }
    }
  }
  // Runs once every file is read, when the set of ids is complete.
  auto known = [&](const std::string& id, const std::string& where) {
    if (!ids.count(id)) fail(where, "names table " + id + ", which is not catalogued");
  };
  // A figure names tables in two ways: in its own list, which group figures have, and inside its
  // statements.
  auto check_refs = [&](const Figure& f) {
    for (const auto& t : f.tables) known(t, f.origin);
    for (const auto& t : f.references()) known(t, f.origin);
  };
  for (const auto& t : c.tables) {
    for (const auto& f : t.figures) check_refs(f);
    for (const auto& f : t.choices) check_refs(f);
  }
  for (const auto& f : c.group_figures) check_refs(f);
  // Sets are checked on their own, so a wrong id in a set that no figure uses is found as well.
  for (const auto& [set, members] : c.sets)
    for (const auto& t : members) known(t, "sets: " + set);
  return c;
}

}  // namespace startline::atlas
