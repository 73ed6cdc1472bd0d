// startline markup parse: the parse records of a markup text as JSON lines,
// one record a line in record order, with the parser's error lines where they
// fell among the records.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "cli/command.h"
#include "cli/json_text.h"
#include "richtext/labelparser.h"

namespace startline::cli {
namespace {

using richtext::RecordValue;

void append_value(std::string& out, const RecordValue& v) {
  switch (v.kind()) {
    case RecordValue::Kind::Text: append_json_string(out, v.as_text()); break;
    case RecordValue::Kind::Number: append_json_number(out, v.as_number()); break;
    case RecordValue::Kind::Boolean: out += v.as_boolean() ? "true" : "false"; break;
  }
}

// Every field of the record, its tag's attributes included.
void append_record(std::string& out, const richtext::ParseRecord& record) {
  out += '{';
  bool first = true;
  record.for_each_field([&](std::string_view name, const RecordValue& value) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, name);
    out += ':';
    append_value(out, value);
  });
  out += '}';
}

// Empty input gives an empty string, not nullopt: inserting no characters sets the fail bit on
// buf, which is not checked, and leaves the input stream's bad bit alone.
std::optional<std::string> read_all(std::istream& in) {
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

int run_parse(std::string_view text) {
  const richtext::ParseResult result = richtext::parse(text);
  // Output is written in blocks of about 64 KiB. Twice that is reserved so that the line which
  // crosses the limit usually fits without a reallocation.
  constexpr std::size_t kFlushAt = 1 << 16;
  std::string out;
  out.reserve(2 * kFlushAt);
  bool written = true;
  auto flush = [&] {
    // Once a write falls short, written stays false and the && skips every later fwrite; the
    // failure is reported once, at the end.
    written = written && std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    out.clear();
  };
  std::size_t next_message = 0;
  // Prints the messages due before the record about to be written. The cursor only moves forward,
  // so messages must come in rising records_before: one with 2 is held back at records 0 and 1 and
  // printed just ahead of record 2.
  auto lines_up_to = [&](std::size_t records_before) {
    for (; next_message < result.message_count(); ++next_message) {
      richtext::ParseMessage message = result.message(next_message);
      if (message.records_before > records_before) break;
      out.append(message.line()).append("\n");
    }
  };
  for (std::size_t i = 0; i < result.size(); ++i) {
    lines_up_to(i);
    append_record(out, result[i]);
    out += '\n';
    if (out.size() >= kFlushAt) flush();
  }
  // Messages that fell after the last record, or all of them when there are no records.
  lines_up_to(result.size());
  flush();
  // The C library may still hold output that fwrite accepted, so a full disk or closed pipe may
  // show only at this flush.
  if (!written || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "startline markup parse: cannot write the records\n");
    return 1;
  }
  return 0;
}

CommandRegistrar markup_command("markup", [](CLI::App& app, int& exit_code) {
  auto* markup = app.add_subcommand("markup", "The rich-text markup language");
  markup->require_subcommand(1);
  auto* cmd = markup->add_subcommand(
      "parse",
      "Print the parse records of a markup text as JSON lines, one record a line in record order, with the "
      "parser's error lines where they fell. Each line holds every field of its record, so the attributes of a "
      "tag are repeated on the line of every record made of it");
  struct Args {
    std::optional<std::string> text;
    std::string file;
  };
  auto args = std::make_shared<Args>();
  cmd->add_option("TEXT", args->text, "The markup text; - reads standard input");
  cmd->add_option("--file", args->file, "Read the markup text from PATH (- for standard input)");
  cmd->callback([args, &exit_code] {
    // The two sides are equal when both sources are given or neither is; an empty --file counts as
    // not given. The exception is a CLI parse error, so main reports it through app.exit.
    if (args->text.has_value() == !args->file.empty())
      throw CLI::ValidationError("markup parse", "give either TEXT or --file PATH");
    std::optional<std::string> text;
    std::string source = args->text ? *args->text : args->file;
    // TEXT is markup itself unless it is exactly "-", and is never opened as a file. Past the
    // stdin branch, source can therefore only be the --file path.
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
