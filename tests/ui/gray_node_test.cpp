#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/game/gray_node.h"
#include "platform/script/error.h"

namespace startline::ui::testing {
namespace {

using script::Value;

TEST_F(KitTest, GrayNodeSwitchesARendererAndReportsEachSwitch) {
  game::install_gray_node(runtime);
  Value gray = runtime.host().require(game::kGrayNodeModule);
  auto button = kit.create_button();
  Value renderer(button->renderer());

  runtime.host().call_method(gray, "Normal_to_Gray", {renderer});  // as a method
  EXPECT_TRUE(button->renderer()->grey());
  runtime.host().call(gray.get(Value("Gray_to_Normal")), {renderer});  // as a function
  EXPECT_FALSE(button->renderer()->grey());

  int switches = 0;
  for (const auto& e : runtime.events()) switches += e.kind == "gray_node";
  EXPECT_EQ(switches, 2);
}

TEST_F(KitTest, GrayNodeRefusesWhatIsNotARenderer) {
  game::install_gray_node(runtime);
  Value gray = runtime.host().require(game::kGrayNodeModule);
  EXPECT_THROW(runtime.host().call_method(gray, "Normal_to_Gray", {Value()}), script::ScriptError);
  EXPECT_THROW(runtime.host().call_method(gray, "Normal_to_Gray", {Value(engine::Node::create())}), script::ScriptError);
}

}  // namespace
}  // namespace startline::ui::testing
