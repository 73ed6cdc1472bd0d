/*
 * Checks the setGrey method that buttons have once framework.extends.UIButtonEx is loaded. Greying
 * saves the title colour in the button's own field tileColor, replaces it by its luminance and
 * switches the renderer to grey; restoring puts the saved colour back and switches the renderer
 * again. The saved colour lives on the button, so the order of calls decides what a restore gives.
 */
#include <gtest/gtest.h>

#include "platform/script/error.h"
#include "richtext/ui_button_ex.h"
#include "widget_fixture.h"

namespace startline::richtext::testing {
namespace {

using script::Value;

class ButtonExTest : public WidgetTest {
 protected:
  // The button member is created before this body runs, so the method has to reach a button that
  // is older than the module.
  ButtonExTest() { host().require("framework.extends.UIButtonEx"); }

  Value set_grey(std::initializer_list<Value> flag) { return host().call_method(Value(button), "setGrey", flag); }
  int renderer_switches(const char* operation) const {
    int n = 0;
    // Each comparison adds 0 or 1, so the sum is the number of matching events.
    for (const auto& e : runtime.events())
      n += e.kind == "gray_node" && e.detail.get(Value("operation")) == Value(operation);
    return n;
  }

  std::shared_ptr<ui::Button> button = kit().create_button();
};

// The weights are 0.299, 0.587 and 0.114: pure red gives 255 * 0.299 = 76.245, not 76.
TEST_F(ButtonExTest, GreyingGivesTheTitleItsUnroundedLuminance) {
  struct Case {
    ui::Color3 title;
    double grey;
  } cases[] = {
      {{255, 255, 255}, 255}, {{255, 0, 0}, 76.245}, {{0, 255, 0}, 149.685}, {{0, 0, 255}, 29.07}, {{0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    button->set_title_color(c.title);
    set_grey({Value(true)});
    const ui::Color3& t = button->title_color();
    EXPECT_DOUBLE_EQ(t.r, c.grey);
    EXPECT_DOUBLE_EQ(t.g, c.grey);
    EXPECT_DOUBLE_EQ(t.b, c.grey);
    EXPECT_TRUE(button->renderer()->grey());
    EXPECT_EQ(ui::color_from_value(button->own_field("tileColor")), c.title);
  }
}

TEST_F(ButtonExTest, RestoreBringsBackTheColourSavedByTheLatestGreying) {
  button->set_title_color({255, 0, 0});
  set_grey({Value(true)});
  set_grey({Value(false)});
  EXPECT_EQ(button->title_color(), (ui::Color3{255, 0, 0}));
  EXPECT_FALSE(button->renderer()->grey());

  button->set_title_color({0, 0, 255});
  set_grey({Value(true)});
  set_grey({});  // an absent flag restores
  EXPECT_EQ(button->title_color(), (ui::Color3{0, 0, 255}));
}

// The second greying saves 76.245 over the original red. Its own luminance is the same value,
// because the weights add up to 1.
TEST_F(ButtonExTest, GreyingTwiceSavesTheGreySoRestoreStaysGrey) {
  button->set_title_color({255, 0, 0});
  set_grey({Value(true)});
  set_grey({Value(true)});
  set_grey({Value(false)});
  EXPECT_DOUBLE_EQ(button->title_color().r, 76.245);
  EXPECT_DOUBLE_EQ(button->title_color().b, 76.245);
}

TEST_F(ButtonExTest, RestoringANeverGreyedButtonKeepsItsTitleAndStillSwitchesTheRenderer) {
  button->set_title_color({10, 20, 30});
  set_grey({Value(false)});
  EXPECT_EQ(button->title_color(), (ui::Color3{10, 20, 30}));
  // Nothing was ever saved, so there is no colour to put back.
  EXPECT_TRUE(button->own_field("tileColor").is_nil());
  EXPECT_EQ(renderer_switches("Gray_to_Normal"), 1);
}

TEST_F(ButtonExTest, SetGreyReturnsTheButtonForChaining) {
  Value self(button);
  EXPECT_EQ(set_grey({Value(true)}), self);
  EXPECT_EQ(set_grey({Value(false)}), self);
  EXPECT_EQ(host().call_method(set_grey({Value(true)}), "setGrey", {Value(false)}), self);
  // Two of the calls above grey the button; the restoring ones are a different operation.
  EXPECT_EQ(renderer_switches("Normal_to_Gray"), 2);
  EXPECT_THROW(host().call(kit().button_class()->get("setGrey"), {Value(kit().create_rich_text()), Value(true)}),
               script::ScriptError);
}

}  // namespace
}  // namespace startline::richtext::testing
