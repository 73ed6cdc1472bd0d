/*
 * Gives the kit's rich-text widget methods that turn markup into rich elements. The text methods
 * check their arguments, have the parser module split the markup into records, build an element
 * for each record whose `labelname` is known, and append it to both the widget and its `elements`
 * table. State between calls lives in script fields of the widget: the default font, size and
 * colour, the outline, and the markup gathered in `labelText`. The colour field also carries a
 * colour from one record to the next, so records must be handled in order.
 */
#include "richtext/ui_rich_text_ex.h"

#include <memory>
#include <string>

#include "platform/engine/runtime.h"
#include "platform/script/make.h"
#include "platform/ui/kit.h"
#include "richtext/record_values.h"

namespace startline::richtext {

using script::Host;
using script::Value;

namespace {

// Arguments left off the end read as nil, which lets the operations treat them as not given.
Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// What the operations share for one load of the module.
struct Extension {
  // Held by reference: the runtime must outlive every method that shares this struct.
  engine::Runtime& runtime;
  Value parser;  // the parser module as loaded with the extension
};

// The caller dereferences the result unchecked, which relies on raise_text not returning.
std::shared_ptr<ui::RichText> self_of(Host& host, std::span<const Value> args, const char* op) {
  auto widget = args.empty() ? nullptr : args[0].object_as<ui::RichText>();
  if (!widget) {
    host.raise_text(std::string(op) + ": expected a rich-text widget as self, got " +
                    (args.empty() ? "nothing" : args[0].type_name()));
  }
  return widget;
}

// Markup arguments: a text, a number in its text form; nil is the empty text.
std::string markup_arg(Host& host, const Value& v, const char* op) {
  if (v.is_nil()) return "";
  if (v.is_string() || v.is_number()) return text_form(v);
  host.raise_text(std::string(op) + ": markup text expected, got " + v.type_name());
}

// A font argument, or `fallback` when it is not given.
Value font_arg(Host& host, const Value& v, const Value& fallback, const char* op) {
  // `false` counts as not given, just like nil, so a script can skip the font and still pass a
  // size.
  if (!v.truthy()) return fallback;
  if (v.is_string() || v.is_number()) return Value(text_form(v));
  host.raise_text(std::string(op) + ": font file name expected, got " + v.type_name());
}

Value size_arg(Host& host, const Value& v, const Value& fallback, const char* op) {
  if (!v.truthy()) return fallback;
  // A numeral text is taken too, and stored as a number: "24" becomes 24.
  if (auto n = number_form(v)) return Value(*n);
  host.raise_text(std::string(op) + ": font size expected, got " + v.type_name() + " " + text_form(v));
}

ui::Color3 color_arg(Host& host, const Value& v, const char* op) {
  auto c = ui::color_from_value(v);
  if (!c) host.raise_text(std::string(op) + ": colour {r, g, b} expected, got " + v.type_name());
  return *c;
}

ui::Color3 widget_color(const ui::RichText& w) {
  // A field that does not read as a colour counts as white.
  return ui::color_from_value(w.field("defaultfontsColor")).value_or(ui::kWhite);
}

// The table is made on first use and stored on the widget, so later calls get the same one.
Value elements_of(ui::RichText& w) {
  Value list = w.own_field("elements");
  if (!list.is_table()) {
    list = Value(script::Table::make());
    w.set_field("elements", list);
  }
  return list;
}

void re_init(ui::RichText& w) {
  w.set_field("defaultfontsSize", kDefaultFontSize);
  w.set_field("defaultfont", kDefaultFont);
  w.set_field("defaultfontsColor", ui::color_value(ui::kWhite));
}

// Keeps the table and the widget in step. remove_all finds what to remove by walking the table, so
// an element given to the widget alone would outlast it.
void push_back(ui::RichText& w, const ui::RichElementPtr& element) {
  elements_of(w).as_table().push(Value(element));
  w.push_back_element(element);
}

// Clears the table from its last index down, so what remains is an unbroken run from 1 at every
// step. Entries that are not rich elements are only dropped from the table. The font, colour and
// outline fields stay as they are.
void remove_all(ui::RichText& w) {
  Value list = elements_of(w);
  script::Table& t = list.as_table();
  for (const Value& e : t.list())
    if (auto element = e.object_as<ui::RichElement>()) w.remove_element(element.get());
  // Emptied in place: the list handed out by getElements stays the widget's list.
  for (auto n = static_cast<int>(t.length()); n >= 1; --n) t.set(n, Value());
  w.set_field("labelText", "");
}

// A `color` or `font` record: coloured text, as a link when it has a target,
// else outlined when the widget has an outline colour.
ui::RichElementPtr text_element(ui::RichText& w, const Value& record, int tag, const Value& size,
                                const Value& font) {
  // A self-closing colour or font tag has no text to show; it is passed over
  // and changes no colour.
  Value content = record.get(Value("content"));
  if (content.is_nil()) return nullptr;

  // Starts from the colour the widget has now, which an earlier record may have set.
  ui::Color3 color = widget_color(w);
  int opacity = 255;
  if (Value v = record.get(Value("value")); !v.is_nil()) {
    ParsedColor parsed = color_parse(text_form(v));
    color = parsed.color;
    opacity = parsed.opacity;
    // Outlives this record: after a `value` of "FF0000", later records without one are red too,
    // also in a following addText. The opacity is not stored and goes back to 255 for the next
    // record.
    w.set_field("defaultfontsColor", ui::color_value(color));
  }

  Value name = record.get(Value("name"));
  // The record's own `name` wins over the font passed to the call.
  std::string font_file = name.is_nil() ? text_form(font) : text_form(name);
  // A SIZE that does not read as a number falls back to the call's size.
  double font_size = number_form(record.get(Value("size"))).value_or(number_form(size).value_or(kDefaultFontSize));

  auto element = ui::RichElementText::create(tag, color, opacity, text_form(content), font_file, font_size);
  if (Value url = record.get(Value("url")); !url.is_nil()) {
    element->set_link(text_form(url));
  } else if (Value outline = w.field("outline_color"); !outline.is_nil()) {
    // An outline colour that cannot be read becomes black, and a missing or unreadable size 0.
    element->set_outline(ui::color_from_value(outline).value_or(ui::kBlack),
                         number_form(w.field("outline_size")).value_or(0));
  }
  return element;
}

ui::RichElementPtr image_element(const Value& record, int tag) {
  // Only 1 names a sprite-sheet frame; any other TEXTYPE is a separate file.
  auto type =
      number_form(record.get(Value("textype"))) == 1.0 ? ui::TextureType::SpriteFrame : ui::TextureType::LocalFile;
  // Fields the record lacks arrive as empty texts, since text_form gives "" for nil.
  return ui::RichElementImage::create(tag, ui::kWhite, 255, text_form(record.get(Value("img"))),
                                      text_form(record.get(Value("value"))), type);
}

ui::RichElementPtr face_element(engine::Runtime& runtime, const Value& record, int tag) {
  auto armature = ui::install(runtime).create_armature(kFaceArmature);
  // Without a frame number (absent, or a boolean) the face is shown still.
  Value frame = record.get(Value("frame"));
  // Frame 3 plays "face3" whether it comes as a text or a number, because number_text writes whole
  // numbers without a point.
  if (!frame.is_nil() && !frame.is_boolean()) armature->play("face" + text_form(frame));
  return ui::RichElementCustomNode::create(tag, ui::kWhite, 255, armature);
}

ui::RichElementPtr element_for(Extension& ext, ui::RichText& w, const Value& record, int tag, const Value& size,
                               const Value& font) {
  // A record is a table of fields, or the parser's own record object.
  Value labelname = record.get(Value("labelname"));
  // A tag without a name gives a record without this field, and so no element.
  if (!labelname.is_string()) return nullptr;
  const std::string& name = labelname.as_string();
  // A link record carries the `labelname` of the tag around the link, so links within these tags
  // come here as well; text_element knows them by `url`.
  if (name == "color" || name == "font") return text_element(w, record, tag, size, font);
  if (name == "richbtn") return image_element(record, tag);
  if (name == "facegif") return face_element(ext.runtime, record, tag);
  if (name == "br") return ui::RichElementNewLine::create(tag, ui::kWhite, 255);
  return nullptr;
}

void add_rich_element_by_label(Host& host, Extension& ext, ui::RichText& w, const std::string& text,
                               const Value& size, const Value& font) {
  // Looked up anew for each call, so a `parse` replaced in the parser module takes effect at once.
  Value parse = ext.parser.get(Value("parse"));
  Value records = host.call(parse, {Value(text)});
  if (!records.is_table()) return;
  std::vector<Value> list = records.as_table().list();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The tag is the record's position from 1, counting records that give no element: if the first
    // of three is passed over, the others get 2 and 3. Counting restarts with each call, so tags
    // can repeat within a widget.
    if (auto element = element_for(ext, w, list[i], static_cast<int>(i + 1), size, font)) push_back(w, element);
  }
}

void set_text(Host& host, Extension& ext, ui::RichText& w, std::span<const Value> args) {
  const char* op = "setText";
  // Comes before remove_all, so markup of a wrong type leaves the shown content alone.
  std::string text = markup_arg(host, arg(args, 1), op);
  remove_all(w);
  // Has to precede the two fallback reads below, so that a call without font or size gets the
  // module's defaults, and a colour left by earlier markup returns to white. An outline set before
  // stays in force.
  re_init(w);
  Value font = font_arg(host, arg(args, 2), w.field("defaultfont"), op);
  Value size = size_arg(host, arg(args, 3), w.field("defaultfontsSize"), op);
  if (Value c = arg(args, 4); !c.is_nil()) w.set_field("defaultfontsColor", ui::color_value(color_arg(host, c, op)));
  w.set_field("labelText", text);
  add_rich_element_by_label(host, ext, w, text, size, font);
}

// Unlike set_text it neither empties nor resets the widget, so the new text continues in whatever
// colour the last markup left.
void add_text(Host& host, Extension& ext, ui::RichText& w, std::span<const Value> args) {
  const char* op = "addText";
  std::string text = markup_arg(host, arg(args, 1), op);
  Value font = font_arg(host, arg(args, 2), w.field("defaultfont"), op);
  Value size = size_arg(host, arg(args, 3), w.field("defaultfontsSize"), op);
  // Anything but a text here counts as empty; adding "b" after "a" leaves "ab".
  Value before = w.own_field("labelText");
  w.set_field("labelText", (before.is_string() ? before.as_string() : std::string()) + text);
  add_rich_element_by_label(host, ext, w, text, size, font);
}

using Operation = Value (*)(Host&, Extension&, ui::RichText&, std::span<const Value>);

void add_operation(ui::WidgetClass& cls, const std::shared_ptr<Extension>& ext, const char* name, Operation op) {
  // The closure shares ownership of `ext`, but keeps `name` as a bare pointer, so it must be a
  // string literal or live as long.
  cls.set(name, script::function(std::string("RichText:") + name, [ext, name, op](Host& host, std::span<const Value> args) {
    auto widget = self_of(host, args, name);
    return op(host, *ext, *widget, args);
  }));
}

void add_operations(ui::WidgetClass& cls, const std::shared_ptr<Extension>& ext) {
  add_operation(cls, ext, "setText", [](Host& h, Extension& e, ui::RichText& w, std::span<const Value> a) {
    set_text(h, e, w, a);
    return Value();
  });
  add_operation(cls, ext, "addText", [](Host& h, Extension& e, ui::RichText& w, std::span<const Value> a) {
    add_text(h, e, w, a);
    return Value();
  });
  // Takes the size before the font, the reverse of setText and addText, and leaves `labelText`
  // untouched.
  add_operation(cls, ext, "addRichElementByLabel",
                [](Host& h, Extension& e, ui::RichText& w, std::span<const Value> a) {
                  const char* op = "addRichElementByLabel";
                  std::string text = markup_arg(h, arg(a, 1), op);
                  Value size = size_arg(h, arg(a, 2), w.field("defaultfontsSize"), op);
                  Value font = font_arg(h, arg(a, 3), w.field("defaultfont"), op);
                  add_rich_element_by_label(h, e, w, text, size, font);
                  return Value();
                });
  add_operation(cls, ext, "enableOutline", [](Host& h, Extension&, ui::RichText& w, std::span<const Value> a) {
    const char* op = "enableOutline";
    ui::Color3 c = color_arg(h, arg(a, 1), op);
    // Both arguments are checked before either field is written, so a bad size leaves the former
    // outline whole. text_element reads the fields as it builds, so only elements made afterwards
    // are outlined.
    Value size = size_arg(h, arg(a, 2), Value(0), op);
    w.set_field("outline_color", ui::color_value(c));
    w.set_field("outline_size", size);
    return Value();
  });
  add_operation(cls, ext, "pushBack", [](Host& h, Extension&, ui::RichText& w, std::span<const Value> a) {
    auto element = arg(a, 1).object_as<ui::RichElement>();
    if (!element) h.raise_text(std::string("pushBack: rich element expected, got ") + arg(a, 1).type_name());
    push_back(w, element);
    return Value();
  });
  add_operation(cls, ext, "removeAll", [](Host&, Extension&, ui::RichText& w, std::span<const Value>) {
    remove_all(w);
    return Value();
  });
  // Hands out the live table, not a copy: what a script changes in it is what remove_all will
  // walk.
  add_operation(cls, ext, "getElements",
                [](Host&, Extension&, ui::RichText& w, std::span<const Value>) { return elements_of(w); });
  // Resets only the three default fields; elements already shown remain.
  add_operation(cls, ext, "reInit", [](Host&, Extension&, ui::RichText& w, std::span<const Value>) {
    re_init(w);
    return Value();
  });
}

Value color_parse_function() {
  return script::function("UIRichTextEx.color_parse", [](Host&, std::span<const Value> args) {
    // A call without an argument parses "" and gives opaque black. A number goes through its text
    // form, so 112233 reads as red 17, green 34, blue 51.
    ParsedColor p = color_parse(text_form(arg(args, 0)));
    return script::record({{"color", ui::color_value(p.color)}, {"opacity", p.opacity}});
  });
}

}  // namespace

void register_rich_text_ex(engine::Runtime& runtime) {
  runtime.host().register_native_module(kUIRichTextExModule, [&runtime](Host& host) {
    // The parser module is required here, once per load, and all the methods added below share it
    // through `ext`.
    auto ext = std::make_shared<Extension>(Extension{runtime, host.require(kLabelParserRequirePath)});
    ui::Kit& kit = ui::install(runtime);
    ui::WidgetClass& cls = *kit.rich_text_class();
    // The same three defaults that re_init writes to a single widget, here set on the class.
    cls.set("defaultfontsSize", kDefaultFontSize);
    cls.set("defaultfont", kDefaultFont);
    cls.set("defaultfontsColor", ui::color_value(ui::kWhite));
    // Done while loading, before any markup can make face_element ask the kit for the armature.
    kit.armatures().add_armature_file_info(kFaceArmatureFile);
    add_operations(cls, ext);
    return script::record({{"color_parse", color_parse_function()}});
  });
}

}  // namespace startline::richtext
