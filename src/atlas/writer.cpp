/*
 * Builds the text of a table module in memory and returns it as a string, leaving the storing to
 * the caller. Both layouts share the page list and the row builder, and differ in indent, in the
 * frame around the table and in the offset formatter handed to `row_text`.
 */
#include "atlas/writer.h"

#include <stdexcept>

#include "atlas/number_form.h"

namespace startline::atlas {

namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    // A line break is written as a backslash and an n, so the literal stays on one line.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

void write_paths(std::string& out, const std::vector<std::string>& paths, const std::string& indent) {
  out += indent + "paths = {\n";
  // The written indices count from 1, so `paths[0]` appears as `[1]`.
  for (std::size_t i = 0; i < paths.size(); ++i)
    out += indent + indent + "[" + std::to_string(i + 1) + "] = " + quoted(paths[i]) + ",\n";
  out += indent + "},\n";
}

std::string row_text(const AtlasFrame& f, std::string (*offset)(double)) {
  std::string s = "{ ";
  s += whole_text(f.x) + ", " + whole_text(f.y) + ", " + whole_text(f.width) + ", " + whole_text(f.height) + ", ";
  s += offset(f.offset_x) + ", " + offset(f.offset_y) + ", ";
  s += whole_text(f.rotated) + ", " + whole_text(f.page) + " }";
  return s;
}

std::string whole_offset(double v) {
  // The test has to come before the cast, which would cut 2.5 down to 2 without a word.
  if (!is_whole(v)) throw std::invalid_argument("an icon atlas writes whole offsets only, not " + offset_text(v));
  return whole_text(static_cast<long long>(v));
}

}  // namespace

std::string animation_row_text(const AtlasFrame& frame) { return row_text(frame, offset_text); }
std::string icon_row_text(const AtlasFrame& frame) { return row_text(frame, whole_offset); }

std::string write_action_table(const ActionTable& table) {
  std::string out = "local " + table.name + " =\n{\n";
  write_paths(out, table.paths, "\t");
  for (const auto& list : table.lists) {
    out += "\t" + list.key.text() + " = {\n";
    for (const auto& f : list.frames) out += "\t\t" + animation_row_text(f) + ",\n";
    out += "\t},\n";
  }
  // The text so far ends in a line break, so the one that opens this string makes the blank line
  // before the brace.
  out += "\n}\n\nreturn " + table.name + "\n";
  return out;
}

std::string write_icon_atlas(const IconAtlas& atlas) {
  const std::string indent = "    ";
  std::string out = "GameConfig." + atlas.slot + " = {\n";
  write_paths(out, atlas.paths, indent);
  for (const auto& e : atlas.items) out += indent + item_key(e.item) + " = " + icon_row_text(e.frame) + ",\n";
  out += "}\n";
  return out;
}

}  // namespace startline::atlas
