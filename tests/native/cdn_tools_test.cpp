// Publishing a start-file tree, serving it, and the native services reading
// what was published: the road the start-up takes, without the start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "native_client.h"
#include "platform/native/cdn_publish.h"
#include "platform/native/safe_path.h"
#include "support/cdn_server.h"

namespace startline::test_native {
namespace {

// The check works on the text of the path. "a/.." is refused although it would not climb above the
// folder, while a "." segment is accepted. Empty segments, a trailing slash, backslashes, drive
// letters and line breaks are refused too.
TEST(StartFilePaths, OnlyPathsThatStayInsideTheirFolder) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"config.lua", true},      {"UI/start/load/bg_in.jpg", true}, {"a/./b", true},
      {"", false},               {"/etc/passwd", false},            {"../x", false},
      {"a/../../x", false},      {"a/..", false},                   {"a\\b", false},
      {"a//b", false},           {"a/", false},                     {"C:/x", false},
      {"a\nb", false},
  };
  for (const auto& k : cases) EXPECT_EQ(native::is_safe_relative_path(k.path), k.safe) << k.path;
}

TEST(CdnPublish, VersionsAreTheFirstTwelveDigitsOfTheSha256) {
  // Empty content has a version as well. Twelve hexadecimal digits are the first six bytes of the
  // digest.
  EXPECT_EQ(native::content_version(""), "e3b0c44298fc");
  EXPECT_EQ(native::content_version("abc"), "ba7816bf8f01");
}

TEST(CdnPublish, WritesTheFilesAndAManifestArchiveTheClientCanRead) {
  // The published folder does not exist yet; publishing has to create it. The scratch folder is
  // its parent, which is why the cleanup removes parent_path().
  fs::path src = scratch_dir("src"), out = scratch_dir("out") / "published";
  write_file(src / "config.lua", "return {}");
  write_file(src / "UI" / "start" / "load" / "bg_in.jpg", "not really a picture");
  write_file(src / "scripts" / "start" / "startUI" / "sysDlgLayer.lua", "dialog \"quoted\"");
  // An earlier manifest in the source is not a start file: it is neither counted among the three
  // versions nor copied.
  write_file(src / "version_start.lua", "an old manifest");

  native::PublishResult r = native::publish_start_files(src, out);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.versions.size(), 3u);
  // The versions are sorted by the bytes of the path, so the capital "UI" comes before
  // "config.lua" and "scripts".
  EXPECT_EQ(r.versions[0].first, "UI/start/load/bg_in.jpg");
  EXPECT_EQ(r.versions[2].first, "scripts/start/startUI/sysDlgLayer.lua");
  EXPECT_EQ(read_file(out / "scripts" / "start" / "startUI" / "sysDlgLayer.lua"), "dialog \"quoted\"");
  EXPECT_FALSE(fs::exists(out / "version_start.lua"));

  // Served, fetched, unzipped and loaded the way the start-up does it.
  test_cdn::CdnFixture cdn(out);
  NativeClient c;
  std::string download = c.host().call(c.host().global("createDownloadDir"), {}).as_string();
  // The download folder has to be a search path before the steps below, which name the archive and
  // the unpacked manifest without that folder.
  c.host().call(c.host().global("addSearchPath"), {Value(download), Value(true)});
  ScriptDownloader d(c);
  d.download(cdn.url(native::kManifestArchive), download + "/" + native::kManifestArchive);
  ASSERT_TRUE(d.wait_for(1));
  ASSERT_EQ(d.reports->at(0).state, 0);
  bool unzipped = false;
  // Unzipping reports through its callback, so the test waits for the flag before it loads
  // anything from the remote folder.
  c.host().call_method(c.host().global("ResManager"), "UnzipFile",
                       {Value(native::kManifestArchive), Value(download + "/remote/"),
                        script::function("done", [&](Host&, std::span<const Value> a) {
                          unzipped = a[0].as_boolean();
                          return Value();
                        })});
  ASSERT_TRUE(c.wait([&] { return unzipped; }));
  Value manifest = c.host().require("remote/version_start");
  ASSERT_TRUE(manifest.is_table());
  EXPECT_EQ(manifest.as_table().size(), 3u);
  // The manifest maps each path to its version. Both are checked against the source file, so a
  // publisher that hashed something else would not pass.
  for (const auto& [path, version] : r.versions) {
    EXPECT_EQ(manifest.get(Value(path)), Value(version)) << path;
    EXPECT_EQ(version, native::content_version(read_file(src / path)));
  }
  fs::remove_all(src);
  fs::remove_all(out.parent_path());
}

TEST(CdnPublish, RefusesAPathThatIsNotAStartFilePathAndWritesNothing) {
  fs::path src = scratch_dir("src"), out = scratch_dir("out") / "published";
  write_file(src / "good.lua", "ok");
  // A backslash is an ordinary character in a POSIX file name, so this file can exist on disk and
  // still be unusable as a start-file path.
  write_file(src / "UI" / "bad\\name.png", "backslash");
  native::PublishResult r = native::publish_start_files(src, out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("UI/bad\\name.png"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("backslash"), std::string::npos) << r.error;
  // The valid good.lua is not written either: one bad path stops the publishing before the output
  // folder is made.
  EXPECT_FALSE(fs::exists(out));

  // An output folder inside the source tree is refused.
  native::PublishResult inside = native::publish_start_files(src, src / "out");
  EXPECT_FALSE(inside.ok);
  fs::remove_all(src);
  fs::remove_all(out.parent_path());
}

// The command itself: publish, then serve until SIGTERM.
TEST(CdnCommand, PublishesAndServesUntilTerminated) {
  if (!fs::exists(STARTLINE_CLI)) GTEST_SKIP() << "startline is not built";
  fs::path src = scratch_dir("src"), work = scratch_dir("cli");
  write_file(src / "config.lua", "return {}");
  std::string cli = STARTLINE_CLI;
  // The single quotes keep the shell from splitting the paths. Both output streams go to one file,
  // which is also the failure message below.
  std::string publish = "'" + cli + "' cdn publish '" + src.string() + "' '" + (work / "out").string() + "' > '" +
                        (work / "publish.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(publish.c_str()), 0) << read_file(work / "publish.txt");
  // The command prints a line for each file with its version, a space and its path.
  EXPECT_NE(read_file(work / "publish.txt").find(native::content_version("return {}") + " config.lua"),
            std::string::npos);

  // The port is chosen here, before the server starts, because the test needs it for the address
  // it will ask for.
  int port = test_cdn::closed_port();
  std::string log = (work / "serve.log").string();
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's standard error goes to the log, where the parent looks for "serving" and later
    // for the request line. If execl fails, _exit(127) keeps the child from running on as a second
    // copy of the test.
    std::freopen(log.c_str(), "w", stderr);
    ::execl(cli.c_str(), cli.c_str(), "cdn", "serve", (work / "out").c_str(), "--port", std::to_string(port).c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  NativeClient c;
  auto serving = [&] { return read_file(log).find("serving") != std::string::npos; };
  // Waits at most 200 times 25 ms, about five seconds. If the server does not come up, the
  // download below fails and shows it.
  for (int i = 0; i < 200 && !serving(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ScriptDownloader d(c);
  d.download("http://127.0.0.1:" + std::to_string(port) + "/varnel/start/android/config.lua",
             (c.writable / "config.lua").string());
  // An EXPECT and not an ASSERT: a fatal failure would return here and leave the server process
  // running.
  EXPECT_TRUE(d.wait_for(1));
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The server has to handle SIGTERM and exit with 0. Death by the signal itself would make
  // WIFEXITED false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(d.reports->size(), 1u);
  EXPECT_EQ(d.reports->at(0).state, 0);
  EXPECT_EQ(read_file(c.writable / "config.lua"), "return {}");
  EXPECT_NE(read_file(log).find("GET /varnel/start/android/config.lua 200"), std::string::npos) << read_file(log);
  fs::remove_all(src);
  fs::remove_all(work);
}

}  // namespace
}  // namespace startline::test_native
