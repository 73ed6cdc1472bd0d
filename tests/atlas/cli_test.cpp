// startline atlas check, show and synth, run as a program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "atlas/catalogue.h"
#include "atlas_fixture.h"
#include "support/run_program.h"

namespace startline::atlas {
namespace {

using testing_support::run_startline;
namespace fs = std::filesystem;

// Runs the program twice against different data: the shipped tables must give exit code 0, and a
// scratch copy with one altered offset must give 1 and name the row at fault. The third run reuses
// the altered directory, so the order of the steps matters.
TEST(AtlasCommand, CheckPassesOnTheShippedTablesAndFailsOnABrokenOne) {
  auto run = run_startline({"atlas", "check"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // rfind with start position 0 can only match at the very beginning, so a result of 0 means the
  // output starts with this sentence. The count comes from the built-in catalogue, so the
  // expectation follows when a table is added to it.
  EXPECT_EQ(run.out.rfind("checked " + std::to_string(builtin_catalogue().tables.size()) + " tables: every rule and figure holds\n", 0), 0u)
      << run.out;

  test_atlas::TempDir res;
  // Copies just the four files whose ids the next run names; the ids have to be passed because the
  // rest of the catalogue has no file in this directory.
  for (const char* file : {"config/action/hair/12700.lua", "config/action/hair/13700.lua", "UI/itemIcon/Items.lua",
                           "UI/itemIcon/ItemsSmall.lua"})
    test_atlas::write_file(res.path / file, test_atlas::read_file(fs::path(STARTLINE_RES_DIR) / file));
  std::string text = test_atlas::read_file(res.path / "config/action/hair/12700.lua");
  // The search text is the offset pair of a shipped row, so it has to change together with that
  // file. The assertion stops the test when the pair is gone, since replacing at npos would throw.
  auto at = text.find("67.0, 6.0");
  ASSERT_NE(at, std::string::npos);
  // Overwrites the four characters "67.0" and leaves ", 6.0" alone, so offset_x becomes 66 while
  // offset_y and the rest of the module stay as shipped.
  text.replace(at, 4, "66.0");
  test_atlas::write_file(res.path / "config/action/hair/12700.lua", text);
  run = run_startline({"atlas", "check", "--resources", res.path.string(), "12700", "13700", "Items", "ItemsSmall"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("12700 dead_right row 1: dead_right: offset_x is 66, not 67\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("checked 4 tables: "), std::string::npos);

  // 12700 is still broken in this directory. Exit code 0 therefore shows that naming a table
  // limits the check to it.
  run = run_startline({"atlas", "check", "--resources", res.path.string(), "--json", "13700"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // The whole of standard output is parsed, so with --json the program may print nothing there
  // besides the one document.
  auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["checked"], nlohmann::json::array({"13700"}));
  EXPECT_TRUE(json["ok"]);
}

TEST(AtlasCommand, CheckEndsWithTheFiguresOverAllTablesAndTellsWhichCannotBeMeasured) {
  auto run = run_startline({"atlas", "check"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  auto summary = run.out.find("figures over several tables:\n");
  ASSERT_NE(summary, std::string::npos) << run.out;
  // The search begins at the heading, so the same words printed earlier for a single table would
  // not satisfy it.
  for (const char* line : {"  monster rows: holds (count 9208)\n", "  turned monster rows: holds (count 3569)\n",
                           "  pages in all: holds (pages_with_rows 164)\n",
                           "  lists drawing from more than one page: holds (multi_page_lists 475)\n",
                           "  the attack2 rule: holds (attack2 copy 76, attack2 first_row 22)\n"})
    EXPECT_NE(run.out.find(line, summary), std::string::npos) << line;

  // Without one monster table the figures over all of them are not measured,
  // while those of groups it is not in still are.
  test_atlas::TempDir res;
  fs::copy(STARTLINE_RES_DIR, res.path, fs::copy_options::recursive);
  // Leaves 102 of the 103 monster tables. Figures over that group turn incomplete, which also
  // makes the exit code 1.
  fs::remove(res.path / "config/action/monster/9201.lua");
  run = run_startline({"atlas", "check", "--resources", res.path.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("  monster rows: incomplete: 102 of 103 tables present\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  rows of the group: holds (count 945)\n"), std::string::npos) << run.out;

  // A table that breaks a figure over all tables shows what was measured.
  fs::copy_file(fs::path(STARTLINE_RES_DIR) / "config/action/monster/9201.lua", res.path / "config/action/monster/9201.lua");
  // 9201 is back in place by now, so the group is complete again and its ranges are measured
  // rather than reported as incomplete.
  std::string text = test_atlas::read_file(res.path / "config/action/monster/9423.lua");
  auto at = text.find("{ 0, 0, 383, 380, 9.0, -5.0, 0, ");
  ASSERT_NE(at, std::string::npos);
  // Replaces the five characters "{ 0, " with "{ 1927, ", which moves x from 0 to 1927, one past
  // the greatest value the range figure allows.
  text.replace(at, 5, "{ 1927, ");
  test_atlas::write_file(res.path / "config/action/monster/9423.lua", text);
  run = run_startline({"atlas", "check", "--resources", res.path.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("  ranges of the monster tables: fails ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("x is 1927, above its greatest value 1926"), std::string::npos) << run.out;
}

TEST(AtlasCommand, ShowsKeysAndRowsAsAReaderSeesThem) {
  auto run = run_startline({"atlas", "show", "config/action/hair/12700", "dead_right"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("config/action/hair/12700: Action_douli_12700, 1 page\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dead_right: 1 row\n  1: x "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("offset (67.0, 6.0)"), std::string::npos) << run.out;

  run = run_startline({"atlas", "show", "UI/itemIcon/Items", "i10287", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["name"], "GameConfig.Icon_Items");
  EXPECT_EQ(json["keys"][0]["row"]["page_file"], "UI/itemIcon/Items_2.png");
  // The rectangle is x, y, x end, y end. It spans 999 - 945 = 54 along x and 1539 - 1483 = 56
  // along y, as a turned picture of width 56 and height 54 does.
  EXPECT_EQ(json["keys"][0]["row"]["covers"], nlohmann::json::array({945, 1483, 999, 1539}));

  run = run_startline({"atlas", "show", "config/action/hair/13700", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["keys"].size(), 30u);

  // left is not one of the facings, so the key cannot exist in the table. The message goes to
  // standard error and is compared whole, newline included.
  run = run_startline({"atlas", "show", "config/action/hair/12700", "attack1_left"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "startline atlas show: config/action/hair/12700 has no key attack1_left\n");
  run = run_startline({"atlas", "show", "config/action/monster/6805"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("module 'config/action/monster/6805' not found"), std::string::npos) << run.err;
}

TEST(AtlasCommand, SynthWritesTheShippedBytes) {
  test_atlas::TempDir out;
  // The library's own test makes every table; here two, one of them sized by the table it refers to.
  auto run = run_startline({"atlas", "synth", "--out", out.path.string(), "12700", "ItemsSmall"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("wrote "), std::string::npos);
  for (const char* file : {"config/action/hair/12700.lua", "UI/itemIcon/ItemsSmall.lua"})
    EXPECT_EQ(test_atlas::read_file(out.path / file), test_atlas::read_file(fs::path(STARTLINE_RES_DIR) / file)) << file;
  // An unknown id fails with exit code 1 even though the output directory is usable and already
  // holds files from the run before.
  run = run_startline({"atlas", "synth", "--out", out.path.string(), "99999"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "startline atlas synth: 99999: no such table in the catalogue\n");
}

}  // namespace
}  // namespace startline::atlas
