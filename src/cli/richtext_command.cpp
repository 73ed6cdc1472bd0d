// startline richtext: fills a rich-text widget from markup through the widget
// extension and prints its elements as JSON lines, one element a line.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command.h"
#include "cli/json_text.h"
#include "platform/engine/runtime.h"
#include "platform/script/error.h"
#include "platform/ui/armature.h"
#include "platform/ui/kit.h"
#include "richtext/record_values.h"
#include "richtext/ui_extensions.h"

namespace startline::cli {
namespace {

using script::Value;

// One JSON object, its fields in the order written.
class JsonObject {
 public:
  JsonObject& text(std::string_view key, std::string_view value) {
    append_json_string(key_(key), value);
    return *this;
  }
  JsonObject& number(std::string_view key, double value) {
    append_json_number(key_(key), value);
    return *this;
  }
  JsonObject& channels(std::string_view key, const ui::Color3& c) {
    std::string& out = key_(key);
    out += '[';
    append_json_number(out, c.r);
    out += ',';
    append_json_number(out, c.g);
    out += ',';
    append_json_number(out, c.b);
    out += ']';
    return *this;
  }
  // Callable only on an rvalue, because it moves the buffer out and leaves the object unfit for
  // more fields.
  std::string done() && { return std::move(out_) + "}"; }

 private:
  // Starts a field and returns the buffer for its value, so each call must be followed by exactly
  // one value. A length of 1 means only the opening brace is there, and no comma is needed.
  std::string& key_(std::string_view key) {
    out_ += out_.size() > 1 ? "," : "";
    append_json_string(out_, key);
    out_ += ':';
    return out_;
  }
  std::string out_ = "{";
};

// Writes the fields every element has, then those of its kind. The static casts rely on
// element_kind() matching the concrete class. A line break, or a custom node that is not an
// armature, ends up with the common fields alone.
std::string element_json(const ui::RichElement& e) {
  JsonObject j;
  j.text("kind", ui::element_kind_name(e.element_kind()))
      .number("tag", e.tag())
      .channels("color", e.color())
      .number("opacity", e.opacity());
  switch (e.element_kind()) {
    case ui::ElementKind::Text: {
      const auto& t = static_cast<const ui::RichElementText&>(e);
      j.text("text", t.text()).text("font", t.font()).number("size", t.font_size());
      j.text("style", ui::text_style_name(t.style()));
      // The link address and the outline fields are written only for the style that uses them, so
      // a reader must treat them as optional.
      if (t.style() == ui::TextStyle::Link) j.text("url", t.url());
      if (t.style() == ui::TextStyle::Outline)
        j.channels("outline_color", t.outline_color()).number("outline_size", t.outline_size());
      break;
    }
    case ui::ElementKind::Image: {
      const auto& i = static_cast<const ui::RichElementImage&>(e);
      j.text("image", i.image_path()).text("url", i.url()).number("texture_type", static_cast<int>(i.texture_type()));
      break;
    }
    case ui::ElementKind::CustomNode: {
      const auto& c = static_cast<const ui::RichElementCustomNode&>(e);
      if (auto armature = std::dynamic_pointer_cast<ui::Armature>(c.node())) {
        j.text("armature", armature->armature_name());
        if (!armature->animation().empty()) j.text("animation", armature->animation());
      }
      break;
    }
    case ui::ElementKind::NewLine: break;
  }
  return std::move(j).done();
}

// "RRGGBB", exactly six hexadecimal digits.
std::optional<ui::Color3> parse_rgb(const std::string& text) {
  // Checked before color_parse so that only the plain form gets through: "FF8000" passes, while
  // "#FF800", also six characters long, is refused for its "#".
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  return richtext::color_parse(text).color;
}

// An empty font, color or outline means the option was not given. The size has no such mark here,
// so run is told separately whether it was set.
struct Args {
  std::string text;
  std::string font;
  double size = 0;
  std::string color;
  std::string outline;
  std::vector<std::string> add;
  std::string resources = STARTLINE_RES_DIR;
};

// A writable folder for the runtime, removed when the command ends.
struct ScratchDir {
  // Only picks the name; the folder is not created here. The process id separates running
  // commands, and the counter separates several objects within one process.
  ScratchDir() {
    static int n = 0;
    path = std::filesystem::temp_directory_path() /
           ("startline-richtext-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// The colour and outline are checked before the folder and runtime are made, so a bad option costs
// nothing. Those errors leave as CLI parse errors for main to report, whereas script errors are
// caught below and return 1.
int run(const Args& a, bool size_given) {
  std::optional<ui::Color3> color;
  if (!a.color.empty() && !(color = parse_rgb(a.color)))
    throw CLI::ValidationError("--color", "expected RRGGBB, got '" + a.color + "'");
  std::optional<std::pair<ui::Color3, double>> outline;
  if (!a.outline.empty()) {
    // Splits at the first colon: "00FF00:2" gives the colour 00FF00 and the size 2. With no colon
    // both halves are empty optionals and fail the same check as a malformed half.
    auto colon = a.outline.find(':');
    auto c = colon == std::string::npos ? std::nullopt : parse_rgb(a.outline.substr(0, colon));
    auto s = colon == std::string::npos ? std::nullopt : richtext::number_form(Value(a.outline.substr(colon + 1)));
    if (!c || !s) throw CLI::ValidationError("--outline", "expected RRGGBB:SIZE, got '" + a.outline + "'");
    outline.emplace(*c, *s);
  }

  // Declared before the runtime so that it is destroyed after it; the runtime's writable folder
  // must outlast the runtime.
  ScratchDir scratch;
  engine::RuntimeSettings settings;
  settings.resources_root = a.resources;
  settings.writable_path = scratch.path;
  engine::Runtime runtime(settings);
  script::Host& host = runtime.host();
  // stdout carries the elements only; the parser's lines go beside the kit's.
  host.set_print_sink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); });
  richtext::register_ui_extensions(runtime);

  try {
    host.require("framework.extends.UIRichTextEx");
    auto widget = ui::install(runtime).create_rich_text();
    Value self(widget);
    // The outline is enabled first so that it is already in place when setText handles the markup.
    if (outline) host.call_method(self, "enableOutline", {ui::color_value(outline->first), Value(outline->second)});
    // Options not given are passed as nil, which keeps the later arguments in position: with only
    // a colour set, the call is text, nil, nil, colour.
    host.call_method(self, "setText",
                     {Value(a.text), a.font.empty() ? Value() : Value(a.font), size_given ? Value(a.size) : Value(),
                      color ? ui::color_value(*color) : Value()});
    // Passes the text alone, so the font, size and colour given to setText are not repeated for
    // the added pieces.
    for (const auto& more : a.add) host.call_method(self, "addText", {Value(more)});
    for (const auto& e : widget->rich_elements()) {
      std::string line = element_json(*e);
      std::printf("%s\n", line.c_str());
    }
  } catch (const script::ScriptError& e) {
    std::fprintf(stderr, "startline richtext: %s\n", e.what());
    return 1;
  }
  // Both checks are needed: fflush reports a failure to write what is still buffered, and ferror
  // remembers one from an earlier printf.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "startline richtext: cannot write the elements\n");
    return 1;
  }
  return 0;
}

// The arguments are shared with the callback because parsing fills them after this function
// returns. The size option is kept as well, since its count tells a given size from the default 0.
CommandRegistrar richtext_command("richtext", [](CLI::App& app, int& exit_code) {
  auto* cmd = app.add_subcommand("richtext", "Fill a rich-text widget from markup and print its elements as JSON lines");
  auto args = std::make_shared<Args>();
  cmd->add_option("TEXT", args->text, "Markup text, given to setText")->required();
  cmd->add_option("--font", args->font, "Font file for setText (default: the widget's)");
  auto* size = cmd->add_option("--size", args->size, "Font size for setText (default: the widget's)")
                   ->check(CLI::PositiveNumber);
  cmd->add_option("--color", args->color, "Text colour RRGGBB for setText (default: white)");
  cmd->add_option("--outline", args->outline, "Outline RRGGBB:SIZE, enabled before setText");
  // Each --add takes exactly one value, so in "--add a b" the b is left to be TEXT instead of
  // becoming a second addition.
  cmd->add_option("--add", args->add, "Markup appended with addText, in the widget's defaults (repeatable)")
      ->allow_extra_args(false);
  cmd->add_option("--resources", args->resources, "Packaged files (for the armature file)")
      ->check(CLI::ExistingDirectory);
  cmd->callback([args, size, &exit_code] { exit_code = run(*args, size->count() > 0); });
});

}  // namespace
}  // namespace startline::cli
