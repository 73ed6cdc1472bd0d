// The start-manifest check and the start-file batch, driven step by step:
// the fakes record each request and the test answers it in the order it
// wants, stale and duplicate reports included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/game/stand_ins.h"
#include "start/run.h"
#include "support/start_fixture.h"

namespace startline::test_start {
namespace {

namespace fs = std::filesystem;
using script::Value;

// The dialog tests compare these with the whole message on show, so they must match the client's
// texts character for character.
constexpr const char* kArchiveMessage = "亲,你的网络不给力哦,下载服务器版本失败！再重新试试!";
constexpr const char* kFilesMessage = "亲,你的网络不给力哦,下载服务器资源失败！再重新试试!";

// Each test owns a resources folder and a writable folder and plays the server itself. It calls
// the delegate the client registered with a state and a path: 0 for a finished download, 1 for a
// failed one. Nothing moves between such calls, so the order of the calls in a test is the order
// of events the client sees.
class UpdateFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to come first: it overwrites existing files and would replace the small
    // manifest written next.
    copy_packaged_resources(res_.path());
    write_file(res_.path() / "version_start.lua", "return { [\"a.txt\"] = \"1\", [\"only_local.txt\"] = \"1\" }\n");
  }
  // May be called twice in one test. The new client starts on the same two folders, so it finds
  // whatever the earlier one wrote.
  void launch() {
    client_ = std::make_unique<TestClient>(res_.path(), ClientOptions{}, data_.path());
    // A nil result means the entry module ran without an error; otherwise the value is the error
    // itself.
    ASSERT_TRUE(client_->launch().is_nil());
  }
  std::string dir() { return client_->host().global("pathToSave").to_text(); }
  std::string temp() { return client_->runtime().files().writable_path() + "app_download_temp"; }
  FakeNatives& fakes() { return client_->fakes(); }
  script::Host& host() { return client_->host(); }
  game::Dialogs& dialogs() { return *client_->runtime().service<game::Dialogs>(); }
  const game::GameStates& states() { return *client_->runtime().service<game::GameStates>(); }

  // The server's manifest arrives: archive reported, unzip reported.
  void serve_manifest(const std::string& manifest, bool unzip_ok = true) {
    // The fake unzip only records its arguments, so the unpacked manifest is put in place by hand
    // before anything is reported.
    write_file(dir() + "/remote/version_start.lua", manifest);
    // Counted beforehand because a test may serve several manifests to one client.
    std::size_t unzips = fakes().unzips.size();
    host().call(fakes().delegate, {Value(0), Value(dir() + "/version_start.ios")});
    ASSERT_EQ(fakes().unzips.size(), unzips + 1);
    EXPECT_EQ(fakes().unzips.back().archive, "version_start.ios");
    EXPECT_EQ(fakes().unzips.back().folder, dir() + "/remote/");
    // This is the callback the client handed to UnzipFile. The client goes on from here within
    // this call, so callers can check the outcome right after the helper returns.
    host().call(fakes().unzips.back().callback, {Value(unzip_ok), Value("version_start.ios")});
  }
  // A start-file download completes: its bytes land at the temporary path.
  void complete(const std::string& relative, const std::string& bytes) {
    // The bytes must be on disk before the report, because the client installs the file during the
    // delegate call.
    write_file(temp() + "/" + relative, bytes);
    host().call(fakes().delegate, {Value(0), Value(temp() + "/" + relative)});
  }
  // Nothing is written to the temporary folder; the client gets just the state and the path.
  void fail(const std::string& relative) { host().call(fakes().delegate, {Value(1), Value(temp() + "/" + relative)}); }
  // Download 0 is the archive requested at launch, hence the default start at 1. Cutting temp()
  // and one slash turns "<temp>/deep/er/b.txt" into "deep/er/b.txt", so the range must hold start
  // files only.
  std::vector<std::string> requested_files(std::size_t from = 1) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < fakes().downloads.size(); ++i) out.push_back(fakes().downloads[i].path.substr(temp().size() + 1));
    return out;
  }
  // Counts the runs of the entry script: 1 after a launch, 2 once a finished batch has reloaded
  // it.
  int runs() { return client_->count_events("start_run"); }

  // Declared before the client so that they are destroyed after it; the runtime still has its
  // folders while it shuts down.
  ScratchDir res_, data_;
  std::unique_ptr<TestClient> client_;
};

TEST_F(UpdateFlow, FirstRunSeedsTheDownloadDirectory) {
  launch();
  EXPECT_TRUE(client_->runtime().user_settings().get_bool("isFirst"));
  EXPECT_EQ(read_file(dir() + "/local_version_start.lua"), read_file(res_.path() / "version_start.lua"));
  EXPECT_EQ(read_file(dir() + "/lastVersion.cnf"), read_file(res_.path() / "lastVersion.cnf"));
  EXPECT_EQ(read_file(dir() + "/local_version.lua"), read_file(res_.path() / "version.lua"));
  // The splash sits in the middle of the design resolution.
  auto root = client_->runtime().director().running_scene();
  ASSERT_EQ(root->children().size(), 1u);
  // Half of 1334 by 750 in each direction.
  EXPECT_EQ(root->children()[0]->position(), (engine::Vec2{667, 375}));
  // A later launch does not seed again.
  write_file(dir() + "/local_version_start.lua", "return {}\n");
  // The rewritten manifest differs from the packaged one, so a second seeding would show as
  // changed content.
  launch();
  EXPECT_EQ(read_file(dir() + "/local_version_start.lua"), "return {}\n");
}

// With equal manifests the list of changed paths is empty, and the client goes to the start screen
// without a batch or a reload.
TEST_F(UpdateFlow, SameManifestsHandOverWithoutFetchingFiles) {
  launch();
  serve_manifest(read_file(res_.path() / "version_start.lua"));
  EXPECT_EQ(states().current, "startUI");
  EXPECT_EQ(fakes().downloads.size(), 1u);  // the archive only
  // One downloader served the archive, and it is let go before the hand-over.
  EXPECT_EQ(fakes().retains, 1);
  EXPECT_EQ(fakes().releases, 1);
  EXPECT_EQ(client_->runtime().director().running_scene()->children().size(), 0u);  // splash removed
  EXPECT_EQ(read_file(dir() + "/remote_version_start.lua"), read_file(res_.path() / "version_start.lua"));
}

// Paths that exist only in the local manifest are no reason to fetch: both local entries are
// missing here, and the archive stays the single request.
TEST_F(UpdateFlow, EmptyServerManifestHandsOver) {
  launch();
  serve_manifest("return {}\n");
  EXPECT_EQ(states().current, "startUI");
  EXPECT_EQ(fakes().downloads.size(), 1u);
}

// The manifest on disk names a newer a.txt, yet the failed unzip report alone decides: no file is
// requested and the downloader is still released.
TEST_F(UpdateFlow, FailedUnzipHandsOverEvenOnTheFirstRun) {
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\" }\n", /*unzip_ok=*/false);
  EXPECT_EQ(states().current, "startUI");
  EXPECT_EQ(fakes().downloads.size(), 1u);
  EXPECT_EQ(fakes().releases, 1);
  // The server's manifest is still copied at the report.
  EXPECT_EQ(fakes().copies.back(), (std::vector<std::string>{"remote/version_start.lua", dir(), "/remote_version_start.lua"}));
}

TEST(ChangedPaths, AnyDifferenceCounts) {
  auto table = [](std::initializer_list<std::pair<const char*, Value>> rows) {
    auto t = script::Table::make();
    for (const auto& [k, v] : rows) t->set(k, v);
    return Value(t);
  };
  // The row names state the local side. The row "same" is equal on both sides and "only_local" has
  // no remote partner, so neither may be listed.
  Value local = table({{"same", Value("1")},
                       {"false_locally", Value(false)},
                       {"number_locally", Value(1)},
                       {"higher_locally", Value(5)},
                       {"only_local", Value(1)}});
  Value remote = table({{"same", Value("1")},
                        {"false_locally", Value(false)},
                        {"number_locally", Value("1")},
                        {"higher_locally", Value(4)},
                        {"new", Value(1)}});
  auto changed = start::changed_paths(local, remote);
  // A value that is false locally counts as missing, even though the server also says false.
  // Number 1 and text "1" differ by type, and 5 against 4 counts although the server's value is
  // lower. The result follows the order of the remote rows.
  EXPECT_EQ(changed.paths, (std::vector<std::string>{"false_locally", "number_locally", "higher_locally", "new"}));
  EXPECT_TRUE(changed.refused.empty());
}

TEST(ChangedPaths, UnsafePathsAreNeverListed) {
  auto remote = script::Table::make();
  // Two spellings of one path would share one temporary file.
  for (const char* p : {"../escape.lua", "/abs.lua", "a\\b.lua", "a//b.lua", "a/../b.lua", "dir/", "./ok/fine.lua",
                        "ok/./fine.lua", "c\x01.lua", "ok/fine.lua"})
    remote->set(p, Value("v"));
  // A key that is not text cannot be a path and must be refused as well.
  remote->set(Value(7), Value("v"));
  auto changed = start::changed_paths(Value(script::Table::make()), Value(remote));
  EXPECT_EQ(changed.paths, (std::vector<std::string>{"ok/fine.lua"}));
  // Nine of the ten strings plus the numeric key.
  EXPECT_EQ(changed.refused.size(), 10u);
}

TEST_F(UpdateFlow, ArchiveFailureShowsOneDialogAndThePressFetchesAgain) {
  launch();
  host().call(fakes().delegate, {Value(1), Value(dir() + "/version_start.ios")});
  ASSERT_TRUE(dialogs().open());
  EXPECT_EQ(dialogs().current().message, kArchiveMessage);
  EXPECT_EQ(dialogs().current().button, "确  定");
  // A second failure while the dialog is open must not stack another one, so the count stays at 1.
  host().call(fakes().delegate, {Value(1), Value(dir() + "/version_start.ios")});
  EXPECT_EQ(dialogs().shown_count(), 1);
  host().call(fakes().delegate, {Value(7), Value("ignored")});  // other states do nothing
  EXPECT_EQ(fakes().downloads.size(), 1u);
  ASSERT_TRUE(dialogs().press());
  EXPECT_FALSE(dialogs().open());
  // The press closes the dialog and sends the same request again, which makes two downloads.
  ASSERT_EQ(fakes().downloads.size(), 2u);
  EXPECT_EQ(fakes().downloads[1].url, fakes().downloads[0].url);
  // Every later failure brings the dialog back.
  host().call(fakes().delegate, {Value(1), Value(dir() + "/version_start.ios")});
  EXPECT_EQ(dialogs().shown_count(), 2);
  ASSERT_TRUE(dialogs().press());
  serve_manifest(read_file(res_.path() / "version_start.lua"));
  EXPECT_EQ(states().current, "startUI");
  // Three archive requests went through one downloader: a retry reuses it instead of retaining
  // another.
  EXPECT_EQ(fakes().retains, 1);
  EXPECT_EQ(fakes().releases, 1);
}

TEST_F(UpdateFlow, BatchInstallsEveryFileThenReloads) {
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"deep/er/b.txt\"] = \"1\" }\n");
  ASSERT_EQ(requested_files(), (std::vector<std::string>{"a.txt", "deep/er/b.txt"}));
  EXPECT_EQ(fakes().downloads[1].url, "http://127.0.0.1:8765/varnel/start/android/a.txt");
  // Finished in the opposite order to the requests, since the client must not depend on the order
  // of arrival. The nested path also needs its folders created on installation.
  complete("deep/er/b.txt", "B");
  EXPECT_EQ(read_file(dir() + "/deep/er/b.txt"), "B");
  EXPECT_FALSE(std::filesystem::exists(temp() + "/deep/er/b.txt"));
  for (const auto& copy : fakes().copies) EXPECT_NE(copy[0], temp() + "/deep/er/b.txt");  // moved, not copied
  // One of the two files is still out, so the reload must wait.
  EXPECT_EQ(runs(), 1);
  complete("a.txt", "A");
  EXPECT_EQ(read_file(dir() + "/a.txt"), "A");
  // The batch is in: the server's manifest is now the local one, and the
  // entry script has run again and asked for the archive once more.
  EXPECT_EQ(read_file(dir() + "/local_version_start.lua"), read_file(dir() + "/remote_version_start.lua"));
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(fakes().resets, 1);
  // Had the old manifest module stayed loaded, the next check would compare with the old values
  // and fetch the same files again.
  EXPECT_FALSE(host().is_loaded("local_version_start"));
  EXPECT_EQ(fakes().downloads.back().url, "http://127.0.0.1:8765/varnel/start/android/version_start.ios");
  serve_manifest(read_file(dir() + "/local_version_start.lua"));
  EXPECT_EQ(states().current, "startUI");
  // Covers the downloaders of both runs: each retain has its release by the time the start screen
  // is reached.
  EXPECT_EQ(fakes().retains, fakes().releases);
}

// A rename cannot cross file systems, so here the client has to copy the file and then remove the
// temporary one. The test needs two real file systems and skips itself where there is just one.
TEST_F(UpdateFlow, ATemporaryFolderOnAnotherFileSystemIsCopiedFrom) {
  std::error_code ec;
  ScratchDir elsewhere_parent;
  // Borrows the scratch folder's name, which carries the process id and a counter, to get a name
  // of its own under /dev/shm.
  fs::path elsewhere = fs::path("/dev/shm") / elsewhere_parent.path().filename();
  if (!fs::create_directory(elsewhere, ec) ||
      fs::status(elsewhere).type() == fs::file_type::unknown)  // no second file system to try
    GTEST_SKIP() << "no /dev/shm";
  struct stat a {}, b {};
  ::stat(elsewhere.c_str(), &a);
  ::stat(data_.path().c_str(), &b);
  // Equal device numbers mean one file system, where a plain rename would work and the copy would
  // never be tried.
  if (a.st_dev == b.st_dev) {
    fs::remove_all(elsewhere);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  // The link has to exist before the launch, so that the client's usual temporary path already
  // leads to the other file system.
  fs::create_directory_symlink(elsewhere, data_.path() / "app_download_temp");
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\" }\n");
  complete("a.txt", "A");
  EXPECT_EQ(read_file(dir() + "/a.txt"), "A");
  EXPECT_FALSE(fs::exists(elsewhere / "a.txt"));
  // The file's copy is the last but one because one more copy is recorded after it. Folder and
  // name both bring a slash; the doubled slash in the joined path still names the same file.
  EXPECT_EQ(fakes().copies.at(fakes().copies.size() - 2),
            (std::vector<std::string>{temp() + "/a.txt", dir() + "/", "/a.txt"}));
  EXPECT_EQ(runs(), 2);
  fs::remove_all(elsewhere);
}

TEST_F(UpdateFlow, FailedFileShowsOneDialogAndThePressFetchesTheWholeList) {
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b.txt\"] = \"2\" }\n");
  fail("a.txt");
  fail("a.txt");
  ASSERT_TRUE(dialogs().open());
  EXPECT_EQ(dialogs().current().message, kFilesMessage);
  EXPECT_EQ(dialogs().shown_count(), 1);
  complete("b.txt", "B1");  // still counted and installed while the dialog is open
  EXPECT_EQ(read_file(dir() + "/b.txt"), "B1");
  ASSERT_TRUE(dialogs().press());
  // Downloads 1 and 2 belong to the first attempt, so the second one starts at index 3.
  EXPECT_EQ(requested_files(3), (std::vector<std::string>{"a.txt", "b.txt"}));  // b.txt again
  complete("a.txt", "A");
  EXPECT_EQ(runs(), 1);  // b.txt of this attempt is still out
  complete("b.txt", "B2");
  EXPECT_EQ(read_file(dir() + "/b.txt"), "B2");
  EXPECT_EQ(runs(), 2);
}

// A report carries only a state and a path, not its attempt. With two transfers of b.txt out, the
// first report is charged to the earlier attempt and the second to the current one.
TEST_F(UpdateFlow, ReportOfAnEarlierAttemptDoesNotEndTheBatchEarlyOrTwice) {
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b.txt\"] = \"2\" }\n");
  fail("a.txt");
  ASSERT_TRUE(dialogs().press());  // b.txt of the first attempt is still running
  complete("a.txt", "A");
  complete("b.txt", "B-old");  // the first attempt's b.txt
  EXPECT_EQ(runs(), 1);        // this attempt's b.txt is still running
  EXPECT_EQ(fakes().releases, 1);  // the archive's downloader only
  complete("b.txt", "B-new");
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(fakes().releases, 2);
  // The batch is over and its downloader released, so the report must not start a third run.
  complete("b.txt", "late");  // a stray report after the end changes nothing
  EXPECT_EQ(runs(), 2);
}

TEST_F(UpdateFlow, AFailureOfAnEarlierAttemptLeavesNoDialog) {
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\", [\"b.txt\"] = \"2\" }\n");
  fail("a.txt");
  ASSERT_TRUE(dialogs().press());  // b.txt of the first attempt is still running
  // Two transfers of b.txt are out, so this failure uses up the old one and the current one can
  // still succeed.
  fail("b.txt");                   // the first attempt's: this attempt's b.txt still runs
  EXPECT_FALSE(dialogs().open());
  complete("a.txt", "A");
  complete("b.txt", "B");
  EXPECT_EQ(runs(), 2);
  EXPECT_FALSE(dialogs().open());
  EXPECT_EQ(dialogs().shown_count(), 1);
  // Once no transfer of the path is left, a failure is the current one's.
  serve_manifest("return { [\"a.txt\"] = \"3\" }\n");
  fail("a.txt");
  EXPECT_TRUE(dialogs().open());
}

TEST_F(UpdateFlow, EntryScriptAmongTheChangedPathsIsInstalledAndTheReloadRunsIt) {
  launch();
  serve_manifest("return { [\"start.lua\"] = \"9\" }\n");
  // The delivered script is nothing but a comment; the point is that the file is installed and the
  // reload still counts as a second run.
  complete("start.lua", "-- new entry script\n");
  EXPECT_EQ(read_file(dir() + "/start.lua"), "-- new entry script\n");
  EXPECT_EQ(runs(), 2);
  EXPECT_TRUE(host().is_loaded("start"));
}

TEST_F(UpdateFlow, ReloadDestroysTheOverlayAndKeepsConfig) {
  // The packaged config is read in full before the same file is truncated for writing, so the flag
  // ends up appended to it.
  write_file(res_.path() / "config.lua", read_file(res_.path() / "config.lua") + "\nDEBUG_FPS = true\n");
  launch();
  serve_manifest("return { [\"a.txt\"] = \"2\" }\n");
  complete("a.txt", "A");
  int destroys = 0, inits = 0;
  for (const auto& e : client_->runtime().events()) {
    if (e.kind != "overlay") continue;
    // Each comparison adds 0 or 1.
    destroys += e.detail.get(Value("action")) == Value("destroy");
    inits += e.detail.get(Value("action")) == Value("init");
  }
  EXPECT_EQ(destroys, 1);
  // One init from the first run and one from the reload, with the single destroy belonging to the
  // reload.
  EXPECT_EQ(inits, 2);
  // Unlike the local manifest module, the config must survive the reload.
  EXPECT_TRUE(host().is_loaded("config"));
  EXPECT_TRUE(client_->runtime().director().running_scene()->find_child("DEBUG_LT"));
}

}  // namespace
}  // namespace startline::test_start
