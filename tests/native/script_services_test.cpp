// The small native functions the entry script calls: the package loader, the
// download directory, the search path and the crash reporter.
#include <gtest/gtest.h>

#include "support/native_client.h"
#include "platform/native/crash_reporter.h"
#include "platform/native/package_loader.h"

namespace startline::test_native {
namespace {

// Looks the function up by name at each call, as a script would, and passes no arguments unless
// some are given.
Value call_global(NativeClient& c, const char* name, std::initializer_list<Value> args = {}) {
  return c.host().call(c.host().global(name), args);
}

TEST(MessageAdapter, RegistersTheGameSearcherOnceAndLoadsModulesWithDotsAsFolders) {
  NativeClient c;
  // The dot in "config.ResDownloadVersion" becomes a folder separator, so this is the file the
  // require below must reach.
  write_file(c.resources / "config" / "ResDownloadVersion.lua", "return { [\"map/100.zip\"] = 3 }");
  Value adapter = c.host().global("MessageAdapter");
  ASSERT_TRUE(adapter.is_table());
  // Installing the services does not add the searcher; it appears when the script calls
  // RegistPackageLoad. The second call shows that asking again does no harm.
  EXPECT_FALSE(c.host().has_searcher(native::kPackageSearcher));
  c.host().call(adapter.get(Value("RegistPackageLoad")), {});
  c.host().call(adapter.get(Value("RegistPackageLoad")), {});
  EXPECT_TRUE(c.host().has_searcher(native::kPackageSearcher));
  // Only the game's searcher can find it now.
  c.host().set_file_finder(nullptr);
  Value table = c.host().require("config.ResDownloadVersion");
  EXPECT_EQ(table.get(Value("map/100.zip")), Value(3));
}

TEST(DownloadDir, IsTheWritablePathFollowedByDownloadAndExists) {
  NativeClient c;
  Value first = call_global(c, "createDownloadDir");
  // By now the directory exists, and the call must give the same path instead of an error.
  Value second = call_global(c, "createDownloadDir");
  // No separator is added in the join: writable_path() ends in one already.
  EXPECT_EQ(first, Value(c.runtime->files().writable_path() + "download"));
  EXPECT_EQ(first, second);
  EXPECT_TRUE(fs::is_directory(first.as_string()));

  // The same directory for the next launch in the same writable path.
  fs::path writable = c.writable;
  engine::RuntimeSettings s;
  s.resources_root = c.resources;
  s.writable_path = writable;
  engine::Runtime again(s);
  native::install(again);
  EXPECT_EQ(again.host().call(again.host().global("createDownloadDir"), {}), first);
}

TEST(DownloadDir, RaisesAClearErrorWhenTheDirectoryCannotBeMade) {
  NativeClient c;
  // A plain file under the wanted name stops the directory from being made, whatever rights the
  // test runs with.
  write_file(c.writable / "download", "a file where the folder should be");
  Host::CallResult r = c.host().pcall([&] { call_global(c, "createDownloadDir"); }, Value());
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.to_text().find("cannot create the download directory"), std::string::npos);
}

TEST(AddSearchPath, PutsThePathAheadOfThePackagedFilesAtOnce) {
  NativeClient c;
  write_file(c.resources / "start.lua", "packaged");
  fs::path download = call_global(c, "createDownloadDir").as_string();
  write_file(download / "start.lua", "updated");
  // Looked up (and cached) before the path is added.
  EXPECT_EQ(*c.runtime->files().full_path_for("start.lua"), (c.resources / "start.lua").string());
  call_global(c, "addSearchPath", {Value(download.string()), Value(true)});
  // The first lookup has already settled on the packaged file, so adding a path must drop that
  // remembered answer; otherwise this would still give the old one.
  EXPECT_EQ(*c.runtime->files().full_path_for("start.lua"), (download / "start.lua").string());
  // The path is stored with a slash at its end, though it was given without one.
  EXPECT_EQ(c.runtime->files().search_paths().front(), download.string() + "/");
}

// The first client sits in a block of its own, so it is gone before the second starts. Without the
// setting the global is nil, which a script can test for.
TEST(CrashReporter, IsPresentOnlyWhenAskedForAndAppendsEveryReport) {
  {
    NativeClient c;
    EXPECT_TRUE(c.host().global(native::kCrashReporterGlobal).is_nil());
  }
  NativeClient c(/*crash_reporter=*/true);
  call_global(c, native::kCrashReporterGlobal, {Value("LUA ERROR:first"), Value("stack traceback:\n\tone")});
  call_global(c, native::kCrashReporterGlobal, {Value("LUA ERROR:second"), Value("stack traceback:\n\ttwo")});
  std::string log = read_file(c.writable / native::kCrashReportFile);
  // A report is the message, a line break, the traceback and a final line break. Finding both
  // texts, in order, shows that the second report did not overwrite the first.
  auto first = log.find("LUA ERROR:first\nstack traceback:\n\tone\n");
  auto second = log.find("LUA ERROR:second\nstack traceback:\n\ttwo\n");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_EQ(log.front(), '[');
  EXPECT_EQ(c.events("crash_report").size(), 2u);
}

}  // namespace
}  // namespace startline::test_native
