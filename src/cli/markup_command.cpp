// startline markup parse: the parse records of a markup text as JSON lines,
// one record a line in record order, with the parser's error lines where they
// fell among the records.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command.h"
#include "richtext/labelparser.h"

namespace startline::cli {
namespace {

using script::Value;

std::string json_text(const std::string& s) {
  // Markup is bytes; anything that is not UTF-8 shows as U+FFFD.
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_value(const Value& v) {
  if (v.is_string()) return json_text(v.as_string());
  if (v.is_boolean()) return v.as_boolean() ? "true" : "false";
  if (v.is_number()) {
    double d = v.as_number();
    if (std::isinf(d)) return d > 0 ? "1e999" : "-1e999";  // reads back as infinity
    if (v.is_integer()) return script::number_to_text(v.as_number_value());
    return nlohmann::json(d).dump();
  }
  return "null";
}

std::string record_json(const richtext::ParseRecord& record) {
  std::string out = "{";
  record->for_each([&](const Value& key, const Value& value) {
    if (out.size() > 1) out += ",";
    out += json_text(key.to_text());
    out += ":";
    out += json_value(value);
  });
  out += "}";
  return out;
}

std::optional<std::string> read_all(std::istream& in) {
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

int run_parse(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> lines;
  auto records = richtext::parse_placing_lines(
      text, [&](std::size_t before, std::string_view line) { lines.emplace_back(before, std::string(line)); });
  std::size_t next_line = 0;
  auto lines_up_to = [&](std::size_t records_before) {
    for (; next_line < lines.size() && lines[next_line].first <= records_before; ++next_line)
      std::cout << lines[next_line].second << '\n';
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    lines_up_to(i);
    std::cout << record_json(records[i]) << '\n';
  }
  lines_up_to(records.size());
  std::cout.flush();
  return std::cout ? 0 : 1;
}

CommandRegistrar markup_command("markup", [](CLI::App& app, int& exit_code) {
  auto* markup = app.add_subcommand("markup", "The rich-text markup language");
  markup->require_subcommand(1);
  auto* cmd = markup->add_subcommand("parse", "Print the parse records of a markup text as JSON lines");
  struct Args {
    std::optional<std::string> text;
    std::string file;
  };
  auto args = std::make_shared<Args>();
  cmd->add_option("TEXT", args->text, "The markup text; - reads standard input");
  cmd->add_option("--file", args->file, "Read the markup text from PATH (- for standard input)");
  cmd->callback([args, &exit_code] {
    if (args->text.has_value() == !args->file.empty())
      throw CLI::ValidationError("markup parse", "give either TEXT or --file PATH");
    std::optional<std::string> text;
    std::string source = args->text ? *args->text : args->file;
    if (args->text && *args->text != "-") {
      text = *args->text;
    } else if (source == "-") {
      text = read_all(std::cin);
    } else {
      std::ifstream in(source, std::ios::binary);
      if (in) text = read_all(in);
    }
    if (!text) {
      std::fprintf(stderr, "startline markup parse: cannot read %s\n", source == "-" ? "standard input" : source.c_str());
      exit_code = 1;
      return;
    }
    exit_code = run_parse(*text);
  });
});

}  // namespace
}  // namespace startline::cli
