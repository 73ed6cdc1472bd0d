// The synthesizer: the shipped modules are what it makes, byte for byte; it
// carries shapes beyond the shipped ones (several pages, repeats, page orders,
// copies of other tables); a shape it cannot meet is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "atlas/synthesizer.h"
#include "atlas_fixture.h"

namespace startline::atlas {
namespace {

namespace fs = std::filesystem;

TEST(Synthesizer, ShippedModulesAreWhatItMakes) {
  test_atlas::TempDir out;
  std::vector<std::string> written;
  try {
    written = synthesize_into(builtin_catalogue(), out.path);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  ASSERT_EQ(written.size(), builtin_catalogue().tables.size());
  for (const auto& path : written) {
    fs::path file = fs::relative(path, out.path);
    std::string made = test_atlas::read_file(path);
    std::string shipped = test_atlas::read_file(fs::path(STARTLINE_RES_DIR) / file);
    EXPECT_FALSE(made.empty()) << file;
    EXPECT_EQ(made, shipped) << file << " drifted from the synthesizer: run `startline atlas synth`";
  }
}

// A table whose figures speak of tables not made in the run is measured
// against those as they are packaged, and comes out as shipped.
TEST(Synthesizer, OneTableIsMeasuredAgainstThePackagedOthers) {
  for (const char* id : {"9413", "6803"}) {
    std::vector<MadeModule> made;
    try {
      made = synthesize(builtin_catalogue(), {id}, STARTLINE_RES_DIR);
    } catch (const std::exception& e) {
      ADD_FAILURE() << id << ": " << e.what();
      continue;
    }
    ASSERT_EQ(made.size(), 1u) << id;
    EXPECT_EQ(made[0].text, test_atlas::read_file(fs::path(STARTLINE_RES_DIR) / made[0].file)) << id;
  }
}

TEST(Synthesizer, CarriesMonsterShapes) {
  Catalogue c = test_atlas::catalogue_with_monsters();
  test_atlas::TempDir out;
  try {
    synthesize_into(c, out.path, {"7001", "7002", "7003", "7004", "7005", "7006", "7007", "7008", "7009", "7010", "7011"});
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  CheckReport report = check_resources(c, out.path, {"7001", "7002", "7003", "7004", "7005", "7006", "7007", "7008", "7009", "7010", "7011"});
  for (const auto& f : report.failures) ADD_FAILURE() << f.text();
  EXPECT_EQ(report.checked.size(), 11u);
  // Once made, the same bytes every run.
  auto again = synthesize(c, {"7001"});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].text, test_atlas::read_file(out.path / "config/action/monster/7001.lua"));
}

TEST(Synthesizer, NamesTheFigureItCannotMeet) {
  struct Case {
    const char* figures;
    const char* message;
  };
  std::vector<Case> cases = {
      {R"({"label": "too many turned", "rows": {"rotated": 1}, "count": 41})", "too many turned"},
      {R"({"label": "odd and even", "width": {"parity": "odd"}}, {"label": "even", "width": {"parity": "even"}})", "no width meets odd and even, even"},
      {R"({"label": "crowded", "rows": {"page": 1}, "reach": [100, 100]})", "do not fit within 100 x 100"},
      {R"({"label": "far away", "offset_x": {"within": [1, 2]}, "left": {"at_least": 0}, "width": [10, 20]})", "far away"},
  };
  for (const auto& c : cases) {
    std::string json = std::string(R"({"tables": [{"id": "7100", "kind": "monster", "keys": "stand_and_run", "pages": 1,
        "rows_per_facing": {"stand": 4, "run": 4}, "figures": [)") + c.figures + "]}]}";
    Catalogue catalogue = parse_catalogue({{"t.json", json}});
    try {
      synthesize(catalogue);
      ADD_FAILURE() << c.figures << ": made";
    } catch (const SynthError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("7100"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace startline::atlas
