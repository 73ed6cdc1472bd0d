/*
 * Turns a row's frame into named numbers, decides whether a selector picks that row, and expands
 * repeats into plain keys and row numbers. Matching is layered: matches_list asks about the whole
 * list, matches_place adds the row's place, and matches adds page, turn and measured conditions
 * through measure() and Condition::holds. In a selector an empty or unset part sets no limit, and
 * the helpers here share that rule. The built-in catalogue is parsed on first use and then handed
 * out by reference.
 */
#include "atlas/catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "atlas/statement.h"

namespace startline::atlas {

namespace {
// Both directions of the name lookup read this table. A measure left out would print as "?" and be
// unknown to the catalogue reader; a size larger than the list would add blank entries that map an
// empty name to x.
constexpr std::array<std::pair<Measure, std::string_view>, 28> kMeasures = {{
    {Measure::x, "x"},
    {Measure::y, "y"},
    {Measure::width, "width"},
    {Measure::height, "height"},
    {Measure::offset_x, "offset_x"},
    {Measure::offset_y, "offset_y"},
    {Measure::rotated, "rotated"},
    {Measure::page, "page"},
    {Measure::extent_x, "extent_x"},
    {Measure::extent_y, "extent_y"},
    {Measure::x_end, "x_end"},
    {Measure::y_end, "y_end"},
    {Measure::left, "left"},
    {Measure::right, "right"},
    {Measure::bottom, "bottom"},
    {Measure::top, "top"},
    {Measure::anchor_height_share, "anchor_height_share"},
    {Measure::anchor_width_share, "anchor_width_share"},
    {Measure::anchor_inside, "anchor_inside"},
    {Measure::square, "square"},
    {Measure::offset_x_fraction, "offset_x_fraction"},
    {Measure::offset_y_fraction, "offset_y_fraction"},
    {Measure::upright_x_end, "upright_x_end"},
    {Measure::upright_y_end, "upright_y_end"},
    {Measure::upright_end, "upright_end"},
    {Measure::half_pixel_kept, "half_pixel_kept"},
    {Measure::item, "item"},
    {Measure::position, "position"},
}};
}  // namespace

std::string_view to_string(Measure m) {
  for (const auto& [k, name] : kMeasures)
    if (k == m) return name;
  return "?";
}

std::optional<Measure> parse_measure(std::string_view text) {
  for (const auto& [k, name] : kMeasures)
    if (name == text) return k;
  return std::nullopt;
}

// Yes-or-no measures come back as 1 or 0 so that a Condition can compare them like other numbers.
// The item and position are not part of the frame, so the caller has to pass them; left out, they
// read as 0.
double measure(Measure m, const AtlasFrame& f, int item, int position) {
  PageRect r = f.rect();
  Placement p = f.placement();
  switch (m) {
    case Measure::x: return f.x;
    case Measure::y: return f.y;
    case Measure::width: return f.width;
    case Measure::height: return f.height;
    case Measure::offset_x: return f.offset_x;
    case Measure::offset_y: return f.offset_y;
    case Measure::rotated: return f.rotated;
    case Measure::page: return f.page;
    case Measure::extent_x: return r.extent_x();
    case Measure::extent_y: return r.extent_y();
    case Measure::x_end: return r.x1;
    case Measure::y_end: return r.y1;
    case Measure::left: return p.left;
    case Measure::right: return p.right;
    case Measure::bottom: return p.bottom;
    case Measure::top: return p.top;
    // The lower edge is counted from the anchor point, so it is negative when the anchor lies
    // above it; the minus sign makes the share positive. A height of 0 gives 0 instead of a
    // division by zero.
    case Measure::anchor_height_share: return f.height ? -p.bottom / f.height : 0;
    case Measure::anchor_width_share: return f.width ? -p.left / f.width : 0;
    case Measure::anchor_inside: return p.contains_anchor() ? 1 : 0;
    case Measure::square: return f.square() ? 1 : 0;
    // floor rounds down, not towards 0, so -2.25 gives 0.75, not 0.25.
    case Measure::offset_x_fraction: return f.offset_x - std::floor(f.offset_x);
    case Measure::offset_y_fraction: return f.offset_y - std::floor(f.offset_y);
    case Measure::upright_x_end: return f.x + f.width;
    case Measure::upright_y_end: return f.y + f.height;
    case Measure::upright_end: return std::max(f.x + f.width, f.y + f.height);
    // A width of 5 needs an offset ending in .5: 2.5 - 2.5 is whole, while 2 - 2.5 is not. The
    // small tolerance absorbs rounding in the stored offsets.
    case Measure::half_pixel_kept: {
      auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-7; };
      return whole(f.offset_x - f.width / 2.0) && whole(f.offset_y - f.height / 2.0) ? 1 : 0;
    }
    case Measure::item: return item;
    case Measure::position: return position;
  }
  return 0;
}

// Values closer than eps count as equal, so 0.1 + 0.2 is not "gt" 0.3. The slack is placed so that
// gt and le, ge and lt, eq and ne stay opposites of each other.
bool Condition::holds(double v) const {
  constexpr double eps = 1e-9;
  switch (op) {
    case gt: return v > value + eps;
    case ge: return v >= value - eps;
    case lt: return v < value - eps;
    case le: return v <= value + eps;
    case eq: return std::abs(v - value) <= eps;
    case ne: return std::abs(v - value) > eps;
  }
  return false;
}

// The text is left out because it selects nothing. only_page and only_turned rely on this test, so
// a new part of Selector has to be added here too.
bool Selector::all() const {
  return keys.empty() && actions.empty() && facings.empty() && positions.empty() && pages.empty() && !rotated &&
         !items && where.empty() && !except;
}

namespace {
template <class T>
bool allows(const std::vector<T>& v, const T& x) {
  return v.empty() || std::find(v.begin(), v.end(), x) != v.end();
}
bool in_ranges(const std::vector<std::pair<int, int>>& ranges, int position) {
  return ranges.empty() ||
         std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return position >= r.first && position <= r.second; });
}
}  // namespace

// Page and turn are read from the row's record, so they count as numbers here. The exception is
// asked as well, since one that looks at numbers makes the whole selection depend on them.
bool Selector::by_place() const {
  if (!pages.empty() || rotated || !where.empty()) return false;
  return !except || except->by_place();
}

// A key that is no animation key fails as soon as an action or facing is asked for. The exception
// is not looked at, so a list can match although some or all of its rows are left out.
bool Selector::matches_list(const std::string& key, const std::optional<AnimationKey>& anim, int item) const {
  if (!allows(keys, key)) return false;
  if (!actions.empty() && (!anim || !allows(actions, anim->action))) return false;
  if (!facings.empty() && (!anim || !allows(facings, anim->facing))) return false;
  return !items || (item >= items->first && item <= items->second);
}

// The exception is judged by place alone too. Where by_place() holds, the answer equals that of
// matches().
bool Selector::matches_place(const std::string& key, const std::optional<AnimationKey>& anim, int item,
                             int position) const {
  if (!matches_list(key, anim, item) || !in_ranges(positions, position)) return false;
  return !except || !except->matches_place(key, anim, item, position);
}

// Each nested exception turns the answer round: rows 1-4 left out except row 2 means row 2 is
// selected again.
bool Selector::matches(const std::string& key, const std::optional<AnimationKey>& anim, int item, int position,
                       const AtlasFrame& frame) const {
  if (!matches_list(key, anim, item) || !in_ranges(positions, position)) return false;
  if (!allows(pages, frame.page)) return false;
  if (rotated && frame.rotated != *rotated) return false;
  for (const auto& [m, c] : where)
    if (!c.holds(measure(m, frame, item, position))) return false;
  return !except || !except->matches(key, anim, item, position, frame);
}

// Clearing the one part on a copy and asking whether anything else is set keeps this free of a
// second list of parts.
std::optional<int> Selector::only_page() const {
  Selector rest = *this;
  rest.pages.clear();
  if (!rest.all() || pages.size() != 1) return std::nullopt;
  return pages[0];
}

bool Selector::only_turned() const {
  Selector rest = *this;
  rest.rotated.reset();
  return rest.all() && rotated == 1;
}

// A place beside the condition is allowed, a page or turn is not: action stand with width above 40
// gives the width condition, and adding page 2 gives nothing.
std::optional<std::pair<Measure, Condition>> Selector::one_condition() const {
  if (where.size() != 1) return std::nullopt;
  Selector rest = *this;
  rest.where.clear();
  if (!rest.by_place()) return std::nullopt;
  return where[0];
}

namespace {
// Keeps the order of first mention and drops repeats. The callers' lambdas return their lists by
// value, so moving the names out leaves the statements untouched.
template <class Of>
std::vector<std::string> tables_named(const Figure& f, Of of) {
  std::vector<std::string> out;
  for (const auto& s : f.statements)
    for (auto& id : of(*s))
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(std::move(id));
  return out;
}
}  // namespace

std::vector<std::string> Figure::references() const {
  return tables_named(*this, [](const Statement& s) { return s.references(); });
}

std::vector<std::string> Figure::made_with() const {
  return tables_named(*this, [](const Statement& s) { return s.made_with(); });
}

namespace {
struct RowRef {
  std::vector<std::string> keys;  // one per facing when "*"
  bool per_facing = false;
  std::vector<int> positions;
};

// "attack1_up:1-3,6" gives the rows 1, 2, 3 and 6. Errors are not reported: a first number that
// cannot be read stays 0 and adds no row. parse_repeat therefore checks the text beforehand.
RowRef parse_ref(const std::string& s) {
  RowRef r;
  auto colon = s.find(':');
  std::string key = s.substr(0, colon);
  auto star = key.find('*');
  if (star != std::string::npos) {
    r.per_facing = true;
    for (Facing f : kFacings) r.keys.push_back(key.substr(0, star) + std::string(to_string(f)) + key.substr(star + 1));
  } else {
    r.keys.push_back(key);
  }
  if (colon != std::string::npos) {
    std::string_view rest = std::string_view(s).substr(colon + 1);
    while (!rest.empty()) {
      auto comma = rest.find(',');
      std::string_view part = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      auto dash = part.find('-');
      int a = 0, b = 0;
      std::from_chars(part.data(), part.data() + (dash == std::string_view::npos ? part.size() : dash), a);
      b = a;
      if (dash != std::string_view::npos) std::from_chars(part.data() + dash + 1, part.data() + part.size(), b);
      for (int i = a; i <= b && i > 0; ++i) r.positions.push_back(i);
    }
  }
  return r;
}
}  // namespace

// With a star on both sides the facings pair up by index, which fits because both key lists follow
// kFacings. A source without a star serves each facing of "at".
std::vector<std::pair<RowRange, RowRange>> expand_repeat(const Repeat& rep) {
  RowRef at = parse_ref(rep.at), of = parse_ref(rep.of);
  std::vector<std::pair<RowRange, RowRange>> out;
  for (std::size_t i = 0; i < at.keys.size(); ++i) {
    const std::string& source = of.per_facing ? of.keys[i] : of.keys[0];
    out.push_back({{at.keys[i], at.positions}, {source, of.positions}});
  }
  return out;
}

std::string_view to_string(Attack2 a) {
  switch (a) {
    case Attack2::none: return "none";
    case Attack2::copy: return "copy";
    case Attack2::first_row: return "first_row";
    case Attack2::own: return "own";
  }
  return "?";
}

// A count for the single key wins over the action's count: with stand at 4 and stand_up at 3,
// stand_up holds 3 rows and the other facings 4. An action without a count gives 0.
int TableEntry::rows_of(AnimationKey key) const {
  if (auto it = short_lists.find(key.text()); it != short_lists.end()) return it->second;
  auto it = rows_per_facing.find(key.action);
  return it == rows_per_facing.end() ? 0 : it->second;
}

std::vector<AnimationKey> TableEntry::key_list() const { return keys_of(keys); }

// Both ends are included; the default range of 0 to -1 gives an empty list.
std::vector<int> TableEntry::item_list() const {
  std::vector<int> out;
  for (int i = items.first; i <= items.second; ++i) out.push_back(i);
  return out;
}

// The label has to match exactly. The pointer leads into this entry's own list and lasts as long
// as that list is unchanged.
const KnownException* TableEntry::exception_for(const std::string& label) const {
  for (const auto& e : exceptions)
    if (e.figure == label) return &e;
  return nullptr;
}

const TableEntry* Catalogue::find(std::string_view id_or_module) const {
  for (const auto& t : tables)
    if (t.id == id_or_module || t.module == id_or_module) return &t;
  return nullptr;
}

// If parsing throws, the static stays unset and the next call tries again.
const Catalogue& builtin_catalogue() {
  static const Catalogue catalogue = parse_catalogue(builtin_catalogue_files());
  return catalogue;
}

}  // namespace startline::atlas
