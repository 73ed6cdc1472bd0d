// startline boot and startline demo, run as programs.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/cdn_server.h"
#include "support/run_program.h"
#include "support/start_fixture.h"

namespace startline::test_start {
namespace {

using testing_support::run_startline;

// Runs the startline program as a separate process against a local download server and judges it
// by exit code, output streams, JSON report and the files it leaves. SetUp gives each test its own
// resource and data folders and a start file that is one version behind the server, so a plain run
// has one file to update. A test changes the server's manifest, files or faults first and then
// starts the program with boot_args. The kill test starts it in the background instead, to end it
// partway.
class BootCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_packaged_resources(res_.path());
    // The address is appended after the packaged text because script assignments run in order:
    // Config must already exist, and the last value set for Cdn wins.
    write_file(res_.path() / "config.lua",
               read_file(res_.path() / "config.lua") + "\nConfig.Cdn = \"" + cdn_.url() + "\"\n");
    write_file(res_.path() / "version_start.lua", "return { [\"a.txt\"] = \"1\" }\n");
    // Version 2 here against 1 in the local manifest is what makes a.txt due for download.
    serve("return { [\"a.txt\"] = \"2\" }\n");
    cdn_.put("a.txt", "A");
  }
  // Tests call this again before a run to put another manifest under the same archive name.
  void serve(const std::string& manifest) { cdn_.put_archive("version_start.ios", {{"version_start.lua", manifest, {}}}); }
  std::vector<std::string> boot_args(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"boot", "--resources", res_.str(), "--data", data_.str()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  test_cdn::CdnFixture cdn_;
  ScratchDir res_, data_;
};

TEST_F(BootCommand, StdoutCarriesOnlyTheSystemsLinesAndTheReportTellsTheStart) {
  // The second path climbs out of the download folder. It must be refused with a message while
  // a.txt still arrives and the start succeeds.
  serve("return { [\"a.txt\"] = \"2\", [\"../x.txt\"] = \"1\" }\n");
  std::string report = (data_.path() / "report.json").string();
  auto run = run_startline(boot_args({"--screen", "1920x1080", "--platform", "android", "--report", report}));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string path_line = ">>>>>pathToSave:" + data_.str() + "/download\n";
  EXPECT_EQ(run.out, path_line + path_line);  // the entry script ran twice
  EXPECT_NE(run.err.find("game state set: startUI"), std::string::npos);
  // The host's messages reach stderr as the host's.
  EXPECT_NE(run.err.find("host: refusing start-file path ../x.txt from the server manifest\n"), std::string::npos)
      << run.err;
  auto json = nlohmann::json::parse(read_file(report));
  EXPECT_EQ(json["runs_of_start"], 2);
  EXPECT_EQ(json["states"], nlohmann::json::array({"startUI"}));
  EXPECT_EQ(json["globals"]["PLATFORM_OS"], "android");
  // The width is fixed at 1334 and the height follows the screen's shape: 1334 * 1080 / 1920 =
  // 750.375.
  EXPECT_EQ(json["globals"]["SCREEN_SIZE"], nlohmann::json::parse("[1334, 750.375]"));
  // The second run of main read the window of the first.
  EXPECT_EQ(json["globals"]["HARDWARESCREENSIZE"], nlohmann::json::parse("[1334, 750.375]"));
  EXPECT_EQ(json["globals"]["Z_ORDER_BASS"], 102400);
  ASSERT_EQ(json["downloads"].size(), 3u);
  EXPECT_EQ(json["downloads"][1]["url"], cdn_.url("a.txt"));
  EXPECT_EQ(json["downloads"][1]["path"], data_.str() + "/app_download_temp/a.txt");
  EXPECT_EQ(json["downloads"][1]["state"], 0);
  EXPECT_TRUE(json["dialogs"].empty());
}

TEST_F(BootCommand, PressAfterRetriesAndGiveUpEndsWithThree) {
  // With the manifest itself missing, no attempt can get past its first download, so each one ends
  // in a dialog.
  cdn_.fail("version_start.ios", tools::CdnFault::NotFound);
  std::string report = (data_.path() / "report.json").string();
  auto run = run_startline(boot_args({"--press-after", "0.1", "--give-up-after", "3", "--report", report}));
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_NE(run.err.find("giving up"), std::string::npos);
  auto json = nlohmann::json::parse(read_file(report));
  ASSERT_EQ(json["dialogs"].size(), 3u);
  EXPECT_EQ(json["dialogs"][0]["message"], "亲,你的网络不给力哦,下载服务器版本失败！再重新试试!");
  EXPECT_EQ(json["dialogs"][0]["button"], "确  定");
  // Three dialogs go with three requests: the program gives up at the third dialog instead of
  // pressing on to a fourth try.
  EXPECT_EQ(cdn_.requests("version_start.ios"), 3);
  EXPECT_TRUE(json["states"].empty());
}

TEST_F(BootCommand, ScreenSizesAreTwoDecimalNumbers) {
  // Accepted forms are plain decimals joined by x or X. Signs, exponents, hexadecimal floats such
  // as 0x1p3, a missing side and a third number are refused. A screen of 0x0 has no shape to scale
  // by, and the expected design height is then 750.
  struct Case {
    const char* screen;
    const char* hardware;  // HARDWARESCREENSIZE as the report gives it; null: refused
    const char* design = nullptr;
  } cases[] = {
      {"0x0", "[0, 0]", "[1334, 750]"}, {"1920x1080", "[1920, 1080]", "[1334, 750.375]"},
      {"1334.5X750", "[1334.5, 750]"},  {"wide", nullptr},  {"0x", nullptr},    {"x5", nullptr},
      {"-1x5", nullptr},                {"0x1p3", nullptr}, {"1e3x5", nullptr}, {"5x5x5", nullptr},
  };
  std::string report = (data_.path() / "report.json").string();
  for (const auto& k : cases) {
    // Equal versions also keep the entry script to one run. After an update it runs twice and
    // HARDWARESCREENSIZE shows the design size, as in the first test, not the size given on the
    // command line.
    serve("return { [\"a.txt\"] = \"1\" }\n");  // nothing to update
    auto run = run_startline(boot_args({"--screen", k.screen, "--report", report}));
    if (!k.hardware) {
      EXPECT_NE(run.exit_code, 0) << k.screen;
      EXPECT_NE(run.err.find("expected WIDTHxHEIGHT"), std::string::npos) << k.screen << ": " << run.err;
      // Skips the report because the path is shared by all cases, and the file there may come from
      // an earlier accepted one.
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << k.screen << ": " << run.err;
    auto json = nlohmann::json::parse(read_file(report));
    EXPECT_EQ(json["globals"]["HARDWARESCREENSIZE"], nlohmann::json::parse(k.hardware)) << k.screen;
    if (k.design) {
      EXPECT_EQ(json["globals"]["SCREEN_SIZE"], nlohmann::json::parse(k.design)) << k.screen;
    }
  }
}

TEST_F(BootCommand, BadArgumentsAndAFailingStartAreClearErrors) {
  EXPECT_NE(run_startline(boot_args({"--platform", "amiga"})).exit_code, 0);
  write_file(res_.path() / "config.lua", "GAME_FPS = \n");
  auto run = run_startline(boot_args());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("config.lua:2: unexpected symbol"), std::string::npos) << run.err;
}

// Every folder and file under `dir` by relative path, files by their size
// and a hash of their bytes.
std::map<std::string, std::string> tree_of(const std::filesystem::path& dir) {
  // A sorted map makes the comparison independent of the order in which the folders are listed,
  // and relative paths let trees under different roots compare equal.
  std::map<std::string, std::string> tree;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string rel = e.path().lexically_relative(dir).generic_string();
    if (e.is_directory()) {
      tree[rel] = "folder";
    } else {
      std::string bytes = read_file(e.path());
      tree[rel] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return tree;
}

TEST_F(BootCommand, KilledStartsThenACompletedOneLeaveTheTreeOfAStartNeverKilled) {
  // The table is left open here; the loop adds its entries and the closing brace comes with
  // slow.bin.
  std::string manifest = "return { [\"a.txt\"] = \"2\",";
  for (int i = 0; i < 40; ++i) {
    std::string rel = "s/f" + std::to_string(i) + ".txt";
    // Letters repeat after 26 files, but the lengths differ: f0 and f26 are both filled with a, at
    // 20000 and 20026 bytes. Mixed-up contents would therefore show in the tree.
    cdn_.put(rel, std::string(20000 + i, static_cast<char>('a' + i % 26)));
    manifest += " [\"" + rel + "\"] = \"1\",";
  }
  // About a second of transfer, so that most kills land inside the batch.
  cdn_.put("slow.bin", std::string(48 * 1024, 's'));
  // 48 pieces of 1024 bytes at 20 ms apiece take about 960 ms.
  cdn_.fault("slow.bin", tools::CdnFault::slow(std::chrono::milliseconds(20), 1024));
  serve(manifest + " [\"slow.bin\"] = \"1\" }\n");

  // The reference run has its own data folder, so nothing left by the killed starts can reach it.
  ScratchDir never_killed;
  auto clean = run_startline({"boot", "--resources", res_.str(), "--data", never_killed.str()});
  ASSERT_EQ(clean.exit_code, 0) << clean.err;

  bool left_something = false;
  // All kills use the same data folder, so a later start begins on whatever the earlier ones left
  // behind.
  for (int delay_ms : {0, 150, 300, 500, 700, 900}) {
    testing_support::BackgroundProgram boot(STARTLINE_CLI, boot_args());
    ASSERT_TRUE(boot.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    // SIGKILL cannot be caught, so the program gets no chance to tidy up.
    boot.signal(SIGKILL);
    // The process must be gone before its leftovers are looked at and before the next start uses
    // the folder.
    boot.wait();
    left_something = left_something || !testing_support::leftovers(data_.path()).empty();
  }
  EXPECT_TRUE(left_something);  // else the kills tested nothing
  auto completed = run_startline(boot_args());
  ASSERT_EQ(completed.exit_code, 0) << completed.err;
  EXPECT_EQ(tree_of(data_.path()), tree_of(never_killed.path()));
}

TEST(DemoCommand, UpdatesThenFindsNothingToUpdate) {
  auto run = run_startline({"demo"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // An update makes the entry script run again, hence two runs with one download here and a single
  // run with none below.
  EXPECT_NE(run.out.find("the entry script ran 2 time(s); start files downloaded: 1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the entry script ran 1 time(s); start files downloaded: 0"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace startline::test_start
