// Publishing a start-file tree, serving it, and the native services reading
// what was published: the road the start-up takes, without the start-up.
#include <gtest/gtest.h>

#include <csignal>

#include "support/cdn_server.h"
#include "support/native_client.h"
#include "support/run_program.h"
#include "tools/cdn_publish.h"

namespace startline::test_tools {

using namespace test_native;
namespace {

using testing_support::BackgroundProgram;
using testing_support::run_startline;

TEST(CdnPublish, VersionsAreTheFirstTwelveDigitsOfTheSha256) {
  EXPECT_EQ(tools::content_version(""), "e3b0c44298fc");
  EXPECT_EQ(tools::content_version("abc"), "ba7816bf8f01");
}

TEST(CdnPublish, WritesTheFilesAndAManifestArchiveTheClientCanRead) {
  ScratchDir src_dir("native-src"), out_dir("native-out");
  fs::path src = src_dir.path(), out = out_dir.path() / "published";
  write_file(src / "config.lua", "return {}");
  write_file(src / "UI" / "start" / "load" / "bg_in.jpg", "not really a picture");
  write_file(src / "scripts" / "start" / "startUI" / "sysDlgLayer.lua", "dialog \"quoted\"");
  write_file(src / "version_start.lua", "an old manifest");

  tools::PublishResult r = tools::publish_start_files(src, out);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.versions.size(), 3u);
  EXPECT_EQ(r.versions[0].first, "UI/start/load/bg_in.jpg");
  EXPECT_EQ(r.versions[2].first, "scripts/start/startUI/sysDlgLayer.lua");
  EXPECT_EQ(read_file(out / "scripts" / "start" / "startUI" / "sysDlgLayer.lua"), "dialog \"quoted\"");
  EXPECT_FALSE(fs::exists(out / "version_start.lua"));

  // Served, fetched, unzipped and loaded the way the start-up does it.
  test_cdn::CdnFixture cdn(out);
  NativeClient c;
  std::string download = c.host().call(c.host().global("createDownloadDir"), {}).as_string();
  c.host().call(c.host().global("addSearchPath"), {Value(download), Value(true)});
  ScriptDownloader d(c);
  d.download(cdn.url(tools::kManifestArchive), download + "/" + tools::kManifestArchive);
  ASSERT_TRUE(d.wait_for(1));
  ASSERT_EQ(d.reports->at(0).state, 0);
  bool unzipped = false;
  c.host().call_method(c.host().global("ResManager"), "UnzipFile",
                       {Value(tools::kManifestArchive), Value(download + "/remote/"),
                        script::function("done", [&](Host&, std::span<const Value> a) {
                          unzipped = a[0].as_boolean();
                          return Value();
                        })});
  ASSERT_TRUE(c.wait([&] { return unzipped; }));
  Value manifest = c.host().require("remote/version_start");
  ASSERT_TRUE(manifest.is_table());
  EXPECT_EQ(manifest.as_table().size(), 3u);
  for (const auto& [path, version] : r.versions) {
    EXPECT_EQ(manifest.get(Value(path)), Value(version)) << path;
    EXPECT_EQ(version, tools::content_version(read_file(src / path)));
  }
}

TEST(CdnPublish, RefusesAPathThatIsNotAStartFilePathAndWritesNothing) {
  ScratchDir src_dir("native-src"), out_dir("native-out");
  fs::path src = src_dir.path(), out = out_dir.path() / "published";
  write_file(src / "good.lua", "ok");
  write_file(src / "UI" / "bad\\name.png", "backslash");
  tools::PublishResult r = tools::publish_start_files(src, out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("UI/bad\\name.png"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("backslash"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(out));

  tools::PublishResult inside = tools::publish_start_files(src, src / "out");
  EXPECT_FALSE(inside.ok);
}

// The command itself: publish, then serve until SIGTERM.
TEST(CdnCommand, PublishesAndServesUntilTerminated) {
  if (!fs::exists(STARTLINE_CLI)) GTEST_SKIP() << "startline is not built";
  ScratchDir src("native-src"), work("native-cli");
  write_file(src.path() / "config.lua", "return {}");
  auto publish = run_startline({"cdn", "publish", src.str(), (work.path() / "out").string()});
  ASSERT_EQ(publish.exit_code, 0) << publish.out << publish.err;
  EXPECT_NE(publish.out.find(tools::content_version("return {}") + " config.lua"), std::string::npos) << publish.out;

  int port = test_cdn::closed_port();
  BackgroundProgram serve(STARTLINE_CLI, {"cdn", "serve", (work.path() / "out").string(), "--port", std::to_string(port)});
  ASSERT_TRUE(serve.started());
  NativeClient c;
  serve.wait_for_err("serving", std::chrono::seconds(5));
  ScriptDownloader d(c);
  d.download("http://127.0.0.1:" + std::to_string(port) + "/varnel/start/android/config.lua",
             (c.writable / "config.lua").string());
  EXPECT_TRUE(d.wait_for(1));
  serve.signal(SIGTERM);
  auto served = serve.wait();
  EXPECT_EQ(served.exit_code, 0);
  ASSERT_EQ(d.reports->size(), 1u);
  EXPECT_EQ(d.reports->at(0).state, 0);
  EXPECT_EQ(read_file(c.writable / "config.lua"), "return {}");
  EXPECT_NE(served.err.find("GET /varnel/start/android/config.lua 200"), std::string::npos) << served.err;
}

}  // namespace
}  // namespace startline::test_tools
