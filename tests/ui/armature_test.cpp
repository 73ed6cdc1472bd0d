#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace startline::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kFace = "UI/Armature/Face/Face.ExportJson";

TEST_F(KitTest, PackagedFaceArmatureRegistersAndPlaysItsAnimations) {
  ASSERT_TRUE(kit.armatures().add_armature_file_info(kFace));
  EXPECT_EQ(kit.armatures().registrations(kFace), 1);
  auto data = kit.armatures().armature("Face");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->animations.size(), 40u);
  EXPECT_EQ(data->animations.front().name, "face1");
  EXPECT_EQ(data->animations.back().name, "face40");

  auto face = kit.create_armature("Face");
  EXPECT_TRUE(face->play("face3"));
  EXPECT_TRUE(face->playing());
  EXPECT_EQ(face->animation(), "face3");
  EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(KitTest, UnknownArmatureOrAnimationIsReportedAndFailsNothing) {
  ASSERT_TRUE(kit.armatures().add_armature_file_info(kFace));
  auto face = kit.create_armature("Face");
  EXPECT_FALSE(face->play("face03"));
  EXPECT_EQ(face->animation(), "face03");
  EXPECT_FALSE(face->playing());

  auto ghost = kit.create_armature("Ghost");
  EXPECT_FALSE(ghost->has_data());
  EXPECT_FALSE(ghost->play("face1"));
  EXPECT_THAT(warnings(), ElementsAre(HasSubstr("no animation \"face03\""), HasSubstr("armature not registered: Ghost")));
}

TEST_F(KitTest, MissingOrMalformedArmatureFileRegistersNothing) {
  EXPECT_FALSE(kit.armatures().add_armature_file_info("UI/Armature/None/None.ExportJson"));
  testing_support::write_file(std::filesystem::path(runtime.files().writable_path()) / "UI/Armature/Bad/Bad.ExportJson",
                              R"({"format": "startline-armature", "armatures": [{"name": "Bad"}]})");
  runtime.files().add_search_path(runtime.files().writable_path(), true);
  EXPECT_FALSE(kit.armatures().add_armature_file_info("UI/Armature/Bad/Bad.ExportJson"));
  EXPECT_FALSE(kit.armatures().armature("Bad"));
  EXPECT_THAT(warnings(), ElementsAre(HasSubstr("armature file not found"), HasSubstr("no \"animations\" list")));
}

TEST(ArmatureFile, RejectsWhatIsNotOurFormat) {
  for (const char* text : {"", "[]", R"({"format": "other", "armatures": []})",
                           R"({"format": "startline-armature", "armatures": [{"name": "A", "animations": [{"name": "x", "frames": 0}]}]})"}) {
    EXPECT_FALSE(parse_armature_file(text, "f").error.empty()) << text;
  }
  auto ok = parse_armature_file(R"({"format": "startline-armature", "armatures": [{"name": "A", "animations": []}]})", "f");
  EXPECT_TRUE(ok.error.empty());
  ASSERT_EQ(ok.armatures.size(), 1u);
}

}  // namespace
}  // namespace startline::ui::testing
