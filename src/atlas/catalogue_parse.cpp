// Reading the catalogue files into figures.
#include <charconv>
#include <set>

#include <nlohmann/json.hpp>

#include "atlas/catalogue.h"

namespace startline::atlas {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw CatalogueError(where + ": " + what); }

std::string dump(const Json& j) { return j.dump(); }

double number(const Json& j, const std::string& where) {
  if (!j.is_number()) fail(where, "expected a number, found " + dump(j));
  return j.get<double>();
}

int whole(const Json& j, const std::string& where) {
  double d = number(j, where);
  if (d != static_cast<int>(d)) fail(where, "expected a whole number, found " + dump(j));
  return static_cast<int>(d);
}

std::string text(const Json& j, const std::string& where) {
  if (!j.is_string()) fail(where, "expected a text, found " + dump(j));
  return j.get<std::string>();
}

std::vector<std::string> texts(const Json& j, const std::string& where) {
  std::vector<std::string> out;
  if (j.is_string()) return {j.get<std::string>()};
  if (!j.is_array()) fail(where, "expected a text or a list of texts");
  for (const auto& e : j) out.push_back(text(e, where));
  return out;
}

std::pair<double, double> pair_of(const Json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2) fail(where, "expected [least, greatest], found " + dump(j));
  return {number(j[0], where), number(j[1], where)};
}

// "1-4,6" -> {1,4},{6,6}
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
      if (ec != std::errc() || end != t.data() + t.size() || v < 1) fail(where, "bad row number '" + std::string(t) + "'");
      return v;
    };
    int a = num(part.substr(0, dash));
    int b = dash == std::string_view::npos ? a : num(part.substr(dash + 1));
    if (b < a) fail(where, "bad row range '" + std::string(part) + "'");
    out.push_back({a, b});
  }
  if (out.empty()) fail(where, "no rows named");
  return out;
}

std::vector<std::string> expand_facings(const std::string& key) {
  auto star = key.find('*');
  if (star == std::string::npos) return {key};
  std::vector<std::string> out;
  for (Facing f : kFacings) out.push_back(key.substr(0, star) + std::string(to_string(f)) + key.substr(star + 1));
  return out;
}

void check_key(const std::string& key, const std::string& where) {
  if (AnimationKey::parse(key) || parse_item_key(key)) return;
  fail(where, "'" + key + "' is neither an animation key nor an item key");
}

Condition parse_condition(const Json& j, const std::string& where) {
  if (j.is_number()) return {Condition::eq, j.get<double>()};
  if (!j.is_object() || j.size() != 1) fail(where, "expected a condition such as {\"gt\": 0}, found " + dump(j));
  static const std::map<std::string, Condition::Op> ops = {{"gt", Condition::gt}, {"ge", Condition::ge},
                                                           {"lt", Condition::lt}, {"le", Condition::le},
                                                           {"eq", Condition::eq}, {"ne", Condition::ne}};
  auto it = ops.find(j.begin().key());
  if (it == ops.end()) fail(where, "unknown comparison '" + j.begin().key() + "'");
  return {it->second, number(j.begin().value(), where)};
}

Selector parse_selector(const Json& j, const std::string& where) {
  Selector s;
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
      if (v.is_number()) {
        int r = whole(v, at);
        s.positions.push_back({r, r});
      } else if (v.is_string()) {
        s.positions = parse_positions(v.get<std::string>(), at);
      } else {
        auto [a, b] = pair_of(v, at);
        s.positions.push_back({static_cast<int>(a), static_cast<int>(b)});
      }
    } else if (name == "page") {
      if (v.is_array())
        for (const auto& p : v) s.pages.push_back(whole(p, at));
      else
        s.pages.push_back(whole(v, at));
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
      s.except = std::make_shared<Selector>(parse_selector(v, at));
    } else {
      fail(at, "unknown row selection '" + name + "'");
    }
  }
  return s;
}

ValueRule parse_rule(const Json& j, const std::string& where) {
  ValueRule r;
  r.text = dump(j);
  if (j.is_number()) {
    r.is = j.get<double>();
    return r;
  }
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
      auto [a, b] = pair_of(v, at);
      r.min = a;
      r.max = b;
    } else if (name == "min") r.min = number(v, at);
    else if (name == "max") r.max = number(v, at);
    else if (name == "within") {
      auto [a, b] = pair_of(v, at);
      r.at_least = a;
      r.at_most = b;
    } else if (name == "at_least") r.at_least = number(v, at);
    else if (name == "at_most") r.at_most = number(v, at);
    else if (name == "parity") {
      std::string p = text(v, at);
      if (p != "even" && p != "odd" && p != "both") fail(at, "parity is \"even\", \"odd\" or \"both\"");
      if (p == "both") r.both_parities = true;
      else r.parity = p == "odd";
    } else if (name == "step") {
      r.step = number(v, at);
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
  if (r.every_residue && !r.step) fail(where, "every_residue needs a step");
  return r;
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

Figure parse_figure(const Json& j, const std::string& where, bool group) {
  if (!j.is_object()) fail(where, "a figure is an object");
  Figure f;
  f.origin = where;
  std::vector<std::string> parts;
  for (const auto& [name, v] : j.items()) {
    const std::string at = where + ": " + name;
    if (name == "label") {
      f.label = text(v, at);
      continue;
    }
    if (name == "rows") {
      f.rows = parse_selector(v, at);
      continue;
    }
    if (name == "tables") {
      if (!group) fail(at, "only group figures name tables");
      f.tables = texts(v, at);
      continue;
    }
    if (name == "per") {
      std::string p = text(v, at);
      if (p == "list") f.per = Figure::Per::list;
      else if (p == "page") f.per = Figure::Per::page;
      else if (p == "table") f.per = Figure::Per::table;
      else fail(at, "per is \"list\", \"page\" or \"table\"");
      continue;
    }
    parts.push_back(name);
    if (name == "count") f.count = parse_rule(v, at);
    else if (name == "pictures") f.pictures = parse_rule(v, at);
    else if (name == "lists") f.lists = parse_rule(v, at);
    else if (name == "multi_page_lists") f.multi_page_lists = parse_rule(v, at);
    else if (name == "empty_lists") f.empty_lists = parse_rule(v, at);
    else if (name == "two_decimal_offsets") f.two_decimal_offsets = parse_rule(v, at);
    else if (name == "upright_overlaps") f.upright_overlaps = parse_rule(v, at);
    else if (name == "tables_with_rows") {
      if (!group) fail(at, "only group figures count tables");
      f.tables_with_rows = parse_rule(v, at);
    }
    else if (name == "coverage") f.coverage = parse_rule(v, at);
    else if (name == "pages_with_rows") f.pages_with_rows = parse_rule(v, at);
    else if (name == "attack2_tables") {
      if (!group) fail(at, "only group figures count tables");
      if (!v.is_object()) fail(at, "attack2_tables gives a rule for \"copy\", \"first_row\" or \"none\"");
      for (const auto& [rule, count] : v.items()) {
        if (rule != "copy" && rule != "first_row" && rule != "own" && rule != "none") fail(at, "unknown attack2 rule '" + rule + "'");
        f.attack2_tables.push_back({rule, parse_rule(count, at)});
      }
    }
    else if (name == "reach") {
      auto [a, b] = pair_of(v, at);
      f.reach = {static_cast<int>(a), static_cast<int>(b)};
    } else if (name == "min_gap") f.min_gap = whole(v, at);
    else if (name == "half_pixel") {
      if (v.is_boolean()) f.half_pixel = v.get<bool>() ? HalfPixel::both : HalfPixel::broken;
      else if (v == "x") f.half_pixel = HalfPixel::x_only;
      else if (v == "y") f.half_pixel = HalfPixel::y_only;
      else fail(at, "half_pixel is true, false, \"x\" or \"y\"");
    } else if (name == "ratio") {
      if (!v.is_object() || !v.contains("to") || !v.contains("fields")) fail(at, "ratio needs \"to\" and \"fields\"");
      Ratio r;
      r.to = text(v["to"], at);
      r.fields = measures(v["fields"], at);
      Json rule = v;
      rule.erase("to");
      rule.erase("fields");
      r.rule = parse_rule(rule, at);
      f.ratio = std::move(r);
    } else if (name == "same_as") f.same_as = text(v, at);
    else if (name == "compare") {
      if (!v.is_object() || !v.contains("with") || !v.contains("fields") || !v.contains("agree"))
        fail(at, "compare needs \"with\", \"fields\" and \"agree\"");
      f.compare = Compare{texts(v["with"], at), measures(v["fields"], at), parse_rule(v["agree"], at), {}};
      if (v.contains("differences")) {
        if (!v["differences"].is_array()) fail(at, "differences is a list of classes");
        for (const auto& c : v["differences"]) {
          if (!c.is_object()) fail(at, "a class of differences is an object");
          Compare::Difference d;
          d.text = c.dump();
          for (const auto& [field, amounts] : c.items()) {
            if (field == "places") {
              d.places = parse_rule(amounts, at);
              continue;
            }
            auto m = parse_measure(field);
            if (!m || std::find(f.compare->fields.begin(), f.compare->fields.end(), *m) == f.compare->fields.end())
              fail(at, "a class of differences names '" + field + "', which the compare does not");
            std::vector<double> by;
            for (const auto& a : amounts.is_array() ? amounts : Json::array({amounts})) by.push_back(number(a, at));
            d.by.push_back({*m, by});
          }
          if (d.by.empty()) fail(at, "a class of differences names no field");
          f.compare->differences.push_back(std::move(d));
        }
      }
    } else if (name == "shared_rows") {
      if (!v.is_object() || !v.contains("with")) fail(at, "shared_rows needs \"with\" and a rule");
      f.shared_with = texts(v["with"], at);
      Json rule = v;
      rule.erase("with");
      f.shared_rows = parse_rule(rule, at);
    } else if (auto m = parse_measure(name)) {
      f.values.push_back({*m, parse_rule(v, at)});
    } else {
      fail(at, "unknown measure '" + name + "'");
    }
  }
  if (parts.empty()) fail(where, "the figure states nothing");
  if (group && f.tables.empty()) fail(where, "a group figure names its tables");
  if (f.label.empty()) {
    f.label = f.rows.all() ? "table" : "rows " + f.rows.text;
    f.label += ":";
    for (const auto& p : parts) f.label += " " + p;
  }
  return f;
}

Repeat parse_repeat(const Json& j, const std::string& where) {
  if (!j.is_object() || !j.contains("at") || !j.contains("of")) fail(where, "a repeat names \"at\" and \"of\"");
  Repeat r;
  r.at = text(j["at"], where);
  r.of = text(j["of"], where);
  r.label = j.contains("label") ? text(j["label"], where) : r.at + " repeats " + r.of;
  std::string same = j.contains("same") ? (j["same"].is_string() ? j["same"].get<std::string>() : "fields") : "row";
  if (same == "row") r.same = Repeat::Same::row;
  else if (same == "picture") r.same = Repeat::Same::picture;
  else if (same == "fields") {
    r.same = Repeat::Same::fields;
    r.fields = measures(j["same"], where + ": same");
    r.own_picture = j.value("own_picture", false);
  } else fail(where, "same is \"row\", \"picture\" or a list of measures");
  if (j.contains("apart")) {
    const Json& a = j["apart"];
    if (!a.is_object() || a.empty()) fail(where + ": apart", "expected offsets and how far apart they lie");
    if (r.same == Repeat::Same::row) fail(where + ": apart", "a repeated row has its offsets too; name \"same\": \"picture\"");
    for (const auto& [name, v] : a.items()) {
      auto m = parse_measure(name);
      if (m != Measure::offset_x && m != Measure::offset_y) fail(where + ": apart", "only offset_x and offset_y lie apart, not '" + name + "'");
      double d = number(v, where + ": apart: " + name);
      if (d < 0) fail(where + ": apart: " + name, "a distance is 0 or more");
      if (r.same == Repeat::Same::fields && std::count(r.fields.begin(), r.fields.end(), *m))
        fail(where + ": apart: " + name, "the offset is named as agreeing as well");
      r.apart.push_back({*m, d});
    }
  }
  for (const auto& [a, b] : expand_repeat(r)) {
    check_key(a.key, where);
    check_key(b.key, where);
  }
  for (const auto& [name, _] : j.items())
    if (name != "at" && name != "of" && name != "same" && name != "label" && name != "own_picture" && name != "apart")
      fail(where, "unknown part of a repeat '" + name + "'");
  return r;
}

std::vector<Figure> parse_figures(const Json& j, const std::string& where, bool group) {
  std::vector<Figure> out;
  if (!j.is_array()) fail(where, "expected a list of figures");
  for (std::size_t i = 0; i < j.size(); ++i) out.push_back(parse_figure(j[i], where + "[" + std::to_string(i) + "]", group));
  return out;
}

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

TableEntry parse_table(const Json& j, const std::string& file, std::size_t index) {
  std::string where = file + ": tables[" + std::to_string(index) + "]";
  if (!j.is_object() || !j.contains("id") || !j.contains("kind")) fail(where, "a table names its \"id\" and \"kind\"");
  TableEntry t;
  t.file = file;
  t.id = text(j["id"], where);
  where = file + ": " + t.id;
  auto kind = parse_table_kind(text(j["kind"], where));
  if (!kind) fail(where, "kind is \"monster\", \"hair\" or \"icons\"");
  t.kind = *kind;
  t.module = module_path(t.kind, t.id);
  t.name = table_name(t.kind, t.id);
  int page_count = 0;
  for (const auto& [name, v] : j.items()) {
    const std::string at = where + ": " + name;
    if (name == "id" || name == "kind" || name == "about") continue;
    if (name == "pages") {
      if (v.is_number()) page_count = whole(v, at);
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
        t.rows_per_facing[*action] = whole(n, at);
      }
    } else if (name == "short_lists") {
      if (!v.is_object()) fail(at, "expected {KEY: ROWS, ...}");
      for (const auto& [k, n] : v.items()) {
        if (!AnimationKey::parse(k)) fail(at, "'" + k + "' is not an animation key");
        t.short_lists[k] = whole(n, at);
      }
    } else if (name == "attack2") {
      std::string a = text(v, at);
      if (a == "copy") t.attack2 = Attack2::copy;
      else if (a == "first_row") t.attack2 = Attack2::first_row;
      else if (a == "own") t.attack2 = Attack2::own;
      else fail(at, "attack2 is \"copy\", \"first_row\" or \"own\"");
    } else if (name == "ready") {
      if (text(v, at) != "first_row") fail(at, "ready is \"first_row\"");
      t.ready_first_row = true;
    } else if (name == "items") {
      auto [a, b] = pair_of(v, at);
      t.items = {static_cast<int>(a), static_cast<int>(b)};
    } else if (name == "repeats") {
      if (!v.is_array()) fail(at, "expected a list of repeats");
      for (std::size_t i = 0; i < v.size(); ++i) t.repeats.push_back(parse_repeat(v[i], at + "[" + std::to_string(i) + "]"));
    } else if (name == "figures") {
      t.figures = parse_figures(v, at, false);
    } else if (name == "choices") {
      t.choices = parse_figures(v, at, false);
      for (auto& f : t.choices) f.choice = true;
    } else if (name == "given") {
      t.given = parse_selector(v, at);
    } else if (name == "exceptions") {
      t.exceptions = parse_exceptions(v, at);
    } else {
      fail(at, "unknown part of a table entry");
    }
  }
  if (t.pages.empty()) {
    if (page_count < 1) fail(where, "pages: a table has at least one page");
    for (int n = 1; n <= page_count; ++n) t.pages.push_back(page_path(t.kind, t.id, n));
  }
  if (t.animation()) {
    for (ActionName a : actions_of(t.keys))
      if (!t.rows_per_facing.count(a)) fail(where, "rows_per_facing: no count for " + std::string(to_string(a)));
    for (const auto& [a, _] : t.rows_per_facing)
      if (auto acts = actions_of(t.keys); std::find(acts.begin(), acts.end(), a) == acts.end())
        fail(where, "rows_per_facing: " + std::string(to_string(a)) + " is not in the key set");
    bool attacks = t.keys != KeySet::stand_and_run;
    if (attacks && t.attack2 == Attack2::none) fail(where, "attack2: say how attack2 relates to attack1");
    if (!attacks && t.attack2 != Attack2::none) fail(where, "attack2: the table has no attacks");
    if ((t.keys == KeySet::hair) != t.ready_first_row) fail(where, "ready: only hair tables hold ready, as attack1's first row");
  } else if (t.items.second < t.items.first) {
    fail(where, "items: an icon atlas names its first and last item");
  }
  return t;
}

}  // namespace

Catalogue parse_catalogue(const std::vector<std::pair<std::string, std::string>>& files) {
  Catalogue c;
  std::set<std::string> ids;
  for (const auto& [name, source] : files) {
    Json j;
    try {
      j = Json::parse(source);
    } catch (const Json::parse_error& e) {
      fail(name, std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) fail(name, "a catalogue file is an object");
    for (const auto& [key, v] : j.items()) {
      if (key == "group" || key == "about") continue;
      if (key == "tables") {
        if (!v.is_array()) fail(name, "tables: expected a list");
        for (std::size_t i = 0; i < v.size(); ++i) {
          TableEntry t = parse_table(v[i], name, i);
          if (!ids.insert(t.id).second) fail(name, "table " + t.id + " is catalogued twice");
          c.tables.push_back(std::move(t));
        }
      } else if (key == "figures") {
        for (auto& f : parse_figures(v, name + ": figures", true)) c.group_figures.push_back(std::move(f));
      } else if (key == "exceptions") {
        for (auto& e : parse_exceptions(v, name + ": exceptions")) c.group_exceptions.push_back({name, std::move(e)});
      } else {
        fail(name, "unknown part '" + key + "'");
      }
    }
  }
  auto known = [&](const std::string& id, const std::string& where) {
    if (!ids.count(id)) fail(where, "names table " + id + ", which is not catalogued");
  };
  auto check_refs = [&](const Figure& f) {
    for (const auto& t : f.tables) known(t, f.origin);
    if (f.ratio) known(f.ratio->to, f.origin);
    if (f.same_as) known(*f.same_as, f.origin);
    if (f.compare)
      for (const auto& w : f.compare->with) known(w, f.origin);
    for (const auto& w : f.shared_with) known(w, f.origin);
  };
  for (const auto& t : c.tables) {
    for (const auto& f : t.figures) check_refs(f);
    for (const auto& f : t.choices) check_refs(f);
  }
  for (const auto& f : c.group_figures) check_refs(f);
  return c;
}

}  // namespace startline::atlas
