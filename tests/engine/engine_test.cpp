/*
 * Exercises the engine layer from files up to scenes: path lookup, atomic writes and their
 * temporaries, saved settings, the runtime's task queue and events, the director and its view,
 * sprites, nodes and string splitting. Tests that touch the disk work in scratch folders, usually
 * one for packaged resources and one for writable data, and a Runtime is built over such a pair.
 * Several tests depend on the order of their steps, because lookups are cached, settings are read
 * back by a new object, and posted tasks run when the main thread pumps them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/engine/atomic_file.h"
#include "platform/engine/runtime.h"
#include "platform/engine/split.h"
#include "support/files.h"

namespace startline::engine {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

TEST(FileUtils, SearchPathsFrontWinsAndLookupsAreCachedUntilPurged) {
  ScratchDir res, data;
  write_file(res.path() / "a.txt", "packaged");
  FileUtils files(res.path(), data.path());
  EXPECT_EQ(files.writable_path(), data.str() + "/");
  EXPECT_EQ(*files.full_path_for("a.txt"), res.str() + "/a.txt");

  // The flag puts the folder in front of the resources root, so its a.txt wins once the cached
  // answer is gone. Code that adds files at run time has to purge the cache to see them.
  files.add_search_path(data.str(), true);
  write_file(data.path() / "a.txt", "updated");
  // The cached lookup still names the packaged file until the cache is purged.
  EXPECT_EQ(*files.full_path_for("a.txt"), res.str() + "/a.txt");
  files.purge_cached_entries();
  EXPECT_EQ(*files.full_path_for("a.txt"), data.str() + "/a.txt");

  files.add_search_path("extra");  // relative: under the resources root, last
  EXPECT_EQ(files.search_paths().back(), res.str() + "/extra/");
  files.add_search_path(data.str(), true);  // already there: not added twice
  // The three are the data folder, the resources root and "extra".
  EXPECT_EQ(files.search_paths().size(), 3u);

  EXPECT_FALSE(files.full_path_for("missing.txt"));
  EXPECT_FALSE(files.full_path_for(""));
  // An absolute path is returned as it is: the data folder comes first in the search and has its
  // own a.txt, yet the packaged file is named.
  EXPECT_EQ(*files.full_path_for(res.str() + "/a.txt"), res.str() + "/a.txt");
}

TEST(FileUtils, AtomicWriteCreatesFoldersAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  std::string target = dir.str() + "/x/y/z.bin";
  ASSERT_TRUE(FileUtils::write_file_atomic(target, "one"));
  // The second write replaces an existing file, where the first had to create x and y.
  ASSERT_TRUE(FileUtils::write_file_atomic(target, "two"));
  EXPECT_EQ(read_file(target), "two");
  int entries = 0;
  // Adds one for each regular file, so a temporary left beside z.bin would make the count 2.
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "x/y")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
  // A folder in the way: the write fails and says why.
  std::string error;
  EXPECT_FALSE(FileUtils::write_file_atomic(dir.str() + "/x/y", "no", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(FileUtils::remove_file(target));
  EXPECT_TRUE(FileUtils::remove_file(target));  // already gone
}

// A failed AtomicFile stays failed. If a later write could succeed, commit would put a file
// holding just "second half" at the target, and a reader could not tell it from a whole one.
TEST(AtomicFile, AFailedStepFailsEveryLaterOneAndTheTargetStaysAsItWas) {
  ScratchDir dir;
  write_file(dir.path() / "in_the_way", "a file where the folder should be");
  std::string target = dir.str() + "/in_the_way/z.bin";
  AtomicFile file(target);
  // The parent of the target is a regular file, so no folder can be made there and the first write
  // fails.
  EXPECT_FALSE(file.write("first half", 10));
  std::string error = file.error();
  EXPECT_FALSE(error.empty());
  // With the way clear, the rest of the bytes alone must not become the file.
  std::filesystem::remove(dir.path() / "in_the_way");
  EXPECT_FALSE(file.write("second half", 11));
  EXPECT_FALSE(file.commit(AtomicFile::Durability::Cached));
  // The first error is kept, so the caller learns the cause and not a consequence of it.
  EXPECT_EQ(file.error(), error);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(FileUtils, LeftoversAreTheTemporariesOfProcessesThatAreGone) {
  // Gives a process id that was real and is now free. The child exits at once, and waitpid must
  // collect it, since an uncollected child still counts as an existing process.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string mine = "a.txt.part-" + std::to_string(::getpid()) + "-3";
  const std::string dead = "a.txt.part-" + std::to_string(gone) + "-3";
  const std::string running = "a.txt.part-1-3";  // the init process is never gone
  const std::string named_so = "UI/a.part-" + std::to_string(gone) + "-3.png";  // a start file's own name
  // A temporary's name ends in ".part-", a process number, a dash and a counter. These names fail
  // on one point each: the process is alive, text follows the counter, the marker is absent, the
  // process is not a number, or digits are missing.
  for (const auto& name : {mine, running, named_so, std::string("a.txt"), std::string("a.part-x-1"),
                           std::string("b.part-"), std::string("b.part-12-")})
    EXPECT_FALSE(FileUtils::is_abandoned_temporary(name)) << name;
  EXPECT_TRUE(FileUtils::is_abandoned_temporary(dead));

  ScratchDir dir;
  // The same three names go into the top folder and into "sub", so the two sweeps below show both
  // how deep they go and what they take.
  for (const auto& name : {mine, dead, std::string("a.txt")}) {
    write_file(dir.path() / name, "x");
    write_file(dir.path() / "sub" / name, "x");
  }
  // Without in_folders the sweep stays in the top folder, so the copy in "sub" survives.
  FileUtils::remove_leftovers(dir.str(), /*whole_files_too=*/false, /*in_folders=*/false);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / dead));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "sub" / dead));
  // The omitted third argument lets the sweep go into subfolders. With whole_files_too finished
  // files such as a.txt go as well, but folders stay, and so do temporaries of living processes.
  FileUtils::remove_leftovers(dir.str(), /*whole_files_too=*/true);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub" / dead));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub" / "a.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "sub" / mine));  // this process may still be writing it
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
}

TEST(UserSettings, PersistAndSurviveDamage) {
  ScratchDir dir;
  std::vector<std::string> warnings;
  auto warn = [&](std::string text) { warnings.push_back(std::move(text)); };
  {
    // The inner block ends this object's life before the file is read again, so the value below
    // must come from the disk and not from memory.
    UserSettings s(dir.str(), warn);
    EXPECT_FALSE(s.get_bool("isFirst"));
    // The second argument is the answer for a key that has no value; without it the answer is
    // false.
    EXPECT_TRUE(s.get_bool("isFirst", true));
    EXPECT_TRUE(s.set_bool("isFirst", true));
  }
  EXPECT_TRUE(UserSettings(dir.str(), warn).get_bool("isFirst"));
  EXPECT_TRUE(warnings.empty());
  write_file(dir.path() / UserSettings::kFileName, "{ not json");
  // A file that cannot be parsed costs the stored values but not the object: it warns once,
  // answers with defaults and can still be written.
  UserSettings damaged(dir.str(), warn);
  EXPECT_FALSE(damaged.get_bool("isFirst"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("damaged"), std::string::npos);
  EXPECT_TRUE(damaged.set_bool("isFirst", true));
  // The write replaced the damaged text, so a new object reads the value again.
  EXPECT_TRUE(UserSettings(dir.str(), warn).get_bool("isFirst"));
}

TEST(UserSettings, ADamagedFileIsAHostMessageOfTheRuntime) {
  ScratchDir res, data;
  write_file(data.path() / UserSettings::kFileName, "[1, 2");
  Runtime rt({.resources_root = res.path(), .writable_path = data.path()});
  // The settings are read while the Runtime is being constructed, so the message is already queued
  // here, before anything has pumped the runtime.
  ASSERT_EQ(rt.events().size(), 1u);
  EXPECT_EQ(rt.events()[0].kind, Runtime::kHostMessage);
  EXPECT_NE(rt.events()[0].detail.get(script::Value("message")).to_text().find("damaged"), std::string::npos);
}

TEST(Runtime, TasksPostedFromWorkersRunInOrderOnTheMainThread) {
  ScratchDir res, data;
  Runtime rt({.resources_root = res.path(), .writable_path = data.path()});
  std::vector<int> seen;
  bool all_on_main = true;
  std::thread worker([&] {
    // The counter is captured by value because the task runs later, when the loop has moved on or
    // the worker's stack is gone. The rest is captured by reference and outlives the tasks.
    for (int i = 0; i < 100; ++i) rt.post([&, i] {
        all_on_main = all_on_main && rt.on_main_thread();
        seen.push_back(i);
      });
  });
  // run_until runs the posted tasks on this thread between checks of the condition. That is why
  // seen and all_on_main need no lock: the worker posts tasks but does not touch them.
  EXPECT_TRUE(rt.run_until([&] { return seen.size() == 100; }, std::chrono::seconds(10)));
  // The join is needed even though all the tasks have run: destroying a std::thread that is still
  // joinable ends the program.
  worker.join();
  EXPECT_TRUE(all_on_main);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // A condition that stays false makes run_until give up at the time limit and return false.
  EXPECT_FALSE(rt.run_until([] { return false; }, std::chrono::milliseconds(20)));
}

TEST(Runtime, ScreenGivesAViewAtLaunch) {
  ScratchDir res, data;
  Runtime desktop({.resources_root = res.path(), .writable_path = data.path()});
  EXPECT_EQ(desktop.director().view(), nullptr);
  EXPECT_EQ(desktop.director().window_size(), (Size{0, 0}));
  // A screen size given at launch creates the view at once; without one the director has no view
  // and reports a size of 0 by 0, so callers must check for null.
  Runtime device({.resources_root = res.path(), .writable_path = data.path(), .screen = Size{1920, 1080}});
  ASSERT_NE(device.director().view(), nullptr);
  EXPECT_EQ(device.director().window_size(), (Size{1920, 1080}));
  device.director().view()->set_design_resolution({1334, 750.375}, ResolutionPolicy::ExactFit);
  // After a design resolution is set, window_size answers in design units and not in screen
  // pixels, and it keeps the fraction.
  EXPECT_EQ(device.director().window_size(), (Size{1334, 750.375}));
}

TEST(Director, ScenesAndPolicies) {
  Director d;
  auto a = Scene::create(), b = Scene::create();
  EXPECT_TRUE(d.run_with_scene(a));
  // run_with_scene is for the first scene and refuses a second; a change of scene goes through
  // replace_scene.
  EXPECT_FALSE(d.run_with_scene(b));
  d.replace_scene(b);
  EXPECT_EQ(d.running_scene(), b);
  for (const char* name : {"EXACT_FIT", "NO_BORDER", "SHOW_ALL", "FIXED_HEIGHT", "FIXED_WIDTH"}) {
    auto p = parse_resolution_policy(name);
    ASSERT_TRUE(p) << name;
    EXPECT_STREQ(resolution_policy_name(*p), name);
  }
  // Policy names are matched with their case, and an unknown name gives an empty result.
  EXPECT_FALSE(parse_resolution_policy("exact_fit"));
  View v("t", {200, 100});
  // The frame is 200 by 100 and the design 100 by 100, so the axes could scale by 2 and 1. ShowAll
  // takes the smaller for both, which keeps the proportions; ExactFit takes each axis by itself
  // and stretches.
  v.set_design_resolution({100, 100}, ResolutionPolicy::ShowAll);
  EXPECT_EQ(v.scale(), (Vec2{1, 1}));
  v.set_design_resolution({100, 100}, ResolutionPolicy::ExactFit);
  EXPECT_EQ(v.scale(), (Vec2{2, 1}));
}

TEST(Sprite, SizeFromTheImageHeaderAndNothingForBadFiles) {
  ScratchDir data;
  Runtime rt({.resources_root = STARTLINE_RES_DIR, .writable_path = data.path()});
  auto splash = rt.create_sprite("UI/start/load/bg_in.jpg");
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->content_size(), (Size{1334, 750}));
  EXPECT_FALSE(rt.create_sprite("UI/none.png"));
  write_file(data.path() / "fake.png", "not an image");
  // The search path makes fake.png findable, so the null result comes from its contents and not
  // from a failed lookup, unlike UI/none.png above.
  rt.files().add_search_path(data.str(), true);
  EXPECT_FALSE(rt.create_sprite("fake.png"));
}

TEST(Node, ChildrenOrderAndRemoval) {
  auto root = Node::create();
  auto a = Node::create(), b = Node::create(), c = Node::create();
  // Children are sorted by the order number, and equal numbers keep the order in which they were
  // added: b, added without a number, comes before a and c, which both have 5.
  root->add_child(a, 5);
  root->add_child(b);
  root->add_child(c, 5);
  ASSERT_EQ(root->children().size(), 3u);
  EXPECT_EQ(root->children()[0], b);
  EXPECT_EQ(root->children()[1], a);
  EXPECT_EQ(root->children()[2], c);
  a->remove_from_parent();
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(root->children().size(), 2u);
  a->remove_from_parent();  // twice is harmless
  auto other = Node::create();
  other->add_child(c);  // moving a child takes it from its old parent
  // Two children were left after a was removed; moving c leaves b alone.
  EXPECT_EQ(root->children().size(), 1u);
}

TEST(Split, KeepsEmptyPieces) {
  EXPECT_EQ(split("a/b/c.lua", "/"), (std::vector<std::string>{"a", "b", "c.lua"}));
  EXPECT_EQ(split("top.lua", "/"), (std::vector<std::string>{"top.lua"}));
  // Each separator ends a piece, even an empty one, so three separators give four pieces. Joining
  // the pieces with the separator restores the text.
  EXPECT_EQ(split("a//b/", "/"), (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
}  // namespace startline::engine
