/*
 * Turns a script value read from a data module into an `ActionTable` or an `IconAtlas`. Both entry
 * points first pass the value through `table_of`, then walk its keys: "paths" becomes the path
 * list, and any other key must parse as an animation key or an item key. `row_from_value` reads
 * the rows of both formats and ends in `frame_from_fields`. A value that breaks the format throws
 * `AtlasFormatError` and ends the conversion, while a number that is merely written in the wrong
 * form is kept and noted in `forms`.
 */
#include "atlas/from_value.h"

#include <array>
#include <cmath>

#include "atlas/number_form.h"

namespace startline::atlas {

namespace {

using script::Table;
using script::Type;
using script::Value;

constexpr std::array<const char*, 8> kFieldNames = {"x", "y", "width", "height", "offset_x", "offset_y", "rotated", "page"};

// `where` is empty for a fault of the table as a whole, and the message then goes straight from
// the module to the fault.
[[noreturn]] void fail(const std::string& module, const std::string& where, const std::string& what) {
  throw AtlasFormatError(module + ": " + (where.empty() ? "" : where + ": ") + what);
}

std::string row_place(const std::string& key, std::size_t row) { return key + " row " + std::to_string(row); }

// A list: the keys 1..n and nothing else.
std::vector<Value> sequence(const Value& v, const std::string& module, const std::string& where) {
  if (!v.is_table()) fail(module, where, std::string("expected a list, found a ") + v.type_name());
  const Table& t = v.as_table();
  // `size` counts all entries and `length` the run from 1, so a table with the keys 1, 2 and "a"
  // has 3 against 2 and is refused. An empty table passes as an empty list.
  if (t.size() != t.length()) fail(module, where, "expected a list with the keys 1 to n only");
  return t.list();
}

AtlasFrame row_from_value(const Value& v, const std::string& module, const std::string& key, std::size_t row,
                          OffsetForm offsets, std::vector<FormIssue>* forms) {
  // Row 0 marks a key that holds its eight numbers directly, as icon keys do, so the message names
  // the key alone.
  const std::string where = row ? row_place(key, row) : key;
  if (!v.is_table()) fail(module, where, std::string("expected a row of 8 numbers, found a ") + v.type_name());
  const Table& t = v.as_table();
  if (t.size() != t.length() || t.length() != 8)
    fail(module, where, "expected 8 numbers, found " + std::to_string(t.size()) + " entries");
  std::array<double, 8> n{};
  for (int i = 0; i < 8; ++i) {
    Value f = t.get(i + 1);
    if (!f.is_number()) fail(module, where, std::string(kFieldNames[i]) + " is a " + f.type_name() + ", not a number");
    n[i] = f.as_number();
    bool offset = i == 4 || i == 5;
    auto note = [&](std::string msg) {
      if (forms) forms->push_back({key, static_cast<int>(row), std::string(kFieldNames[i]) + " " + msg});
    };
    if (!offset) {
      // The bound keeps the later cast to `int` in `frame_from_fields` within range. A width of
      // 3.5 throws here, while 3.0 goes on and only gets the note below.
      if (!is_whole(n[i]) || std::fabs(n[i]) > 1e9)
        fail(module, where, std::string(kFieldNames[i]) + " is not a whole number");
      if (!f.is_integer()) note("is written with a decimal point");
    } else if (offsets == OffsetForm::decimal) {
      if (!std::isfinite(n[i])) fail(module, where, std::string(kFieldNames[i]) + " is not a finite number");
      // An offset of 12 is noted, while 12.0 and 12.5 pass without a note. The value is kept in
      // each case.
      if (f.is_integer()) note("is written without a decimal point");
    } else {
      if (!std::isfinite(n[i])) fail(module, where, std::string(kFieldNames[i]) + " is not a finite number");
      // At most one note per offset: 2.5 is reported as not whole, 2.0 as written with a decimal
      // point, and 2 not at all.
      if (!is_whole(n[i]))
        note("is not a whole number");
      else if (!f.is_integer())
        note("is written with a decimal point");
    }
  }
  return frame_from_fields(n);
}

std::vector<std::string> paths_from_value(const Value& v, const std::string& module) {
  std::vector<std::string> paths;
  for (const Value& p : sequence(v, module, "paths")) {
    // Earlier entries have all been pushed by now, so `size() + 1` is the 1-based position of the
    // entry at fault.
    if (!p.is_string()) fail(module, "paths", std::string("entry ") + std::to_string(paths.size() + 1) + " is a " +
                                                  p.type_name() + ", not a file name");
    paths.push_back(p.as_string());
  }
  return paths;
}

const Table& table_of(const Value& value, const std::string& module) {
  if (!value.is_table()) fail(module, "", std::string("the module's value is a ") + value.type_name() + ", not a table");
  const Table& t = value.as_table();
  // Only a missing list or a value of another type is refused here; the entries are checked later
  // by `paths_from_value`.
  if (!t.get("paths").is_table()) fail(module, "", "the table has no paths list");
  return t;
}

}  // namespace

bool in_written_form(std::size_t field, const script::Number& number, OffsetForm offsets) {
  const double v = number.value;
  const bool offset = field == 4 || field == 5;
  if (offset && offsets == OffsetForm::decimal) return !number.integral && std::isfinite(v);
  // What is_whole takes, whole fields within a tighter bound; inside either
  // bound the cast is exact, so it tells a whole number cheaply.
  const bool in_bound = offset ? std::fabs(v) < 9e15 : std::fabs(v) <= 1e9;
  // The order of the tests matters: `in_bound` must come before the cast, because casting a double
  // beyond the range of `long long` is undefined. NaN and infinity fail the bound too. A width
  // written 2000000000 is integral but above 1e9, so the answer is false.
  return number.integral && in_bound && static_cast<double>(static_cast<long long>(v)) == v;
}

// The whole fields must already be checked for range, since the casts do no checking: a fraction
// would be cut off, and a value beyond `int` is undefined behaviour.
AtlasFrame frame_from_fields(const std::array<double, 8>& n) {
  AtlasFrame frame;
  frame.x = static_cast<int>(n[0]);
  frame.y = static_cast<int>(n[1]);
  frame.width = static_cast<int>(n[2]);
  frame.height = static_cast<int>(n[3]);
  frame.offset_x = n[4];
  frame.offset_y = n[5];
  frame.rotated = static_cast<int>(n[6]);
  frame.page = static_cast<int>(n[7]);
  return frame;
}

ActionTable action_table_from_value(const Value& value, const std::string& module, std::vector<FormIssue>* forms) {
  const Table& t = table_of(value, module);
  ActionTable table;
  // A module path that does not parse, or that names an icon atlas, leaves `table.name` unset but
  // does not stop the reading.
  if (auto name = parse_module_path(module); name && name->kind != TableKind::icons)
    table.name = table_name(name->kind, name->id);
  t.for_each([&](const Value& k, const Value& v) {
    if (!k.is_string()) fail(module, "", "key " + k.to_text() + " is not an animation key");
    const std::string& key = k.as_string();
    if (key == "paths") {
      table.paths = paths_from_value(v, module);
      return;
    }
    auto parsed = AnimationKey::parse(key);
    if (!parsed) fail(module, "", "'" + key + "' is not an animation key");
    AnimationList list{*parsed, {}};
    std::size_t row = 0;
    // `row` is raised before each call, so messages and notes count rows from 1. A key with an
    // empty list still gets its entry, without frames.
    for (const Value& r : sequence(v, module, key))
      list.frames.push_back(row_from_value(r, module, key, ++row, OffsetForm::decimal, forms));
    table.lists.push_back(std::move(list));
  });
  return table;
}

IconAtlas icon_atlas_from_value(const Value& value, const std::string& module, std::vector<FormIssue>* forms) {
  const Table& t = table_of(value, module);
  IconAtlas atlas;
  if (auto name = parse_module_path(module); name && name->kind == TableKind::icons)
    atlas.slot = table_name(TableKind::icons, name->id);
  t.for_each([&](const Value& k, const Value& v) {
    if (!k.is_string()) fail(module, "", "key " + k.to_text() + " is not an item key");
    const std::string& key = k.as_string();
    if (key == "paths") {
      atlas.paths = paths_from_value(v, module);
      return;
    }
    auto item = parse_item_key(key);
    if (!item) fail(module, "", "'" + key + "' is not an item key (\"i\" and the item number)");
    // An icon key holds one row and not a list of rows, hence the row number 0 and no call to
    // `sequence`.
    atlas.items.push_back({*item, row_from_value(v, module, key, 0, OffsetForm::whole, forms)});
  });
  return atlas;
}

}  // namespace startline::atlas
