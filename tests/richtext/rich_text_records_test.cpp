// The record-to-element step and the widget operations, driven by hand-made
// parse records through a stand-in parser module.
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/script/error.h"
#include "platform/script/make.h"
#include "richtext/ui_rich_text_ex.h"
#include "widget_fixture.h"

namespace startline::richtext::testing {
namespace {

using script::Value;
using script::record;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kWhite20 = "(255,255,255)/255 UI/fonts1/simhei.ttf 20";

// Replaces the parser with one that looks its argument up in scripted. Strings such as "m" or "a"
// in these tests are therefore keys to prepared records, not markup, and a test has to fill
// scripted before it makes the call.
class RecordsTest : public WidgetTest {
 protected:
  RecordsTest() {
    // Must be registered before the require below, which loads the parser in turn. The slashes
    // here and the dots in require and is_loaded name the same module.
    host().register_native_module("framework/extends/labelparser", [this](script::Host&) {
      ++parser_loads;
      // This and the next line record the state at the moment the parser loads. Nil and 0 show
      // that the extension had not yet set its defaults or registered the face.
      defaults_at_parser_load = kit().rich_text_class()->get("defaultfont");
      armature_loads_at_parser_load = kit().armatures().registrations(kFaceArmatureFile);
      return record({{"parse", script::function("parse", [this](script::Host& h, std::span<const Value> args) {
                        auto it = scripted.find(args[0].to_text());
                        // A key that was not prepared raises a script error instead of passing for
                        // markup without elements.
                        if (it == scripted.end()) h.raise_text("unscripted markup: " + args[0].to_text());
                        auto list = script::Table::make();
                        for (const auto& r : it->second) list->push(r);
                        return Value(list);
                      })}});
    });
    module = host().require("framework.extends.UIRichTextEx");
    // Created after the module has loaded, so the class already has its defaults and operations.
    widget = kit().create_rich_text();
  }

  // Calls an operation with the fixture's widget as self; args holds just what follows self. The
  // result matters for getElements.
  Value call(const char* op, std::initializer_list<Value> args = {}) {
    return host().call_method(Value(widget), op, args);
  }

  // Maps the text given to the parser to the records it returns, in order.
  std::map<std::string, std::vector<Value>> scripted;
  int parser_loads = 0;
  Value defaults_at_parser_load;
  // Starts at -1 so that a parser that was never loaded cannot pass for the expected count of 0.
  int armature_loads_at_parser_load = -1;
  Value module;
  std::shared_ptr<ui::RichText> widget;
};

// The order matters: the parser loads while the class is still untouched, and the defaults, face
// file and operations follow.
TEST_F(RecordsTest, LoadingLoadsTheParserFirstThenSetsDefaultsRegistersTheFaceAndAddsOperations) {
  EXPECT_EQ(parser_loads, 1);
  EXPECT_TRUE(host().is_loaded("framework.extends.labelparser"));
  EXPECT_TRUE(defaults_at_parser_load.is_nil());
  EXPECT_EQ(armature_loads_at_parser_load, 0);

  auto& cls = *kit().rich_text_class();
  EXPECT_EQ(cls.get("defaultfontsSize"), Value(20));
  EXPECT_EQ(cls.get("defaultfont"), Value("UI/fonts1/simhei.ttf"));
  EXPECT_EQ(ui::color_from_value(cls.get("defaultfontsColor")), ui::kWhite);
  EXPECT_EQ(kit().armatures().registrations(kFaceArmatureFile), 1);
  for (const char* op : {"setText", "addText", "addRichElementByLabel", "enableOutline", "pushBack", "removeAll",
                         "getElements", "reInit"})
    EXPECT_TRUE(cls.get(op).is_function()) << op;
  EXPECT_TRUE(module.get(Value("color_parse")).is_function());

  // A load after the module is dropped registers the armature file once more.
  host().drop_module("framework.extends.UIRichTextEx");
  // The module's loading code runs again in full, so the count goes from 1 to 2 and is not held at
  // one per file.
  host().require("framework.extends.UIRichTextEx");
  EXPECT_EQ(kit().armatures().registrations(kFaceArmatureFile), 2);
}

// Tags follow the position in the record list, not the number of elements made. The div in second
// place gives nothing, yet the font after it is tag 3. The last record has no labelname and gives
// nothing either, so nine records make seven elements.
TEST_F(RecordsTest, EachRecordKindBecomesItsElementWithTagsByPosition) {
  scripted["m"] = {
      record({{"labelname", "color"}, {"content", "plain"}}),
      record({{"labelname", "div"}, {"content", "hidden"}}),  // no element, keeps its position
      record({{"labelname", "font"}, {"name", "UI/fonts1/kai.ttf"}, {"size", 24.0}, {"content", "big"}}),
      record({{"labelname", "color"}, {"url", "http://go"}, {"value", "00FF00"}, {"content", "link"}}),
      record({{"labelname", "richbtn"}, {"img", "UI/btn.png"}}),
      record({{"labelname", "richbtn"}, {"img", "frame"}, {"value", 7.0}, {"textype", 1.0}}),
      record({{"labelname", "facegif"}, {"frame", 3.0}, {"img", "x"}, {"delay", 2.0}}),
      record({{"labelname", "br"}}),
      record({{"content", "no name"}}),
  };
  call("setText", {"m"});
  // Numbers reach the element without a decimal point: value 7.0 becomes url '7' and frame 3.0
  // becomes face3. The face's img and delay leave no trace in the description.
  EXPECT_THAT(describe_all(*widget),
              ElementsAre(std::string("text 1 'plain' ") + kWhite20,
                          "text 3 'big' (255,255,255)/255 UI/fonts1/kai.ttf 24",
                          "text 4 'link' (0,255,0)/255 UI/fonts1/simhei.ttf 20 link=http://go",
                          "image 5 'UI/btn.png' (255,255,255)/255 url='' type=0",
                          "image 6 'frame' (255,255,255)/255 url='7' type=1", "custom 7 Face face3", "newline 8"));
}

TEST_F(RecordsTest, OpenCasesGiveTheQuietestElement) {
  scripted["m"] = {
      // A self-closing COLOR tag: nothing shown, no colour taken.
      record({{"labelname", "color"}, {"value", "FF0000"}}),
      record({{"labelname", "color"}, {"content", "a"}}),
      // A SIZE that is not a number: the call's size.
      record({{"labelname", "font"}, {"size", "huge"}, {"content", "b"}}),
      record({{"labelname", "font"}, {"size", Value(true)}, {"content", "c"}}),
      // A TEXTYPE other than 0 or 1: a separate image file.
      record({{"labelname", "richbtn"}, {"img", "a.png"}, {"textype", 2.0}}),
      record({{"labelname", "richbtn"}, {"img", "b.png"}, {"textype", "1"}}),
      // A FRAME that is absent or boolean: the face, standing still.
      record({{"labelname", "facegif"}}),
      record({{"labelname", "facegif"}, {"frame", Value(true)}}),
      // Pairs that are not hexadecimal: opaque black.
      record({{"labelname", "color"}, {"value", "ZZ00FF"}, {"content", "d"}}),
  };
  // The size 18 differs from the default 20, so the results show that an unusable SIZE falls back
  // to the call's size and not to the class default.
  call("setText", {"m", Value(), 18});
  // Text 'a' is white although the empty record before it had a VALUE, because a run without
  // content passes no colour on. The ZZ00FF record stands last since its black would carry into
  // any text after it. A face without a usable frame has no animation name after "Face".
  EXPECT_THAT(describe_all(*widget),
              ElementsAre("text 2 'a' (255,255,255)/255 UI/fonts1/simhei.ttf 18",
                          "text 3 'b' (255,255,255)/255 UI/fonts1/simhei.ttf 18",
                          "text 4 'c' (255,255,255)/255 UI/fonts1/simhei.ttf 18",
                          "image 5 'a.png' (255,255,255)/255 url='' type=0",
                          "image 6 'b.png' (255,255,255)/255 url='' type=1", "custom 7 Face", "custom 8 Face",
                          "text 9 'd' (0,0,0)/255 UI/fonts1/simhei.ttf 18"));
}

// The steps build on each other: the table fetched here is kept and checked again after every
// later operation, so their order cannot be changed freely.
TEST_F(RecordsTest, OperationsKeepTheirListAndTheirText) {
  scripted["a"] = {record({{"labelname", "color"}, {"content", "a"}})};
  scripted["b"] = {record({{"labelname", "br"}})};

  // removeAll on a widget that never had an element.
  call("removeAll");
  // removeAll leaves an empty text, not nil.
  EXPECT_EQ(widget->own_field("labelText"), Value(""));
  Value list = call("getElements");
  ASSERT_TRUE(list.is_table());
  EXPECT_TRUE(list.as_table().empty());

  call("addText", {"a"});  // labelText was never set: starts from the empty text
  call("addText", {"b"});
  EXPECT_EQ(widget->own_field("labelText"), Value("ab"));
  EXPECT_EQ(call("getElements"), list);  // the list itself, not a copy
  // One text from "a" and one newline from "b".
  EXPECT_EQ(list.as_table().length(), 2u);

  // Elements pushed by other means stay through removeAll.
  auto foreign = ui::RichElementNewLine::create(99, ui::kWhite, 255);
  // Goes straight to the widget, past the extension, so this element is not in the list that
  // getElements returns.
  widget->push_back_element(foreign);
  call("removeAll");
  // The same table is emptied rather than replaced, so a script that holds it sees the change.
  EXPECT_EQ(list.as_table().length(), 0u);
  EXPECT_EQ(widget->own_field("labelText"), Value(""));
  // The two listed elements are gone and the foreign one is left.
  ASSERT_EQ(widget->rich_elements().size(), 1u);
  EXPECT_EQ(widget->rich_elements()[0], foreign);

  // pushBack appends to both the list and the widget.
  call("pushBack", {Value(ui::RichElementNewLine::create(5, ui::kWhite, 255))});
  EXPECT_EQ(list.as_table().length(), 1u);
  // The foreign element and the one just pushed; the list holds the second alone.
  EXPECT_EQ(widget->rich_elements().size(), 2u);
  EXPECT_THROW(call("pushBack", {"not an element"}), script::ScriptError);
}

// The arguments are text, size, font, whereas setText takes text, font, size. The elements are
// added to those already there, with tags starting at 1 again, but labelText still holds what
// setText stored.
TEST_F(RecordsTest, AddRichElementByLabelTakesSizeBeforeFontAndLeavesTheText) {
  scripted["x"] = {record({{"labelname", "color"}, {"content", "x"}})};
  call("setText", {"x"});
  call("addRichElementByLabel", {"x", 30, "UI/fonts1/kai.ttf"});
  EXPECT_EQ(widget->own_field("labelText"), Value("x"));
  EXPECT_THAT(describe_all(*widget), ElementsAre(std::string("text 1 'x' ") + kWhite20,
                                                 "text 1 'x' (255,255,255)/255 UI/fonts1/kai.ttf 30"));
}

// Both values set here differ from the defaults, so a reInit that did nothing would be noticed.
// The font was not changed on the widget, yet reInit stores it there too.
TEST_F(RecordsTest, ReInitRestoresTheWidgetsOwnDefaults) {
  widget->set_field("defaultfontsSize", 40);
  widget->set_field("defaultfontsColor", ui::color_value({1, 2, 3}));
  call("reInit");
  EXPECT_EQ(widget->own_field("defaultfontsSize"), Value(20));
  EXPECT_EQ(widget->own_field("defaultfont"), Value("UI/fonts1/simhei.ttf"));
  EXPECT_EQ(ui::color_from_value(widget->own_field("defaultfontsColor")), ui::kWhite);
}

TEST_F(RecordsTest, BadArgumentsAreClearScriptErrors) {
  EXPECT_THROW(call("setText", {Value(script::Table::make())}), script::ScriptError);
  // A size argument that is not a number is an error, unlike a SIZE in a record, where "huge"
  // falls back to the call's size.
  EXPECT_THROW(call("setText", {"", Value(), "big"}), script::ScriptError);
  EXPECT_THROW(call("setText", {"", Value(), Value(), "red"}), script::ScriptError);
  EXPECT_THROW(call("enableOutline", {"black", 2}), script::ScriptError);
  // Passes a button as self. The function is taken from the class and called directly, because the
  // call helper would put the fixture's rich-text widget there.
  EXPECT_THROW(host().call(kit().rich_text_class()->get("setText"), {Value(kit().create_button()), "x"}),
               script::ScriptError);
  // The refused calls must not leave elements behind on the widget.
  EXPECT_THAT(describe_all(*widget), IsEmpty());
}

TEST_F(RecordsTest, ColorParseIsAModuleFunction) {
  // Eight digits start with the opacity: 0x80 is 128, and 10 20 30 are the colour. Scripts get the
  // two as fields of one table.
  Value parsed = host().call(module.get(Value("color_parse")), {"80102030"});
  EXPECT_EQ(ui::color_from_value(parsed.get(Value("color"))), (ui::Color3{0x10, 0x20, 0x30}));
  EXPECT_EQ(parsed.get(Value("opacity")), Value(128));
  // The function belongs to the module's table and is not an operation on widgets.
  EXPECT_TRUE(Value(widget).get(Value("color_parse")).is_nil());
}

}  // namespace
}  // namespace startline::richtext::testing
