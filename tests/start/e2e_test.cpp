// The whole start against a real HTTP server on loopback: real downloads,
// real zip archives, real files.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/game/stand_ins.h"
#include "platform/native/download_service.h"
#include "platform/native/resource_manager.h"
#include "support/cdn_server.h"
#include "support/events.h"
#include "support/start_fixture.h"

namespace startline::test_start {
namespace {

namespace fs = std::filesystem;
using script::Value;
using testing_support::host_messages;
using testing_support::leftovers;

// Upper bound for each wait in these tests. It has to stay well above the one-second stall time
// that start() sets, since a stalled download needs that second to fail before the dialog can
// open.
constexpr auto kLimit = std::chrono::seconds(20);

class EndToEnd : public ::testing::Test {
 protected:
  // Leaves a state in which nothing needs updating: the packaged and the served manifest list the
  // same paths and versions. A test then changes only the side it is about.
  void SetUp() override {
    copy_packaged_resources(res_.path());
    // The lines go after the packaged text because the last assignment wins. Config.Cdn points the
    // client at the loopback server, and DEBUG = 1 turns on the stamped lines that stamped_texts()
    // reads.
    write_file(res_.path() / "config.lua",
               read_file(res_.path() / "config.lua") + "\nConfig.Cdn = \"" + cdn_.url() + "\"\nDEBUG = 1\n");
    set_packaged_manifest("return { [\"a.txt\"] = \"1\", [\"b/c/d.txt\"] = \"1\" }\n");
    serve_manifest("return { [\"a.txt\"] = \"1\", [\"b/c/d.txt\"] = \"1\" }\n");
  }
  void set_packaged_manifest(const std::string& text) { write_file(res_.path() / "version_start.lua", text); }
  // The client never asks for the manifest itself, only for the archive version_start.ios that
  // holds it as version_start.lua. A later call replaces what the server hands out, even while a
  // client is running.
  void serve_manifest(const std::string& text) {
    cdn_.put_archive("version_start.ios", {{"version_start.lua", text, {}}});
  }
  // Begins a new launch on the current data_, so a second call acts as the next launch of an
  // installed client. Stall time and extract limits are set before launch(), which already
  // requests the archive. With wait false the call returns at once, so the test can change the
  // server or stop the client in the middle of a batch.
  TestClient& start(bool wait = true) {
    client_ = std::make_unique<TestClient>(res_.path(), ClientOptions{.fake_natives = false}, data_->path());
    client_->runtime().service<native::DownloadService>()->set_options({.stall_time = std::chrono::seconds(1)});
    client_->runtime().service<native::ResourceManager>()->set_extract_limits(extract_limits_);
    EXPECT_TRUE(client_->launch().is_nil());
    if (wait) {
      EXPECT_TRUE(run_until_state_or_dialog());
    }
    return *client_;
  }
  // A start ends either in the handover or in a failure dialog, and waiting for both makes a
  // failure show at once instead of after the whole limit. True does not say which one came, so
  // callers check started() or dialogs().open() next.
  bool run_until_state_or_dialog() {
    return client_->runtime().run_until([&] { return started() || dialogs().open(); }, kLimit);
  }
  bool started() { return client_->runtime().service<game::GameStates>()->current == "startUI"; }
  game::Dialogs& dialogs() { return *client_->runtime().service<game::Dialogs>(); }
  fs::path download_dir() { return data_->path() / "download"; }
  // The stamp "[YYYY-MM-DD HH:MM:SS] " is 1 + 10 + 1 + 8 + 1 + 1 = 22 characters, and cutting it
  // makes the text comparable between runs. Lines of other sinks, or without the leading bracket,
  // are kept whole.
  std::vector<std::string> stamped_texts() {
    std::vector<std::string> out;
    for (const auto& l : client_->lines())
      out.push_back(l.sink == Line::Release && l.text.size() > 22 && l.text[0] == '[' ? l.text.substr(22) : l.text);
    return out;
  }
  // Counts for the current client only. A start without an update gives 1, and every finished
  // update adds one for the reload.
  int runs() { return client_->count_events("start_run"); }

  test_cdn::CdnFixture cdn_;
  native::ExtractLimits extract_limits_;
  ScratchDir res_;
  // Held by pointer so that a test can swap in an empty directory, a client that never ran, while
  // the packaged files in res_ stay.
  std::unique_ptr<ScratchDir> data_ = std::make_unique<ScratchDir>();
  // Declared last and so destroyed first: the client is gone before the directories and the server
  // it uses.
  std::unique_ptr<TestClient> client_;
};

// Only a.txt differs, version 2 against 1. The first run fetches the archive and a.txt and
// reloads; the second run fetches the archive again, finds no difference and hands over.
TEST_F(EndToEnd, ColdStartWithOneChangedFile) {
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b/c/d.txt\"] = \"1\" }\n");
  cdn_.put("a.txt", "new a");
  start();
  ASSERT_TRUE(started());
  std::string dir = download_dir().string();
  // The same three lines come from each run, and the LoadStartFile line between them marks the
  // reload. The whole list is compared, so an extra line or another order fails too.
  EXPECT_EQ(stamped_texts(), (std::vector<std::string>{
                                 ">>>>>pathToSave:" + dir,
                                 ">>>>>>>>>>>",
                                 "UnzipFile :  version_start.ios",
                                 ">>>LoadStartFile>>>1",
                                 ">>>>>pathToSave:" + dir,
                                 ">>>>>>>>>>>",
                                 "UnzipFile :  version_start.ios",
                             }));
  EXPECT_EQ(read_file(download_dir() / "a.txt"), "new a");
  EXPECT_FALSE(fs::exists(data_->path() / "app_download_temp/a.txt"));
  // Once the batch is complete the local manifest equals the remote one. That is why the launch
  // further down has nothing to fetch.
  EXPECT_EQ(read_file(download_dir() / "local_version_start.lua"),
            read_file(download_dir() / "remote_version_start.lua"));
  EXPECT_EQ(cdn_.requests("version_start.ios"), 2);
  EXPECT_EQ(cdn_.requests("a.txt"), 1);
  EXPECT_EQ(runs(), 2);
  // The second root scene replaced the first and went to the game state manager.
  auto* states = client_->runtime().service<game::GameStates>();
  // The state manager holds the root weakly, so lock() gives the running scene only while the
  // director keeps that scene alive.
  EXPECT_EQ(states->root.lock(), client_->runtime().director().running_scene());
  EXPECT_EQ(client_->runtime().director().scene_changes(), 2);

  // The next launch finds nothing to update.
  start();
  EXPECT_TRUE(started());
  // One archive request for each run so far: two in the first launch and one in this one.
  EXPECT_EQ(cdn_.requests("version_start.ios"), 3);
  EXPECT_EQ(cdn_.requests("a.txt"), 1);
}

TEST_F(EndToEnd, AnUpdatedConfigTakesEffectAtTheNextLaunch) {
  // Built on the test's own config.lua so that the served copy keeps the loopback Cdn line;
  // otherwise the next launch would look for its archive at the packaged address. The appended
  // GAME_FPS overrides the packaged 45.
  cdn_.put("config.lua", read_file(res_.path() / "config.lua") + "\nGAME_FPS = 30\n");
  // config.lua is not in the packaged manifest, and a path without a local version counts as
  // changed.
  serve_manifest("return { [\"a.txt\"] = \"1\", [\"b/c/d.txt\"] = \"1\", [\"config.lua\"] = \"2\" }\n");
  start();
  ASSERT_TRUE(started());
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(client_->host().global("GAME_FPS"), Value(45));  // the reload keeps the launch's settings
  start();
  ASSERT_TRUE(started());
  // The new client counts from zero. Its single run shows that the update was recorded, and the 30
  // below that the downloaded config.lua is preferred to the packaged one.
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(client_->host().global("GAME_FPS"), Value(30));
}

// Without lastVersion.cnf the start still reaches its end and only writes a message naming the
// file. The counts guard against a loop in which the missing file makes every run look out of
// date.
TEST_F(EndToEnd, AMissingSeedSourceGivesOneUpdateAndOneReload) {
  std::filesystem::remove(res_.path() / "lastVersion.cnf");
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b/c/d.txt\"] = \"1\" }\n");
  cdn_.put("a.txt", "new a");
  start();
  ASSERT_TRUE(started());
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(cdn_.requests("a.txt"), 1);
  EXPECT_EQ(cdn_.requests("version_start.ios"), 2);
  EXPECT_NE(host_messages(client_->runtime()).find("lastVersion.cnf"), std::string::npos);
  start();  // the next launch finds the update in place
  ASSERT_TRUE(started());
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(cdn_.requests("a.txt"), 1);
}

TEST_F(EndToEnd, NamesThatAnAddressMustEscapeArriveWhole) {
  // Unescaped, "h#y.txt" would be requested as "h" because # begins a fragment, and "p%41.txt"
  // would be decoded to "pA.txt". Both of those names are served as files of their own, so a
  // mix-up shows as wrong content or as a request count other than 1.
  const char* names[] = {"h#y.txt", "q?x.txt", "p%41.txt", "pA.txt", "a b/c d.txt", "h"};
  std::string manifest = "return {";
  for (const char* name : names) {
    cdn_.put(name, std::string("content of ") + name);
    manifest += std::string(" [\"") + name + "\"] = \"1\",";
  }
  serve_manifest(manifest + " }\n");
  start();
  ASSERT_TRUE(started());
  for (const char* name : names) {
    EXPECT_EQ(read_file(download_dir() / name), std::string("content of ") + name) << name;
    EXPECT_EQ(cdn_.requests(name), 1) << name;
  }
}

TEST_F(EndToEnd, TheSecondCheckReadsTheManifestServedDuringTheBatch) {
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b/c/d.txt\"] = \"1\" }\n");
  cdn_.put("a.txt", std::string(8 * 1024, 'a'));
  // 8 KB in pieces of 2048 bytes, 100 ms apart, takes about 0.4 s: long enough to change the
  // server meanwhile, and short of the one-second stall time.
  cdn_.fault("a.txt", tools::CdnFault::slow(std::chrono::milliseconds(100), 2048));
  start(/*wait=*/false);
  // A request for a.txt proves that the first archive has been read already. Changing the manifest
  // earlier could let the first run see the new one, and the test would show nothing.
  ASSERT_TRUE(client_->runtime().run_until([&] { return cdn_.requests("a.txt") > 0; }, kLimit));
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b/c/d.txt\"] = \"3\" }\n");
  cdn_.put("b/c/d.txt", "d3");
  ASSERT_TRUE(run_until_state_or_dialog());
  ASSERT_TRUE(started());
  // Run 1 installs a.txt, run 2 finds b/c/d.txt at version 3 and installs it, run 3 finds no
  // difference.
  EXPECT_EQ(runs(), 3);  // the reload's check saw the new manifest, not the cached one
  EXPECT_EQ(read_file(download_dir() / "b/c/d.txt"), "d3");
  EXPECT_EQ(cdn_.requests("a.txt"), 1);
}

TEST_F(EndToEnd, NothingChangedFetchesOnlyTheArchive) {
  start();
  ASSERT_TRUE(started());
  EXPECT_EQ(cdn_.total_requests(), 1);
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(client_->count_events("unzip"), 1);
}

// After a failed archive the start stays at the dialog until the press. The server heals before
// it, so the two requests are the failed one and the retry.
TEST_F(EndToEnd, ArchiveFailureWaitsForThePress) {
  cdn_.fail("version_start.ios", tools::CdnFault::NotFound);
  start();
  ASSERT_TRUE(dialogs().open());
  EXPECT_EQ(dialogs().current().message, "亲,你的网络不给力哦,下载服务器版本失败！再重新试试!");
  cdn_.heal();
  ASSERT_TRUE(dialogs().press());
  ASSERT_TRUE(run_until_state_or_dialog());
  EXPECT_TRUE(started());
  EXPECT_EQ(cdn_.requests("version_start.ios"), 2);
}

TEST_F(EndToEnd, FailedStartFileIsFetchedAgainWithTheWholeList) {
  using tools::CdnFault;
  // Each of these must end in the same dialog. At one byte every 500 ms the 64 KB file would take
  // about nine hours, so the stall check has to weigh the amount received and not just whether
  // something arrives.
  const CdnFault faults[] = {CdnFault::of(CdnFault::NotFound), CdnFault::of(CdnFault::ResetMidBody),
                             CdnFault::of(CdnFault::Stall),
                             // A trickle of two bytes a second is no progress either.
                             CdnFault::slow(std::chrono::milliseconds(500), 1)};
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    data_ = std::make_unique<ScratchDir>();  // a client that never ran
    serve_manifest("return { [\"a.txt\"] = \"2\", [\"b/c/d.txt\"] = \"2\" }\n");
    cdn_.put("a.txt", std::string(64 * 1024, 'a'));
    cdn_.put("b/c/d.txt", "d");
    // The server lives through all passes, so the counts start again for each fault.
    cdn_.server().reset_counts();
    cdn_.fault("a.txt", fault);
    start();
    ASSERT_TRUE(dialogs().open());
    EXPECT_EQ(dialogs().current().message, "亲,你的网络不给力哦,下载服务器资源失败！再重新试试!");
    // The other file of the batch is still installed while the dialog shows.
    ASSERT_TRUE(client_->runtime().run_until([&] { return fs::exists(download_dir() / "b/c/d.txt"); }, kLimit));
    // A failed download leaves neither the file nor a partial one, in the download directory or in
    // the temporary one.
    EXPECT_FALSE(fs::exists(download_dir() / "a.txt"));
    EXPECT_TRUE(leftovers(download_dir()).empty());
    EXPECT_TRUE(leftovers(data_->path() / "app_download_temp").empty());
    cdn_.heal();
    ASSERT_TRUE(dialogs().press());
    ASSERT_TRUE(run_until_state_or_dialog());
    EXPECT_TRUE(started());
    EXPECT_EQ(read_file(download_dir() / "a.txt"), std::string(64 * 1024, 'a'));
    // The press repeats the whole list and not only the failed file, hence two requests for a file
    // that was already in place.
    EXPECT_EQ(cdn_.requests("b/c/d.txt"), 2);  // installed meanwhile, fetched again
    EXPECT_EQ(runs(), 2);
    // The client goes first, because the next pass replaces data_, the directory it works in.
    client_.reset();
  }
}

// The archive arrives but cannot be opened. Unlike a failed download this shows no dialog and is
// not retried: one request, one run, then the handover.
TEST_F(EndToEnd, FailedUnzipHandsOverWithoutUpdating) {
  cdn_.put("version_start.ios", "this is not a zip archive");
  start();
  EXPECT_TRUE(started());
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(cdn_.total_requests(), 1);
}

TEST_F(EndToEnd, TopLevelFilesNewFoldersAndTheEntryScript) {
  // None of the three is in the packaged manifest, so all count as changed. They cover a file
  // without a folder, one that needs three new folders, and the entry script itself.
  serve_manifest("return { [\"top.txt\"] = \"1\", [\"x/y/z/deep.txt\"] = \"1\", [\"start.lua\"] = \"1\" }\n");
  cdn_.put("top.txt", "top");
  cdn_.put("x/y/z/deep.txt", "deep");
  cdn_.put("start.lua", "-- entry script\n");
  start();
  ASSERT_TRUE(started());
  EXPECT_EQ(read_file(download_dir() / "top.txt"), "top");
  EXPECT_EQ(read_file(download_dir() / "x/y/z/deep.txt"), "deep");
  EXPECT_EQ(read_file(download_dir() / "start.lua"), "-- entry script\n");
  // The reload is counted although the served start.lua holds nothing but a comment.
  EXPECT_EQ(runs(), 2);
}

// The local manifest advances only when the whole batch is done. Here b/c/d.txt is in place while
// a.txt hangs, so the record still equals the packaged one and the next launch fetches both again.
TEST_F(EndToEnd, BatchCutShortIsFetchedAgainAtTheNextStart) {
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b/c/d.txt\"] = \"2\" }\n");
  cdn_.put("a.txt", "a2");
  cdn_.put("b/c/d.txt", "d2");
  cdn_.fault("a.txt", tools::CdnFault::stall(0));
  start(/*wait=*/false);
  ASSERT_TRUE(client_->runtime().run_until([&] { return fs::exists(download_dir() / "b/c/d.txt"); }, kLimit));
  client_.reset();  // the process ends in the middle of the batch
  std::string local = read_file(download_dir() / "local_version_start.lua");
  EXPECT_EQ(local, read_file(res_.path() / "version_start.lua"));
  EXPECT_FALSE(fs::exists(download_dir() / "a.txt"));

  cdn_.heal();
  // Drops the requests of the interrupted client, so the counts of 1 below belong to the second
  // launch alone.
  cdn_.server().reset_counts();
  start();
  ASSERT_TRUE(started());
  EXPECT_EQ(cdn_.requests("a.txt"), 1);
  EXPECT_EQ(cdn_.requests("b/c/d.txt"), 1);
  EXPECT_EQ(read_file(download_dir() / "a.txt"), "a2");
  EXPECT_EQ(read_file(download_dir() / "local_version_start.lua"),
            read_file(download_dir() / "remote_version_start.lua"));
}

TEST_F(EndToEnd, HostileManifestWritesNothingOutside) {
  // Three paths that must be refused: one climbing out, one absolute, one with a backslash. After
  // C++ and Lua escaping the last reads a\b.txt. The valid ok.txt beside them must still be
  // installed.
  serve_manifest(
      "return { [\"../escape.txt\"] = \"1\", [\"/tmp/abs.txt\"] = \"1\", [\"a\\\\b.txt\"] = \"1\", "
      "[\"ok.txt\"] = \"1\" }\n");
  cdn_.put("ok.txt", "ok");
  start();
  std::string err = host_messages(client_->runtime());
  ASSERT_TRUE(started());
  EXPECT_EQ(read_file(download_dir() / "ok.txt"), "ok");
  EXPECT_FALSE(fs::exists(data_->path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(data_->path() / "app_download_temp/../escape.txt"));
  // The refused names are not even requested, and the second run does not try them again.
  EXPECT_EQ(cdn_.total_requests(), 3);  // two archives and ok.txt
  EXPECT_NE(err.find("../escape.txt"), std::string::npos);
}

TEST_F(EndToEnd, HostileArchivesAreRefusedAndTheStartHandsOver) {
  // Set before start(), which passes the limits on: 1 MiB unpacked and 8 entries.
  extract_limits_ = {.max_total_bytes = 1 << 20, .max_entries = 8};
  const tools::ZipEntry manifest{"version_start.lua", "return { [\"a.txt\"] = \"9\" }", {}};
  // The manifest plus eight small files makes nine entries, one over the limit.
  std::vector<tools::ZipEntry> many{manifest};
  for (int i = 0; i < 8; ++i) many.push_back({"f" + std::to_string(i), "x", {}});
  // The manifest comes first in each archive, so an extractor that simply stopped at the bad entry
  // would leave it behind. The bomb unpacks to 2 MiB against the limit of 1 MiB.
  const std::pair<const char*, std::vector<tools::ZipEntry>> cases[] = {
      {"escaping entry", {manifest, {"../../outside.txt", "x", {}}}},
      {"bomb", {manifest, {"zeros.bin", std::string(2 << 20, '\0'), {}}}},
      {"many entries", many},
  };
  for (const auto& [what, entries] : cases) {
    SCOPED_TRACE(what);
    data_ = std::make_unique<ScratchDir>();
    cdn_.put_archive("version_start.ios", entries);
    start();
    EXPECT_TRUE(started());  // a failed unzip hands over
    EXPECT_EQ(runs(), 1);
    // The archive unpacks into download/remote, so "../../outside.txt" would land directly in the
    // data directory.
    EXPECT_FALSE(fs::exists(data_->path() / "outside.txt"));
    EXPECT_FALSE(fs::exists(download_dir() / "remote" / "version_start.lua"));
    EXPECT_TRUE(leftovers(data_->path()).empty());
    client_.reset();
  }
}

// A server manifest is read as data, never run, and a bounded one: what it
// cannot be read as hands over without an update, at every launch.
TEST_F(EndToEnd, UnreadableServerManifestHandsOver) {
  std::string aliased = "local t = {}\n";
  for (int i = 0; i < 5000; ++i) aliased += "local t = {t}\n";
  aliased += "return { [\"a.txt\"] = \"9\", deep = t }\n";
  // Each error text begins with the line number because it is matched directly behind the file
  // name remote_version_start.lua. The last case is a string of 17 MiB, just over the limit it
  // names.
  const std::tuple<const char*, std::string, const char*> cases[] = {
      {"a call", "return { [\"a.txt\"] = os.execute(\"true\") }\n", ":1: calls are not allowed"},
      {"tables nested deep through locals", aliased, ":202: too many nested levels"},
      {"larger than any data module", "return { [\"a.txt\"] = \"" + std::string(17 << 20, 'x') + "\" }\n",
       ":1: a data module may have at most 16 MB"},
  };
  for (const auto& [what, manifest, error] : cases) {
    SCOPED_TRACE(what);
    data_ = std::make_unique<ScratchDir>();
    serve_manifest(manifest);
    // The server counts on through all cases, so each case looks at the difference.
    const int requests = cdn_.total_requests();
    start();
    std::string err = host_messages(client_->runtime());
    EXPECT_TRUE(started());
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(cdn_.total_requests() - requests, 1);  // the archive only
    EXPECT_NE(err.find("remote_version_start.lua" + std::string(error)), std::string::npos) << err;
    client_.reset();
  }
}

}  // namespace
}  // namespace startline::test_start
