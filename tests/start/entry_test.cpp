// The entry script, `main` and the configuration, with the downloader and the
// resource manager replaced by fakes that only record (the start stops where
// the archive download has been requested).
#include <gtest/gtest.h>

#include <regex>

#include "platform/script/make.h"
#include "support/start_fixture.h"

namespace startline::test_start {
namespace {

using script::Value;

// First and last line of the block that the error handler writes.
const std::string kRule(40, '-');

// A resources root with the packaged files and, if given, config.lua lines
// appended (later assignments win).
class Resources {
 public:
  // The line break before the extra text keeps it apart from the last packaged line, whether or
  // not that line ends in one.
  explicit Resources(const std::string& config_extra = "") {
    copy_packaged_resources(dir_.path());
    if (!config_extra.empty()) {
      write_file(dir_.path() / "config.lua", read_file(dir_.path() / "config.lua") + "\n" + config_extra + "\n");
    }
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  // Lives as long as the Resources object, so a test declares that object before the client that
  // reads from it.
  ScratchDir dir_;
};

double field(const Value& v, const char* name) { return v.get(Value(name)).as_number(); }

// The design size starts from 1334 by 750. A screen narrower than that shape keeps the width and
// grows in height: 1920 by 1080 gives 1334 * 1080 / 1920 = 750.375. A wider one keeps the height
// and grows in width: 2340 by 1080 gives 750 * 2340 / 1080 = 1625.
TEST(DesignResolution, FollowsTheScreenAspect) {
  struct Case {
    std::optional<engine::Size> screen;
    double width, height;
  };
  const Case cases[] = {
      {engine::Size{1920, 1080}, 1334, 750.375},  {engine::Size{2048, 1536}, 1334, 1000.5},
      {engine::Size{1334, 750}, 1334, 750},       {engine::Size{2340, 1080}, 1625, 750},
      {engine::Size{2400, 1080}, 2400.0 / 1080.0 * 750, 750},
      {std::nullopt, 1334, 750},  // a desktop start: no view, a 0 by 0 window
  };
  Resources res;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen ? std::to_string(c.screen->width) + "x" + std::to_string(c.screen->height) : "no screen");
    // A fresh client for each case, since a later run in the same runtime would read the view made
    // by the first one.
    TestClient client(res.path(), {.screen = c.screen});
    ASSERT_TRUE(client.launch().is_nil());
    Value hw = client.host().global("HARDWARESCREENSIZE");
    EXPECT_EQ(field(hw, "width"), c.screen ? c.screen->width : 0);
    EXPECT_EQ(field(hw, "height"), c.screen ? c.screen->height : 0);
    Value design = client.host().global("SCREEN_SIZE");
    EXPECT_DOUBLE_EQ(field(design, "width"), c.width);
    EXPECT_DOUBLE_EQ(field(design, "height"), c.height);
    // The script globals and the engine's view must agree. ExactFit stretches the design size over
    // the screen, so a wrong shape would distort the picture.
    engine::View* view = client.runtime().director().view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->design_resolution().width, field(design, "width"));
    EXPECT_EQ(view->design_resolution().height, field(design, "height"));
    EXPECT_EQ(view->policy(), engine::ResolutionPolicy::ExactFit);
    // Without a screen the start makes the view itself, with the configured game name as title and
    // the base size as frame.
    if (!c.screen) {
      EXPECT_EQ(view->title(), "game");
      EXPECT_EQ(view->frame_size(), (engine::Size{1334, 750}));
    }
  }
}

// On the rerun HARDWARESCREENSIZE is no longer 1920 by 1080 but the design size that the first run
// gave the view. Its shape is the same, so the computed design size does not drift from run to
// run.
TEST(DesignResolution, SecondRunReadsTheViewItMadeBefore) {
  Resources res;
  TestClient client(res.path(), {.screen = engine::Size{1920, 1080}});
  ASSERT_TRUE(client.launch().is_nil());
  auto first_root = client.runtime().director().running_scene();
  // The entry script is loaded as the module "start"; dropping it lets the next launch run it
  // again in the same host.
  client.host().drop_module("start");
  ASSERT_TRUE(client.launch().is_nil());
  Value hw = client.host().global("HARDWARESCREENSIZE");
  EXPECT_DOUBLE_EQ(field(hw, "width"), 1334);
  EXPECT_DOUBLE_EQ(field(hw, "height"), 750.375);
  Value design = client.host().global("SCREEN_SIZE");
  EXPECT_DOUBLE_EQ(field(design, "width"), 1334);
  EXPECT_DOUBLE_EQ(field(design, "height"), 750.375);
  EXPECT_NE(client.runtime().director().running_scene(), first_root);
  EXPECT_EQ(client.runtime().director().scene_changes(), 2);
}

// Checks what one launch with the shipped configuration leaves behind. The frame interval follows
// from GAME_FPS = 45, and the statistics and DEBUG_LT stay off because DEBUG_FPS is false.
TEST(Main, SetsTheDisplayGlobalsAndEngineState) {
  Resources res;
  TestClient client(res.path());
  ASSERT_TRUE(client.launch().is_nil());
  auto& host = client.host();
  EXPECT_EQ(host.global("Z_ORDER_BASS"), Value(102400));
  auto& director = client.runtime().director();
  EXPECT_FALSE(director.display_stats());
  EXPECT_DOUBLE_EQ(director.animation_interval(), 1.0 / 45);
  EXPECT_EQ(director.projection(), engine::Director::Projection::TwoD);
  EXPECT_EQ(host.collector().full_collections, 1);
  EXPECT_EQ(host.collector().pause, 100);
  EXPECT_EQ(host.collector().step_multiplier, 5000);
  EXPECT_TRUE(host.random_seed().has_value());
  EXPECT_FALSE(host.is_loaded("scripts/start/DEBUG_LT"));
  EXPECT_TRUE(director.running_scene());
  // The start stops where the archive has been requested.
  ASSERT_EQ(client.fakes().downloads.size(), 1u);
  // The address is Config.Cdn, which ends in a slash, followed directly by the archive name.
  // pathToSave has no slash at its end, so the local path gets one.
  EXPECT_EQ(client.fakes().downloads[0].url, "http://127.0.0.1:8765/varnel/start/android/version_start.ios");
  EXPECT_EQ(client.fakes().downloads[0].path, host.global("pathToSave").to_text() + "/version_start.ios");
}

// One switch turns on two things: the director's statistics and the DEBUG_LT module, which hangs a
// child of that name into the running scene.
TEST(Main, DebugFpsShowsStatisticsAndTheOverlay) {
  Resources res("DEBUG_FPS = true");
  TestClient client(res.path());
  ASSERT_TRUE(client.launch().is_nil());
  EXPECT_TRUE(client.runtime().director().display_stats());
  EXPECT_TRUE(client.host().is_loaded("scripts/start/DEBUG_LT"));
  EXPECT_TRUE(client.runtime().director().running_scene()->find_child("DEBUG_LT"));
}

TEST(Main, PlatformOsFollowsTheTargetPlatform) {
  struct Case {
    engine::Platform platform;
    const char* os;
  };
  // A null os stands for a platform the script does not set. The global then stays nil in a fresh
  // host.
  const Case cases[] = {{engine::Platform::Android, "android"}, {engine::Platform::IPhone, "apple"},
                        {engine::Platform::IPad, "apple"},      {engine::Platform::Mac, "apple"},
                        {engine::Platform::Windows, "win"},     {engine::Platform::Linux, nullptr}};
  Resources res;
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::platform_name(c.platform));
    TestClient client(res.path(), {.platform = c.platform});
    ASSERT_TRUE(client.launch().is_nil());
    EXPECT_EQ(client.host().global("PLATFORM_OS"), c.os ? Value(c.os) : Value());
  }
  // On Linux an earlier value is left as it was.
  TestClient client(res.path(), {.platform = engine::Platform::Linux});
  // Set before the launch, so the check can tell leaving the global alone from clearing it.
  client.host().set_global("PLATFORM_OS", Value("kept"));
  ASSERT_TRUE(client.launch().is_nil());
  EXPECT_EQ(client.host().global("PLATFORM_OS"), Value("kept"));
}

// The order decides which copy of a file is found. The download directory comes first so that
// updates win over packaged files, and scripts/ comes last so that it only fills gaps.
TEST(Entry, WindowsAddsTheScriptsSearchPathLast) {
  Resources res;
  TestClient client(res.path(), {.platform = engine::Platform::Windows});
  ASSERT_TRUE(client.launch().is_nil());
  const auto& paths = client.runtime().files().search_paths();
  EXPECT_EQ(paths.back(), client.runtime().files().resources_root() + "scripts/");
  EXPECT_EQ(paths.front(), client.host().global("pathToSave").to_text() + "/");
}

// With the shipped DEBUG = 0 gamelog stays silent, and the path line is the only output because it
// goes to the plain sink directly.
TEST(Entry, QuietLaunchWritesOnlyThePathLine) {
  Resources res;
  TestClient client(res.path());
  ASSERT_TRUE(client.launch().is_nil());
  std::string dir = client.host().global("pathToSave").to_text();
  EXPECT_EQ(dir, client.writable().string() + "/download");
  ASSERT_EQ(client.lines().size(), 1u);
  EXPECT_EQ(client.lines()[0].sink, Line::Plain);
  EXPECT_EQ(client.lines()[0].text, ">>>>>pathToSave:" + dir);
}

// Both debug levels behave alike: the plain path line first, then the stamped gamelog line.
TEST(Entry, GamelogWritesTimeStampedLinesWhenDebugIsSet) {
  for (const char* level : {"1", "2"}) {
    Resources res(std::string("DEBUG = ") + level);
    TestClient client(res.path());
    ASSERT_TRUE(client.launch().is_nil());
    ASSERT_EQ(client.lines().size(), 2u);
    EXPECT_EQ(client.lines()[0].sink, Line::Plain);
    EXPECT_EQ(client.lines()[1].sink, Line::Release);
    EXPECT_TRUE(std::regex_match(client.lines()[1].text,
                                 std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] >>>>>>>>>>>)")))
        << client.lines()[1].text;
    client.clear_lines();
    // Calls gamelog as a script would, with a format and its arguments. The text starts at index
    // 22, behind the stamp, which is 21 characters and a space.
    client.host().call(client.host().global("gamelog"), {Value("%s and %d"), Value("text"), Value(7)});
    ASSERT_EQ(client.lines().size(), 1u);
    EXPECT_EQ(client.lines()[0].text.substr(22), "text and 7");
  }
}

// The check for MessageAdapter comes before the configuration is read. In the first run DEBUG is
// therefore still unset and nothing is written; the global outlives the run, so the rerun warns.
TEST(Entry, MissingMessageAdapterWarnsOnlyOnceDebugIsKnown) {
  Resources res("DEBUG = 1");
  TestClient client(res.path());
  client.host().set_global("MessageAdapter", Value());
  ASSERT_TRUE(client.launch().is_nil());
  // Both parts must be in the same line, so neither a rule of dashes nor another mention of the
  // name counts as the warning.
  auto warned = [&] {
    for (const auto& t : client.texts())
      if (t.find("----- ") != std::string::npos && t.find("MessageAdapter") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(warned());  // at launch DEBUG is not yet set
  client.host().drop_module("start");
  ASSERT_TRUE(client.launch().is_nil());
  EXPECT_TRUE(warned());
}

TEST(Entry, ConfigIsReadOnceAcrossRuns) {
  Resources res;
  TestClient client(res.path());
  ASSERT_TRUE(client.launch().is_nil());
  // A new configuration in the download directory does not take effect on a rerun.
  write_file(client.host().global("pathToSave").to_text() + "/config.lua", "GAME_FPS = 10\n");
  // The new config.lua was written behind the back of the file lookup. Without the purge a
  // remembered path could hide it, and the test would pass for the wrong reason.
  client.runtime().files().purge_cached_entries();
  client.host().drop_module("start");
  ASSERT_TRUE(client.launch().is_nil());
  // Still the shipped 45 and not the 10 just written, since the rerun does not read the
  // configuration again. The framework is not loaded a second time either.
  EXPECT_EQ(client.host().global("GAME_FPS"), Value(45));
  EXPECT_EQ(client.runtime().framework().loads, 1);
  EXPECT_EQ(client.host().global(engine::Runtime::kDeprecatedApiGlobal), Value(false));
}

TEST(Entry, TemporaryDownloadFolderIsJoinedToTheWritablePath) {
  Resources res;
  TestClient client(res.path());
  ASSERT_TRUE(client.launch().is_nil());
  auto& fakes = client.fakes();
  // Archive complete, unzipped, one changed path: the batch downloads it
  // into the writable path followed directly by "app_download_temp".
  std::string dir = client.host().global("pathToSave").to_text();
  // The fake resource manager unpacks nothing, so the test puts the manifest where the archive
  // would have. It must be there before the unzip callback, which leads to the comparison.
  write_file(dir + "/remote/version_start.lua", "return { [\"a/b.txt\"] = \"2\" }\n");
  // From here the test plays the native side: it reports the archive as complete with status 0,
  // then the unzip as successful. Each call drives the start on to its next request.
  client.host().call(fakes.delegate, {Value(0), Value(dir + "/version_start.ios")});
  ASSERT_EQ(fakes.unzips.size(), 1u);
  client.host().call(fakes.unzips[0].callback, {Value(true), Value("version_start.ios")});
  ASSERT_EQ(fakes.downloads.size(), 2u);
  // Entry 0 is the archive and entry 1 the batch file. The writable path ends in a slash, so the
  // folder name is joined without another.
  EXPECT_EQ(fakes.downloads[1].path, client.runtime().files().writable_path() + "app_download_temp/a/b.txt");
  EXPECT_EQ(client.runtime().files().writable_path(), client.writable().string() + "/");
}

// ---- the global error handler

class ErrorHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    client_ = std::make_unique<TestClient>(res_.path(), ClientOptions{});
    ASSERT_TRUE(client_->launch().is_nil());
    client_->host().set_global("reportScriptException",
                               script::function("reporter", [this](script::Host&, std::span<const Value> a) {
                                 reports_.push_back({a[0].to_text(), a[1].to_text()});
                                 return Value();
                               }));
    client_->clear_lines();
  }
  // Raises the value in a protected call and returns what the handler made of it. The handler is
  // looked up on every call, so after a rerun the new one is used.
  Value handle(const Value& error) {
    auto& host = client_->host();
    return host.pcall([&] { host.raise(error); }, host.global(script::Host::kErrorHandlerGlobal)).error;
  }

  Resources res_;
  std::unique_ptr<TestClient> client_;
  std::vector<std::pair<std::string, std::string>> reports_;
};

// The written line has a space after the colon and a line break at the end, while the reporter
// gets "LUA ERROR:boom" without either. rfind with position 0 tests for a prefix, as the rest of
// the traceback varies.
TEST_F(ErrorHandler, WritesTheFourLineBlockAndReturnsTheValue) {
  Value result = handle(Value("boom"));
  EXPECT_EQ(result, Value("boom"));
  const auto& lines = client_->lines();
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& l : lines) EXPECT_EQ(l.sink, Line::Release);
  EXPECT_EQ(lines[0].text, kRule);
  EXPECT_EQ(lines[1].text, "LUA ERROR: boom\n");
  EXPECT_EQ(lines[2].text.rfind("stack traceback:", 0), 0u);
  EXPECT_EQ(lines[3].text, kRule);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, "LUA ERROR:boom");
  EXPECT_EQ(reports_[0].second.rfind("stack traceback:", 0), 0u);
}

// Only the written text is converted. The caller gets the same table back, not a copy or a string,
// so code that catches the error can still read its fields.
TEST_F(ErrorHandler, TableErrorIsWrittenAsTextAndReturnedAsItself) {
  auto table = script::Table::make();
  Value error(table);
  Value result = handle(error);
  ASSERT_TRUE(result.is_table());
  EXPECT_EQ(result.table_ptr(), table);
  EXPECT_EQ(client_->lines()[1].text, "LUA ERROR: " + error.to_text() + "\n");
}

// Writing has no limit, 7 errors of 4 lines giving 28, but the reporter is called for the first
// five only. Running the entry script again starts a new count, so five of the next six are
// reported.
TEST_F(ErrorHandler, ReportsFivePerRunOfTheEntryScript) {
  for (int i = 0; i < 7; ++i) handle(Value("e" + std::to_string(i)));
  EXPECT_EQ(client_->lines().size(), 28u);  // every error is written
  EXPECT_EQ(reports_.size(), 5u);
  client_->host().drop_module("start");
  ASSERT_TRUE(client_->launch().is_nil());
  // Empties the record so that the second count covers the new run alone.
  reports_.clear();
  for (int i = 0; i < 6; ++i) handle(Value("again"));
  EXPECT_EQ(reports_.size(), 5u);
}

// The reporter is optional, and the block does not depend on DEBUG as gamelog does.
TEST_F(ErrorHandler, WritesWithoutReporterAndWhateverDebugIs) {
  client_->host().set_global("reportScriptException", Value());
  client_->host().set_global("DEBUG", Value(0));
  handle(Value("quiet"));
  EXPECT_EQ(client_->lines().size(), 4u);
  EXPECT_TRUE(reports_.empty());
}

// An unknown scale mode makes main fail after the path line. The error is written once, comes back
// from launch(), and leaves "start" unloaded so that it can be launched again.
TEST(Entry, FailureInMainIsWrittenAndRaisedAgain) {
  Resources res("CONFIG_SCREEN_SCALE_MODE = \"STRETCH\"");
  TestClient client(res.path());
  Value error = client.launch();
  ASSERT_TRUE(error.is_string());
  EXPECT_NE(error.as_string().find("STRETCH"), std::string::npos);
  auto texts = client.texts();
  ASSERT_EQ(texts.size(), 5u);  // the path line and the error block
  EXPECT_EQ(texts[1], kRule);
  EXPECT_EQ(texts[2], "LUA ERROR: " + error.as_string() + "\n");
  EXPECT_NE(texts[3].find("main"), std::string::npos);  // raised inside main
  EXPECT_FALSE(client.host().is_loaded("start"));
  EXPECT_TRUE(client.fakes().downloads.empty());  // the steps after the failing one did not run
}

// With the runtime's own reporter in place the message ends up in crash_reports.log under the
// writable path. A number as scale mode fails with another message than the unknown text in the
// test before.
TEST(Entry, CrashReporterOfTheRuntimeAppendsToItsFile) {
  Resources res("CONFIG_SCREEN_SCALE_MODE = 7");
  TestClient client(res.path(), {.crash_reporter = true});
  EXPECT_FALSE(client.launch().is_nil());
  std::string log = read_file(client.writable() / "crash_reports.log");
  EXPECT_NE(log.find("LUA ERROR:setting 'CONFIG_SCREEN_SCALE_MODE' is not a text"), std::string::npos);
}

TEST(ResourcePackages, VersionTableLookups) {
  Resources res;
  TestClient client(res.path());
  Value table = client.host().require("config/ResDownloadVersion");
  ASSERT_TRUE(table.is_table());
  // Pins the size of the shipped table, so an added or lost entry has to be changed here too. The
  // numbering has gaps: a package that is not listed gives nil and not 0.
  EXPECT_EQ(table.as_table().size(), 91u);
  EXPECT_EQ(table.get(Value("map/2.zip")), Value(1));
  EXPECT_EQ(table.get(Value("map/707.zip")), Value(1));
  EXPECT_TRUE(table.get(Value("map/44.zip")).is_nil());
  EXPECT_TRUE(table.get(Value("map/60.zip")).is_nil());
  // Written in byte order of the keys.
  std::vector<std::string> keys;
  table.as_table().for_each([&](const Value& k, const Value&) { keys.push_back(k.as_string()); });
  // Byte order compares characters and not numbers: "map/100.zip" comes before "map/2.zip" because
  // 1 sorts before 2.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), "map/100.zip");
}

TEST(Configuration, ShippedValues) {
  Resources res;
  TestClient client(res.path());
  // Loads the configuration alone, without a launch, so the values below are those of the file and
  // not changed by the start.
  client.host().require("config");
  auto& host = client.host();
  Value config = host.global("Config");
  EXPECT_EQ(config.get(Value("Cdn")), Value("http://127.0.0.1:8765/varnel/start/android/"));
  EXPECT_EQ(config.get(Value("serverPort")), Value(9000));
  EXPECT_EQ(config.get(Value("LoginPort")), Value(10000));
  EXPECT_EQ(config.get(Value("RegPort")), config.get(Value("LoginPort")));
  EXPECT_EQ(config.get(Value("server_list")),
            Value("http://127.0.0.1:8765/web/index.php/old_api/Api/getJsonData.html?system=android"));
  EXPECT_EQ(config.get(Value("game_info_url")),
            Value("http://127.0.0.1:8765/web/index.php/old_api/Api/getNewPublicity?terrace=332"));
  EXPECT_EQ(host.global("DEBUG"), Value(0));
  EXPECT_EQ(host.global("GAME_FPS"), Value(45));
  // The view width is a float and the screen width an integer. Values compare by number, so the
  // float still equals Value(1334), and only is_integer() tells them apart.
  EXPECT_FALSE(host.global("CONFIG_GAME_VIEW_WIDTH").is_integer());
  EXPECT_EQ(host.global("CONFIG_GAME_VIEW_WIDTH"), Value(1334));
  EXPECT_TRUE(host.global("CONFIG_SCREEN_WIDTH").is_integer());
  EXPECT_EQ(host.global("CONFIG_SCREEN_ORIENTATION"), Value("portrait"));
  EXPECT_EQ(host.global("CONFIG_SCREEN_SCALE_MODE"), Value("EXACT_FIT"));
  EXPECT_EQ(host.global("CONFIG_GAME_NAME"), Value("game"));
  EXPECT_EQ(host.global(engine::Runtime::kFrameworkGlobal), Value(true));
  // These switches are written out as false, which in Lua is not the same as a global that was
  // never set.
  for (const char* name : {"BANSHU_DEV", "DEBUG_FPS", "DEBUG_MEM", "LOAD_DEPRECATED_API", "LOAD_SHORTCODES_API"})
    EXPECT_EQ(host.global(name), Value(false)) << name;
}

}  // namespace
}  // namespace startline::test_start
