// Markup in, elements out: the rich-text extension over the real parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/script/make.h"
#include "widget_fixture.h"

namespace startline::richtext::testing {
namespace {

using script::Value;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One call on the widget: setText (with optional font, size, colour), addText,
// or enableOutline (colour, size).
struct Call {
  // Selects the script method that run calls, and with it which of the fields below are used.
  enum Op { Set, Add, Outline } op;
  std::string text;
  // Nil stands for an argument the caller left out, so the defaults apply.
  Value font = Value();
  // The text size for Set and Add, but the outline's size for Outline.
  Value size = Value();
  // Used by Set and Outline. For Add it has no effect, because run does not pass it on.
  Value color = Value();
};

Value rgb(double r, double g, double b) { return ui::color_value({r, g, b}); }

// The calls run in order on one new widget, and the elements are compared once, after the last
// call. A case ending in setText therefore shows that the earlier elements are gone.
struct Case {
  const char* name;
  std::vector<Call> calls;
  // Order and count both matter, and an empty list means the widget must hold no element at all.
  std::vector<std::string> elements;  // the widget's elements afterwards, as `describe` gives them
};

// Starts with a space so that it can follow a colour directly. One case uses its first 21
// characters, the space and the font path without " 20", so a change to the path must change that
// count too.
const std::string kDefault = " UI/fonts1/simhei.ttf 20";
// Written as (red,green,blue)/opacity.
const std::string kWhite = "(255,255,255)/255";
const std::string kRed = "(255,0,0)/255";

// A closing COLOR tag does not bring the old colour back: the colour stays for later runs until a
// new VALUE or setText, but its opacity does not, so text after 80FF0000 is red at 255. Quotes
// matter for digits: unquoted 012345 is read as a number, becomes "12345" and, at five characters,
// gives black, while quoted it stays 01 23 45, that is (1,35,69). In the same way FRAME=03 gives
// face3 and FRAME='03' gives face03. The number in an expected line is the tag's position within
// its own call.
std::vector<Case> cases() {
  return {
      {"plain text in the defaults", {{Call::Set, "hello"}}, {"text 1 'hello' " + kWhite + kDefault}},
      {"empty text leaves the widget empty", {{Call::Set, ""}}, {}},
      {"a coloured run colours the text after it",
       {{Call::Set, "a <COLOR VALUE=FF0000>b</COLOR> c"}},
       {"text 1 'a ' " + kWhite + kDefault, "text 2 'b' " + kRed + kDefault, "text 3 ' c' " + kRed + kDefault}},
      {"the colour carries into addText, and setText restores white",
       {{Call::Set, "<COLOR VALUE=FF0000>r</COLOR><COLOR>s</COLOR>"}, {Call::Add, "t"}, {Call::Set, "u"}},
       {"text 1 'u' " + kWhite + kDefault}},
      {"colour carried across addText calls",
       {{Call::Set, "<COLOR VALUE=FF0000>r</COLOR><COLOR>s</COLOR>"}, {Call::Add, "t"}},
       {"text 1 'r' " + kRed + kDefault, "text 2 's' " + kRed + kDefault, "text 1 't' " + kRed + kDefault}},
      {"setText's colour for text without VALUE",
       {{Call::Set, "a<BR>b", Value(), Value(), rgb(0, 0, 255)}},
       {"text 1 'a' (0,0,255)/255" + kDefault, "newline 2", "text 3 'b' (0,0,255)/255" + kDefault}},
      {"eight digits give the opacity first; the next run is opaque",
       {{Call::Set, "<COLOR VALUE=80FF0000>a</COLOR><COLOR>b</COLOR>"}},
       {"text 1 'a' (255,0,0)/128" + kDefault, "text 2 'b' " + kRed + kDefault}},
      {"seven and five characters give opaque black",
       {{Call::Set, "<COLOR VALUE=FF00000>a</COLOR><COLOR VALUE=FF000>b</COLOR>"}},
       {"text 1 'a' (0,0,0)/255" + kDefault, "text 2 'b' (0,0,0)/255" + kDefault}},
      {"six decimal digits with a leading zero: black unquoted, the colour quoted",
       {{Call::Set, "<COLOR VALUE=012345>a</COLOR><COLOR VALUE='012345'>b</COLOR>"}},
       {"text 1 'a' (0,0,0)/255" + kDefault, "text 2 'b' (1,35,69)/255" + kDefault}},
      {"pairs that are not hexadecimal give opaque black",
       {{Call::Set, "<COLOR VALUE=GGHHII>a</COLOR><COLOR>b</COLOR>"}},
       {"text 1 'a' (0,0,0)/255" + kDefault, "text 2 'b' (0,0,0)/255" + kDefault}},
      {"a link in a coloured run",
       {{Call::Set, "<COLOR VALUE=00FF00>go <HREF VALUE=http://a>here</HREF> now</COLOR>"}},
       {"text 1 'go ' (0,255,0)/255" + kDefault, "text 2 'here' (0,255,0)/255" + kDefault + " link=http://a",
        "text 3 ' now' (0,255,0)/255" + kDefault}},
      {"with an outline, link text has none and the rest has it",
       {{Call::Outline, "", Value(), 2, rgb(0, 0, 0)},
        {Call::Set, "<COLOR VALUE=00FF00>go <HREF VALUE=http://a>here</HREF></COLOR>"}},
       {"text 1 'go ' (0,255,0)/255" + kDefault + " outline=(0,0,0)/2",
        "text 2 'here' (0,255,0)/255" + kDefault + " link=http://a"}},
      {"enableOutline after setText shows only from the next call on",
       {{Call::Set, "a"}, {Call::Outline, "", Value(), 1, rgb(9, 9, 9)}, {Call::Add, "b"}},
       {"text 1 'a' " + kWhite + kDefault, "text 1 'b' " + kWhite + kDefault + " outline=(9,9,9)/1"}},
      {"NAME and SIZE, quoted SIZE read as a number",
       {{Call::Set, "<FONT NAME=UI/fonts1/kai.ttf SIZE=24>a</FONT><FONT SIZE='30'>b</FONT>"}},
       {"text 1 'a' " + kWhite + " UI/fonts1/kai.ttf 24", "text 2 'b' " + kWhite + kDefault.substr(0, 21) + " 30"}},
      {"the call's font and size for runs without NAME and SIZE",
       {{Call::Set, "a", "UI/fonts1/kai.ttf", 16}},
       {"text 1 'a' " + kWhite + " UI/fonts1/kai.ttf 16"}},
      {"RICHBTN without VALUE or TEXTYPE, and with both",
       {{Call::Set, "x<RICHBTN IMG=UI/a.png /><RICHBTN IMG=btn_ok VALUE=0012 TEXTYPE=1 />"}},
       {"text 1 'x' " + kWhite + kDefault, "image 2 'UI/a.png' " + kWhite + " url='' type=0",
        "image 3 'btn_ok' " + kWhite + " url='12' type=1"}},
      {"FACEGIF frames: 3, quoted 03, unquoted 03",
       {{Call::Set, "<FACEGIF FRAME=3 /><FACEGIF FRAME='03' /><FACEGIF FRAME=03 />"}},
       {"custom 1 Face face3", "custom 2 Face face03", "custom 3 Face face3"}},
      {"another tag name shows nothing", {{Call::Set, "<DIV VALUE=FF0000>hidden</DIV>"}}, {}},
      {"tags restart at 1 with each call",
       {{Call::Set, "a<BR>b"}, {Call::Add, "c<BR>d"}},
       {"text 1 'a' " + kWhite + kDefault, "newline 2", "text 3 'b' " + kWhite + kDefault,
        "text 1 'c' " + kWhite + kDefault, "newline 2", "text 3 'd' " + kWhite + kDefault}},
  };
}

class MarkupTest : public WidgetTest {
 protected:
  // Loading the module adds setText, addText and enableOutline to the rich-text class, so it has
  // to happen before run calls them by name.
  MarkupTest() { host().require("framework.extends.UIRichTextEx"); }

  // Goes through the script host as a script would, so argument conversion and defaults are tested
  // along with the markup.
  void run(ui::RichText& w, const Call& c) {
    // shared_from_this needs a widget that is already held by a shared_ptr, as those from
    // create_rich_text are.
    Value self(w.shared_from_this());
    switch (c.op) {
      case Call::Set: host().call_method(self, "setText", {Value(c.text), c.font, c.size, c.color}); break;
      // No colour is passed: addText goes on with the colour the widget carries from earlier runs.
      case Call::Add: host().call_method(self, "addText", {Value(c.text), c.font, c.size}); break;
      // The colour comes before the size here, and the text is unused.
      case Call::Outline: host().call_method(self, "enableOutline", {c.color, c.size}); break;
    }
  }
};

TEST_F(MarkupTest, MarkupBecomesElements) {
  for (const auto& c : cases()) {
    // A new widget for each case keeps a carried colour or an outline from reaching the next one,
    // since all cases share one host and kit.
    auto w = kit().create_rich_text();
    for (const auto& call : c.calls) run(*w, call);
    // The expectation does not stop the loop, so the case name is needed to tell which entries
    // failed.
    EXPECT_THAT(describe_all(*w), ElementsAreArray(c.elements)) << c.name;
  }
}

// The carried colour belongs to the widget, not to the class. Widget a ends up carrying red before
// b is used.
TEST_F(MarkupTest, TwoWidgetsKeepSeparateDefaultColours) {
  auto a = kit().create_rich_text();
  auto b = kit().create_rich_text();
  run(*a, {Call::Set, "<COLOR VALUE=FF0000>r</COLOR><COLOR>s</COLOR>"});
  run(*b, {Call::Set, "plain"});
  // This is the call that would show a leak, because setText restores white by itself while
  // addText takes whatever colour is carried.
  run(*b, {Call::Add, "more"});
  EXPECT_THAT(describe_all(*b),
              ElementsAreArray({"text 1 'plain' " + kWhite + kDefault, "text 1 'more' " + kWhite + kDefault}));
  // The class default has to stay white as well, or widgets without a colour of their own would
  // start in red.
  EXPECT_EQ(ui::color_from_value(kit().rich_text_class()->get("defaultfontsColor")), ui::kWhite);
}

// Without a space before it, the slash becomes part of the value: FRAME=3/ gives the animation
// name "face3/". The element is still made, and the kit records a warning that contains the name.
TEST_F(MarkupTest, FrameWrittenAgainstTheSlashIsTheKitsToReport) {
  auto w = kit().create_rich_text();
  run(*w, {Call::Set, "<FACEGIF FRAME=3/>"});
  EXPECT_THAT(describe_all(*w), ElementsAreArray({"custom 1 Face face3/"}));
  bool reported = false;
  // Other events may be recorded too, so one match among them is enough.
  for (const auto& e : runtime.events())
    reported |= e.kind == "ui_warning" && e.detail.get(Value("message")).to_text().find("face3/") != std::string::npos;
  EXPECT_TRUE(reported);
}

// An unclosed tag is not a script error. The text before it is shown, the text inside it is
// dropped, and the parser's message is printed.
TEST_F(MarkupTest, ParserErrorLinesGoThroughThePlainPrintAndTheRestShows) {
  auto w = kit().create_rich_text();
  run(*w, {Call::Set, "before <FONT SIZE=30>lost"});
  EXPECT_THAT(describe_all(*w), ElementsAreArray({"text 1 'before ' " + kWhite + kDefault}));
  // Matches the whole printed output, so a second line would fail the test as well.
  EXPECT_THAT(printed, ElementsAreArray({"labelparser # error: label can not match(<FONT SIZE=30>, </COLOR>)"}));
}

}  // namespace
}  // namespace startline::richtext::testing
