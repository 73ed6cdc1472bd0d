#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/script/make.h"

namespace startline::ui::testing {
namespace {

using script::Value;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(KitTest, WidgetReadsClassFieldUntilItHasItsOwn) {
  auto a = kit.create_rich_text();
  auto b = kit.create_rich_text();
  kit.rich_text_class()->set("defaultfont", "class.ttf");
  EXPECT_EQ(a->field("defaultfont"), Value("class.ttf"));

  a->set_field("defaultfont", "own.ttf");
  kit.rich_text_class()->set("defaultfont", "changed.ttf");
  EXPECT_EQ(a->field("defaultfont"), Value("own.ttf"));
  EXPECT_EQ(b->field("defaultfont"), Value("changed.ttf"));
  EXPECT_FALSE(b->has_own_field("defaultfont"));
}

TEST_F(KitTest, MethodsOnTheClassAreCallableOnEveryWidgetThroughTheHost) {
  kit.rich_text_class()->set("whoami", script::function("whoami", [](script::Host&, std::span<const Value> args) {
    return Value(args[0].object_as<RichText>() ? "rich text" : "other");
  }));
  auto w = kit.create_rich_text();
  EXPECT_EQ(runtime.host().call_method(Value(w), "whoami"), Value("rich text"));
  // Scripts make widgets from the class globals.
  Value made = runtime.host().call_method(runtime.host().global("RichText"), "create");
  ASSERT_TRUE(made.object_as<RichText>());
  EXPECT_EQ(runtime.host().call_method(made, "whoami"), Value("rich text"));
  EXPECT_TRUE(runtime.host().call(runtime.host().global("Button").get(Value("create")), {}).object_as<Button>());
}

TEST_F(KitTest, RichTextKeepsPushedElementsInOrderAndRemovesThemOneByOne) {
  auto w = kit.create_rich_text();
  auto first = RichElementNewLine::create(1, kWhite, 255);
  auto node = engine::Node::create();
  auto custom = RichElementCustomNode::create(2, kWhite, 255, node);
  auto last = RichElementNewLine::create(3, kWhite, 255);
  w->push_back_element(first);
  w->push_back_element(custom);
  w->push_back_element(last);
  ASSERT_EQ(w->rich_elements().size(), 3u);
  EXPECT_EQ(node->parent(), w.get());

  EXPECT_TRUE(w->remove_element(custom.get()));
  EXPECT_EQ(node->parent(), nullptr);
  EXPECT_FALSE(w->remove_element(custom.get()));
  ASSERT_EQ(w->rich_elements().size(), 2u);
  EXPECT_EQ(w->rich_elements()[0], first);
  EXPECT_EQ(w->rich_elements()[1], last);
}

TEST_F(KitTest, ElementsShowTheirSettingsAsFields) {
  auto link = RichElementText::create(4, {10, 20, 30}, 128, "here", "a.ttf", 24);
  link->set_link("http://x");
  Value v(link);
  EXPECT_EQ(v.get(Value("kind")), Value("text"));
  EXPECT_EQ(v.get(Value("tag")), Value(4));
  EXPECT_EQ(v.get(Value("opacity")), Value(128));
  EXPECT_EQ(v.get(Value("style")), Value("link"));
  EXPECT_EQ(v.get(Value("url")), Value("http://x"));
  EXPECT_EQ(v.get(Value("color")).get(Value("g")), Value(20));
  EXPECT_TRUE(v.get(Value("outline_color")).is_nil());
}

TEST_F(KitTest, MissingFontIsReportedOnceAndMissingLocalImageEachTime) {
  auto w = kit.create_rich_text();
  w->push_back_element(RichElementText::create(1, kWhite, 255, "a", "no/such.ttf", 20));
  w->push_back_element(RichElementText::create(2, kWhite, 255, "b", "no/such.ttf", 20));
  w->push_back_element(RichElementImage::create(3, kWhite, 255, "no/such.png", "", TextureType::LocalFile));
  // A sprite-sheet frame is a name, not a file: nothing to look up.
  w->push_back_element(RichElementImage::create(4, kWhite, 255, "frame_name", "", TextureType::SpriteFrame));
  EXPECT_THAT(warnings(), ElementsAre(HasSubstr("font not found: no/such.ttf"), HasSubstr("image not found: no/such.png")));
  EXPECT_EQ(w->rich_elements().size(), 4u);
}

TEST_F(KitTest, ButtonKeepsFractionalTitleColourAndHasARendererChild) {
  auto b = kit.create_button();
  EXPECT_EQ(b->title_color(), kWhite);
  b->set_title_color({76.245, 0.5, 254.999});
  EXPECT_EQ(b->title_color(), (Color3{76.245, 0.5, 254.999}));
  ASSERT_TRUE(b->renderer());
  EXPECT_EQ(b->renderer()->parent(), b.get());
  EXPECT_FALSE(b->renderer()->grey());
}

TEST(ColorValue, RoundTripsThroughTheScriptForm) {
  Color3 c{255, 0.25, 7};
  Value v = color_value(c);
  EXPECT_EQ(v.get(Value("r")).to_text(), "255");
  EXPECT_EQ(color_from_value(v), c);
  EXPECT_FALSE(color_from_value(Value("red")).has_value());
  EXPECT_EQ(color_from_value(script::record({{"r", 1}})), (Color3{1, 0, 0}));
}

}  // namespace
}  // namespace startline::ui::testing
