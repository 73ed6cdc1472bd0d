// ResManager: atomic copies, and unzip that keeps every entry inside its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/native/resource_manager.h"
#include "support/events.h"
#include "support/native_client.h"
#include "tools/zip_write.h"

namespace startline::test_native {
namespace {

using testing_support::host_messages;
using tools::ZipEntry;

Value res_manager(NativeClient& c) { return c.host().global("ResManager"); }

// The folder and the name go to the script function as separate texts, and the callers put the
// slash at the start of the name. The result is the function's own boolean, so a failed copy can
// be told from a raised error.
Value copy(NativeClient& c, const std::string& source, const std::string& folder, const std::string& name) {
  return c.host().call_method(res_manager(c), "CopyFileToPath", {Value(source), Value(folder), Value(name)});
}

// ASSERT_TRUE leaves just this helper, not the test that called it. A failed write is recorded
// with its error text, and the caller then carries on with no usable archive.
void make_zip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  std::string error;
  ASSERT_TRUE(tools::write_zip(path.string(), entries, &error)) << error;
}

// Runs UnzipFile and waits for its callback.
struct UnzipReport {
  bool called = false;
  bool ok = false;
  std::string name;
  bool on_main_thread = false;
};
// The callback and this function share the report, so a callback that comes after the wait has run
// out still writes to live memory. In that case the returned copy has `called` false, which is why
// tests assert on it before they trust the other fields.
UnzipReport unzip(NativeClient& c, const std::string& archive, const std::string& folder) {
  auto report = std::make_shared<UnzipReport>();
  engine::Runtime* rt = c.runtime.get();
  c.host().call_method(res_manager(c), "UnzipFile",
                       {Value(archive), Value(folder), script::function("done", [report, rt](Host&, std::span<const Value> a) {
                          report->called = true;
                          report->ok = a[0].as_boolean();
                          report->name = a[1].to_text();
                          report->on_main_thread = rt->on_main_thread();
                          return Value();
                        })});
  c.wait([report] { return report->called; });
  return *report;
}

TEST(CopyFileToPath, CopiesAtomicallyFromTheSearchPathsAndReplacesTheTarget) {
  NativeClient c;
  fs::path download = c.writable / "download";
  // The two sources have different contents, so the copied text shows which of the files a lookup
  // found.
  write_file(c.resources / "version_start.lua", "packaged");
  write_file(download / "remote" / "version_start.lua", "from the server");
  c.runtime->files().add_search_path(download.string(), true);
  // An older target, which the first case must replace.
  write_file(download / "local_version_start.lua", "old");

  // The rows differ in how the path is put together: a plain folder, a folder that ends in a slash
  // so that the join holds two, and an absolute source copied into folders a/b that do not exist
  // yet.
  struct Case {
    std::string source, folder, name, expect;
  } cases[] = {
      {"version_start.lua", download.string(), "/local_version_start.lua", "packaged"},
      {"remote/version_start.lua", download.string() + "/", "/remote_version_start.lua", "from the server"},
      {(c.resources / "version_start.lua").string(), download.string() + "/a/b/", "/c.lua", "packaged"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(copy(c, k.source, k.folder, k.name), Value(true)) << k.source;
    // The expected path is collapsed the same way: "download/" joined with
    // "/remote_version_start.lua" holds a double slash, which becomes a single one.
    EXPECT_EQ(read_file(native::collapse_slashes(k.folder + k.name)), k.expect) << k.source;
  }
  EXPECT_TRUE(leftovers(c.writable).empty());
}

TEST(CopyFileToPath, AMissingSourceFailsAndLeavesTheTargetAlone) {
  NativeClient c;
  fs::path download = c.writable / "download";
  write_file(download / "kept.lua", "kept");
  // The same missing source is tried on a target that exists and on one that does not: the first
  // must keep its bytes and the second must not appear, not even as an empty file.
  EXPECT_EQ(copy(c, "nowhere.lua", download.string(), "/kept.lua"), Value(false));
  EXPECT_EQ(copy(c, "nowhere.lua", download.string(), "/absent.lua"), Value(false));
  std::string err = host_messages(*c.runtime);
  EXPECT_NE(err.find("nowhere.lua"), std::string::npos) << err;
  EXPECT_EQ(read_file(download / "kept.lua"), "kept");
  EXPECT_FALSE(fs::exists(download / "absent.lua"));

  // The copy of "a" finds no source and returns false without raising, as above, so the pcall goes
  // on to the call with no arguments. That one raises: wrong arguments are a script error, a
  // missing file is an ordinary result.
  Host::CallResult r = c.host().pcall([&] { copy(c, "a", "b", ""); c.host().call_method(res_manager(c), "CopyFileToPath", {}); }, Value());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.to_text().find("bad argument #1 to 'CopyFileToPath'"), std::string::npos) << r.error.to_text();
}

TEST(UnzipFile, ExtractsThroughTheSearchPathsAndCallsBackOnTheMainThread) {
  NativeClient c;
  fs::path download = c.writable / "download";
  c.runtime->files().add_search_path(download.string(), true);
  // One entry at the top, one two folders deep whose folders have no entries of their own, and one
  // whose name ends in a slash, which in a zip stands for a folder.
  make_zip(download / "version_start.ios", {{"version_start.lua", "return {}", {}},
                                            {"deep/er/file.txt", "inside", {}},
                                            {"folder/", "", {}}});
  // Extraction has to overwrite this file, as an update over an earlier download does.
  write_file(download / "remote" / "version_start.lua", "older copy");
  UnzipReport r = unzip(c, "version_start.ios", download.string() + "/remote/");
  ASSERT_TRUE(r.called);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.on_main_thread);
  // The callback gets the archive name as the script wrote it, not the path it was found at.
  EXPECT_EQ(r.name, "version_start.ios");
  EXPECT_EQ(read_file(download / "remote" / "version_start.lua"), "return {}");
  EXPECT_EQ(read_file(download / "remote" / "deep" / "er" / "file.txt"), "inside");
  EXPECT_TRUE(fs::is_directory(download / "remote" / "folder"));
  EXPECT_TRUE(leftovers(c.writable).empty());
  auto events = c.events("unzip");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].detail.get(Value("ok")), Value(true));
  EXPECT_EQ(events[0].detail.get(Value("archive")), Value("version_start.ios"));
}

// The bytes of an archive whose one entry says it holds 10 bytes and inflates
// to 100,000: its directory passes any limit.
std::string lying_archive(const fs::path& scratch) {
  // The archive starts out valid, with the real sizes in both headers; the size fields alone are
  // then changed in place, so no offset moves.
  make_zip(scratch, {{"liar.txt", std::string(100000, 'x'), {}}});
  std::string bytes = read_file(scratch);
  // Zip numbers are stored lowest byte first: 10 is written as 0A 00 00 00.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  // The field follows the signature (4 bytes), five 2-byte fields, the checksum (4) and the
  // compressed size (4): 4 + 10 + 4 + 4 = 22. The central record has one more 2-byte field ahead
  // of these, which makes it 24.
  put32(22, 10);  // the local header's uncompressed size
  put32(bytes.find("PK\x01\x02") + 24, 10);  // the central directory's
  return bytes;
}

TEST(UnzipFile, RefusesArchivesThatAreBrokenOrReachOutsideTheFolder) {
  ScratchDir scratch;
  std::vector<ZipEntry> many;
  // Nine entries, one more than the limit of 8 set below.
  for (int i = 0; i < 9; ++i) many.push_back({"f" + std::to_string(i), "x", {}});
  // `message_names` is text that must turn up in the host's messages. The "parent" row puts a
  // harmless ok.txt before the bad entry, so it also shows that one bad name refuses the whole
  // archive.
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;  // empty: the archive file is written as `raw`
    std::string raw;
    const char* message_names;
  } cases[] = {
      {"parent", {{"ok.txt", "a", {}}, {"../x", "escaped", {}}}, "", "'../x'"},
      {"nested parent", {{"a/../../x", "escaped", {}}}, "", "'a/../../x'"},
      {"absolute", {{"/tmp/abs", "escaped", {}}}, "", "'/tmp/abs'"},
      {"backslash", {{"a\\..\\..\\x", "escaped", {}}}, "", "'a\\..\\..\\x'"},
      {"symlink", {{"link", "/etc", 0120777u}}, "", "'link'"},
      {"corrupt", {}, "PK\x03\x04 this is not an archive", "cannot open"},
      {"bomb", {{"big.bin", std::string(2 << 20, '\0'), {}}}, "", "more than the 1048576 bytes allowed"},
      {"many entries", many, "", "holds 9 entries, more than the 8 allowed"},
      {"lying size", {}, lying_archive(scratch.path() / "liar.zip"), "'liar.txt'"},
  };
  // A new client for each row keeps its messages, events and files apart from those of the rows
  // before it.
  for (const auto& k : cases) {
    NativeClient c;
    // Low limits keep the archives small: big.bin holds 2,097,152 bytes against the 1,048,576
    // allowed.
    c.runtime->service<native::ResourceManager>()->set_extract_limits({.max_total_bytes = 1 << 20, .max_entries = 8});
    fs::path archive = c.writable / "download" / "a.zip";
    if (k.entries.empty()) {
      write_file(archive, k.raw);
    } else {
      make_zip(archive, k.entries);
    }
    // The target lies two folders below download, so an escape lands where the test can look: from
    // remote/in, both "../x" and "a/../../x" lead to remote/x.
    fs::path target = c.writable / "download" / "remote" / "in";
    UnzipReport r = unzip(c, archive.string(), target.string() + "/");
    std::string err = host_messages(*c.runtime);
    ASSERT_TRUE(r.called) << k.what;
    EXPECT_FALSE(r.ok) << k.what;
    EXPECT_NE(err.find(k.message_names), std::string::npos) << k.what << ": " << err;
    // Nothing written anywhere: the entries are checked before extraction.
    EXPECT_FALSE(fs::exists(c.writable / "download" / "remote" / "x")) << k.what;
    EXPECT_FALSE(fs::exists(c.writable / "download" / "x")) << k.what;
    // Looks for ordinary files under the target. The lying archive declares 10 bytes and so gets
    // past the size limits; this shows that a failure met while inflating leaves no file either.
    for (const auto& entry : fs::recursive_directory_iterator(c.writable))
      EXPECT_FALSE(entry.is_regular_file() && entry.path().string().starts_with(target.string()))
          << k.what << ": " << entry.path();
    EXPECT_TRUE(leftovers(c.writable).empty()) << k.what;
    EXPECT_EQ(c.events("unzip").at(0).detail.get(Value("ok")), Value(false));
  }
}

TEST(UnzipFile, ADamagedEntryFailsWithoutLeavingHalfAFile) {
  NativeClient c;
  fs::path archive = c.writable / "a.zip";
  std::string body;
  // The numbers vary (0, 7919, 5831, 3743, ...) so that the text does not shrink to a handful of
  // bytes, and the byte damaged below falls well inside the compressed data.
  for (int i = 0; i < 20000; ++i) body += std::to_string(i * 7919 % 10007);
  make_zip(archive, {{"big.txt", body, {}}});
  std::string bytes = read_file(archive);
  // 30 bytes of fixed header and 7 for "big.txt" put this at index 237. The headers stay intact,
  // so the archive still opens and the fault shows only when the entry is read.
  bytes[30 + 7 + 200] ^= 0x5A;  // inside the compressed data, after the local header and name
  write_file(archive, bytes);
  fs::path target = c.writable / "remote";
  UnzipReport r = unzip(c, archive.string(), target.string());
  std::string err = host_messages(*c.runtime);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(err.find("big.txt"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(target / "big.txt"));
  EXPECT_TRUE(leftovers(c.writable).empty());
}

TEST(UnzipFile, DoesNotFollowALinkAlreadyInTheFolder) {
  NativeClient c;
  fs::path outside = c.writable / "outside";
  fs::path target = c.writable / "download" / "remote";
  fs::create_directories(outside);
  fs::create_directories(target);
  fs::create_directory_symlink(outside, target / "link");
  // The entry name has no ".." and looks harmless by itself; it leads outside only because of the
  // link on disk. A check of names alone would let it through.
  make_zip(c.writable / "a.zip", {{"link/evil.txt", "escaped", {}}});
  UnzipReport r = unzip(c, (c.writable / "a.zip").string(), target.string());
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(outside / "evil.txt"));
}

// A script that waits for the callback must hear of this failure too, so it comes by the same
// route and on the same thread as a success.
TEST(UnzipFile, AMissingArchiveFailsThroughTheCallback) {
  NativeClient c;
  UnzipReport r = unzip(c, "version_start.ios", (c.writable / "remote").string());
  std::string err = host_messages(*c.runtime);
  ASSERT_TRUE(r.called);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.on_main_thread);
  EXPECT_NE(err.find("version_start.ios"), std::string::npos);
}

TEST(ResetScript, CountsAndReports) {
  NativeClient c;
  c.host().call_method(res_manager(c), "ResetScript");
  c.host().call_method(res_manager(c), "ResetScript");
  // Each call counts, with nothing merged: two calls give a count of 2 and two events.
  EXPECT_EQ(c.runtime->service<native::ResourceManager>()->resets(), 2);
  EXPECT_EQ(c.events("reset_script").size(), 2u);
}

}  // namespace
}  // namespace startline::test_native
