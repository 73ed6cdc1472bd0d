// The packaged start manifest names the packaged start files by the versions
// that publishing them gives, so an unchanged server tree updates nothing.
#include <gtest/gtest.h>

#include "tools/cdn_publish.h"
#include "platform/script/host.h"
#include "support/start_fixture.h"

namespace startline::test_start {
namespace {

TEST(PackagedFiles, StartManifestMatchesTheFiles) {
  script::Host host;
  script::Value manifest = host.load_data_file(std::string(STARTLINE_RES_DIR) + "/version_start.lua");
  ASSERT_TRUE(manifest.is_table());
  EXPECT_FALSE(manifest.as_table().empty());
  manifest.as_table().for_each([](const script::Value& path, const script::Value& version) {
    std::string bytes = read_file(std::filesystem::path(STARTLINE_RES_DIR) / path.as_string());
    EXPECT_EQ(tools::content_version(bytes), version.to_text())
        << path.as_string() << " changed: refresh res/version_start.lua (startline cdn publish prints the versions)";
  });
}

TEST(PackagedFiles, SeedsAndSplashAreThere) {
  for (const char* name : {"version.lua", "lastVersion.cnf", "config.lua", "UI/start/load/bg_in.jpg"})
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(STARTLINE_RES_DIR) / name)) << name;
}

}  // namespace
}  // namespace startline::test_start
