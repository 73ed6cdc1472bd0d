// startline module show, run as a program on fixture modules: the value and
// the globals as JSON, the download directory ahead of the packaged files, and
// a module that does not read reported on stderr with a failing exit code.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using startline::testing_support::ProgramRun;
using startline::testing_support::run_startline;
using startline::testing_support::ScratchDir;
using startline::testing_support::write_file;

// Writes small script modules into a resource folder and a data folder, runs module show on them
// and checks its standard output, error text and exit code. Each test gets a scratch root with
// both folders, and show passes them to the program, in JSON form unless told otherwise. JSON
// output is parsed before most comparisons; the raw text is searched where the spelling of a
// number matters.
class ModuleCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "res" / "cfg");
    fs::create_directories(root_.path() / "data" / "cfg");
  }
  ProgramRun show(const std::string& name, bool json = true) {
    std::vector<std::string> args{"module", "show", name, "--resources", (root_.path() / "res").string(), "--data",
                                  (root_.path() / "data").string()};
    if (json) args.push_back("--json");
    return run_startline(args);
  }

  ScratchDir root_{"module"};
};

TEST_F(ModuleCommand, ShowsValueAndGlobalsAsJson) {
  write_file(root_.path() / "res" / "cfg" / "game.lua", R"(
    Settings = { url = "http://x/", port = 9000, scale = 1.5, list = { 1, 2, 3 }, sparse = { [1] = true, [3] = false } }
    WIDTH = 1334.0
    Mixed = { [1] = "a", x = 1, ["1"] = "b" }
    return { 1, "two", 3.0 }
  )");
  ProgramRun r = show("cfg.game");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["value"], nlohmann::json::parse(R"([1, "two", 3.0])"));
  // JSON comparison treats 3 and 3.0 as equal, so the number types need checks of their own.
  EXPECT_TRUE(j["value"][0].is_number_integer());
  EXPECT_TRUE(j["value"][2].is_number_float());
  const auto& s = j["globals"]["Settings"];
  EXPECT_EQ(s["url"], "http://x/");
  EXPECT_TRUE(s["port"].is_number_integer());
  EXPECT_EQ(s["scale"], 1.5);
  // Keys 1 to 3 without a gap make an array; sparse lacks 2 and becomes an object with text keys.
  EXPECT_EQ(s["list"], nlohmann::json::parse("[1, 2, 3]"));
  EXPECT_EQ(s["sparse"], nlohmann::json::parse(R"({"1": true, "3": false})")) << "not 1..N: an object";
  EXPECT_TRUE(j["globals"]["WIDTH"].is_number_float());
  // The number 1 and the text "1" both become the JSON name "1", and the later b replaces a.
  EXPECT_EQ(j["globals"]["Mixed"].dump(), R"({"1":"b","x":1})") << "one text for two keys: first place, last value";
  EXPECT_EQ(j["globals"].size(), 3u) << "only the globals the module set";
  // Searched in the raw output, because parsing would hide how the number was written.
  EXPECT_NE(r.out.find("\"port\": 9000,"), std::string::npos) << "integers without a point";
}

TEST_F(ModuleCommand, DownloadDirectoryComesFirstAndTextFormReads) {
  write_file(root_.path() / "res" / "cfg" / "version.lua", "return { from = 'packaged' }");
  write_file(root_.path() / "data" / "cfg" / "version.lua", "return { from = 'download', ['two words'] = 2 }");
  ProgramRun r = show("cfg.version", false);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The file in the data folder wins over the packaged one of the same name. Names that can stand
  // alone are printed bare, others in brackets and quotes, and strings get double quotes whatever
  // the module used.
  EXPECT_EQ(r.out, "value = {\n  from = \"download\",\n  [\"two words\"] = 2,\n}\nglobals: none\n");
}

TEST_F(ModuleCommand, ModuleThatDoesNotReadFails) {
  write_file(root_.path() / "res" / "cfg" / "bad.lua", "A = 1\nB = os.exit(0)\n");
  ProgramRun r = show("cfg.bad");
  EXPECT_NE(r.exit_code, 0);
  // The first line of the module reads well, yet nothing of it may be printed once the second
  // fails.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("bad.lua:2: calls are not allowed in a data module"), std::string::npos) << r.err;
  ProgramRun missing = show("cfg.none");
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.err.find("module 'cfg.none' not found"), std::string::npos) << missing.err;
}

// The icon atlases store themselves in GameConfig, which the game makes
// first; the table is shown only when the module filled it.
TEST_F(ModuleCommand, GameConfigIsMadeFirstAndShownWhenFilled) {
  // Assigning a field needs GameConfig to be a table already, as indexing a nil global is an error
  // in the script language.
  write_file(root_.path() / "res" / "cfg" / "icons.lua", "GameConfig.Icon_Items = { paths = { 'a.png' } }");
  ProgramRun r = show("cfg/icons");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["globals"],
            nlohmann::json::parse(R"({"GameConfig": {"Icon_Items": {"paths": ["a.png"]}}})"));
  // Returning GameConfig untouched shows that it exists and is empty: the value is an empty table,
  // while the list of globals leaves it out.
  write_file(root_.path() / "res" / "cfg" / "plain.lua", "return GameConfig");
  ProgramRun plain = show("cfg/plain", false);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "value = {}\nglobals: none\n");
}

}  // namespace
