// The downloader against a loopback server that fails on purpose.
#include <gtest/gtest.h>

#include <thread>

#include "support/native_client.h"
#include "platform/native/assets_manager.h"
#include "platform/native/download_service.h"
#include "support/cdn_server.h"

namespace startline::test_native {
namespace {

using tools::CdnFault;
using test_cdn::CdnFixture;

// Repeats 23 letters from the seed on, so position 23 is "a" again. As 23 shares no factor with
// the usual power-of-two buffer sizes, a block that is lost or swapped changes the text.
std::string bytes_of(std::size_t n, char seed = 'a') {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23);
  return s;
}

// Shortens the stall time to one second and keeps the other options, so tests of stalled transfers
// end soon. A failed ASSERT returns from this helper but not from the test that called it.
void fast_stall_limit(NativeClient& c) {
  auto* service = c.runtime->service<native::DownloadService>();
  ASSERT_NE(service, nullptr);
  native::DownloadOptions o = service->options();
  o.stall_time = std::chrono::seconds(1);
  service->set_options(o);
}

TEST(Downloader, StoresTheFileAndReportsStateZeroOnTheMainThread) {
  CdnFixture cdn;
  NativeClient c;
  struct Case {
    std::string name;
    // An empty body must still create a file, and three mebibytes arrive in many pieces.
    std::string body;
  } cases[] = {{"small.txt", "hello"}, {"empty.bin", ""}, {"big.bin", bytes_of(3 * 1024 * 1024)}};
  ScriptDownloader d(c);
  for (const auto& k : cases) {
    cdn.put(k.name, k.body);
    d.download(cdn.url(k.name), (c.writable / "download" / k.name).string());
  }
  ASSERT_TRUE(d.wait_for(3));
  // Reports come in the order in which transfers finish, so the checks go by path or name and not
  // by position.
  for (const auto& r : *d.reports) {
    EXPECT_EQ(r.state, native::kDownloadComplete) << r.path;
    EXPECT_TRUE(r.on_main_thread);
  }
  for (const auto& k : cases) EXPECT_EQ(read_file(c.writable / "download" / k.name), k.body) << k.name;
  EXPECT_TRUE(leftovers(c.writable).empty());

  auto events = c.events("download");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].detail.get(Value("state")), Value(0));
  // Each finished download also leaves a runtime event, in the same order as the reports.
  EXPECT_EQ(events[0].detail.get(Value("path")), Value(d.reports->at(0).path));
  // rfind with position 0 looks at the start alone, so the result 0 means that the address begins
  // with this text.
  EXPECT_EQ(events[0].detail.get(Value("url")).to_text().rfind("http://127.0.0.1:", 0), 0u);
}

// Whatever goes wrong, the script sees the same state, and a file already at the target keeps its
// contents, because a failed transfer does not touch it.
TEST(Downloader, EveryFailureIsStateOneAndKeepsTheExistingFile) {
  CdnFixture cdn;
  NativeClient c;
  fast_stall_limit(c);
  std::string body = bytes_of(200 * 1024);
  struct Case {
    const char* name;
    CdnFault fault;
  } cases[] = {
      {"missing.txt", CdnFault::of(CdnFault::None)},  // not on the server at all
      {"notfound.txt", CdnFault::of(CdnFault::NotFound)},
      {"error.txt", CdnFault::of(CdnFault::ServerError)},
      {"reset.bin", CdnFault::of(CdnFault::ResetMidBody)},
      {"stall.bin", CdnFault::stall(0)},  // answers, then sends nothing
      {"loop.txt", CdnFault::redirect("loop.txt")},
  };
  ScriptDownloader d(c);
  for (const auto& k : cases) {
    // None marks the case that is not put on the server, so the request finds no such file.
    if (k.fault.kind != CdnFault::None) cdn.put(k.name, body);
    if (k.fault.kind != CdnFault::None) cdn.fault(k.name, k.fault);
    write_file(c.writable / "dl" / k.name, "previous");
    d.download(cdn.url(k.name), (c.writable / "dl" / k.name).string());
  }
  d.download("http://127.0.0.1:" + std::to_string(test_cdn::closed_port()) + "/x.txt",
             (c.writable / "dl" / "refused.txt").string());
  write_file(c.writable / "dl" / "refused.txt", "previous");

  // One more than the table, for the refused connection. The wait is long because the stalled case
  // has to run into its time limit first.
  ASSERT_TRUE(d.wait_for(std::size(cases) + 1, std::chrono::seconds(15)));
  for (const auto& r : *d.reports) {
    EXPECT_EQ(r.state, native::kDownloadFailed) << r.path;
    EXPECT_EQ(read_file(r.path), "previous") << r.path;
  }
  EXPECT_TRUE(leftovers(c.writable).empty());
}

TEST(Downloader, AStalledTransferIsNeverVisibleAtItsTargetAndFailsAfterTheStallTime) {
  CdnFixture cdn;
  NativeClient c;
  fast_stall_limit(c);
  cdn.put("stall.bin", bytes_of(100000));
  cdn.fail("stall.bin", CdnFault::Stall);
  fs::path target = c.writable / "dl" / "stall.bin";
  // The clock starts before the request so that the limit at the end covers the whole transfer,
  // waiting included.
  ScriptDownloader d(c);
  auto started = std::chrono::steady_clock::now();
  d.download(cdn.url("stall.bin"), target.string());

  // Half the body has arrived and sits in a temporary file; the target is absent.
  ASSERT_TRUE(c.wait([&] { return !leftovers(c.writable).empty(); }, std::chrono::seconds(5)));
  // Partial data stays out of the target's name, so whoever finds a file there can take it as
  // complete. After the failure the temporary is gone as well.
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(d.wait_for(1, std::chrono::seconds(15)));
  EXPECT_EQ(d.reports->at(0).state, native::kDownloadFailed);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(leftovers(c.writable).empty());
  // libcurl averages the speed over its last five seconds, so the failure
  // comes that long after the stall time; what matters is that it comes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(14));
}

TEST(Downloader, ASlowButSteadyTransferSucceeds) {
  CdnFixture cdn;
  NativeClient c;
  fast_stall_limit(c);
  std::string body = bytes_of(4000);
  cdn.put("slow.bin", body);
  // A delay of 100 ms for every 500 bytes spreads the 4000 bytes over eight pieces. Slow progress
  // must not be taken for a stall.
  cdn.fault("slow.bin", CdnFault::slow(std::chrono::milliseconds(100), 500));
  ScriptDownloader d(c);
  d.download(cdn.url("slow.bin"), (c.writable / "slow.bin").string());
  ASSERT_TRUE(d.wait_for(1));
  EXPECT_EQ(d.reports->at(0).state, native::kDownloadComplete);
  EXPECT_EQ(read_file(c.writable / "slow.bin"), body);
}

TEST(Downloader, RunsSeveralTransfersAtOnceAndCreatesMissingFolders) {
  CdnFixture cdn;
  NativeClient c;
  cdn.put("slow.bin", bytes_of(3000));
  // With 300 bytes every 150 ms the 3000 bytes need about a second and a half, long enough for the
  // forty small files to overtake them.
  cdn.fault("slow.bin", CdnFault::slow(std::chrono::milliseconds(150), 300));
  ScriptDownloader d(c);
  d.download(cdn.url("slow.bin"), (c.writable / "slow.bin").string());
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    // Spreads the files over four folders: number 6 goes to f2/g/6.txt. Transfers that run
    // together therefore need the same missing folders, and creating one that another has just
    // made must not fail.
    std::string rel = "f" + std::to_string(i % 4) + "/g/" + std::to_string(i) + ".txt";
    cdn.put(rel, "file " + std::to_string(i));
    d.download(cdn.url(rel), (c.writable / "deep" / rel).string());
  }
  ASSERT_TRUE(d.wait_for(n + 1));
  // The slow file, requested first, ends last: the others did not wait for it.
  EXPECT_EQ(d.reports->back().path, (c.writable / "slow.bin").string());
  for (const auto& r : *d.reports) EXPECT_EQ(r.state, native::kDownloadComplete) << r.path;
  for (int i = 0; i < n; ++i) {
    std::string rel = "f" + std::to_string(i % 4) + "/g/" + std::to_string(i) + ".txt";
    EXPECT_EQ(read_file(c.writable / "deep" / rel), "file " + std::to_string(i));
  }
}

TEST(Downloader, FollowsRedirectsAndEncodesWhatAnAddressCannotCarry) {
  CdnFixture cdn;
  NativeClient c;
  // The file is stored under its plain name. The space, the non-ASCII letter and the braces are
  // encoded by the downloader for the request.
  cdn.put("UI/a b/ü{1}.txt", "odd name");
  cdn.put("real.txt", "moved here");
  cdn.fault("old.txt", CdnFault::redirect("real.txt"));
  ScriptDownloader d(c);
  d.download(cdn.url("UI/a b/ü{1}.txt"), (c.writable / "odd.txt").string());
  d.download(cdn.url("old.txt"), (c.writable / "old.txt").string());
  ASSERT_TRUE(d.wait_for(2));
  for (const auto& r : *d.reports) EXPECT_EQ(r.state, native::kDownloadComplete) << r.path;
  EXPECT_EQ(read_file(c.writable / "odd.txt"), "odd name");
  // A redirect changes where the bytes come from, not where they go: the contents of real.txt are
  // saved under the target that was asked for.
  EXPECT_EQ(read_file(c.writable / "old.txt"), "moved here");
}

// Takes a whole address, so characters with a meaning there, such as "?", "#" and "&", stay. A "%"
// stays if two hexadecimal digits follow: "%20" is kept, while "%_s" and a final "%2" get "%25"
// for their percent sign.
TEST(PercentEncoding, EncodesOnlyBytesAnAddressCannotCarry) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h:1/varnel/start/android/a/b.lua", "http://h:1/varnel/start/android/a/b.lua"},
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/\xC3\xBC", "http://h/%C3%BC"},
      {"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"http://h/tab\there\x7F", "http://h/tab%09here%7F"},
      {"http://h/already%20done?q=1&r=~x#f", "http://h/already%20done?q=1&r=~x#f"},
      {"http://h/100%_sure%2", "http://h/100%25_sure%252"},
  };
  for (const auto& k : cases) EXPECT_EQ(native::percent_encode_url(k.in), k.out) << k.in;
}

// Takes a file path, in which no character but the slash has a meaning. So "#" and "?" are
// encoded, or they would start a fragment or a query, and "%" is encoded even before two digits:
// "p%41" becomes "p%2541" and decodes to the same name again.
TEST(PercentEncoding, APathKeepsOnlyUnreservedBytesAndItsSlashes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"UI/start/a-b_c.d~e.lua", "UI/start/a-b_c.d~e.lua"},
      {"h#y.txt", "h%23y.txt"},
      {"q?x.txt", "q%3Fx.txt"},
      {"p%41.txt", "p%2541.txt"},
      {"a b+c&d=e;f.txt", "a%20b%2Bc%26d%3De%3Bf.txt"},
      {"\xC3\xBC/@:!", "%C3%BC/%40%3A%21"},
  };
  for (const auto& k : cases) EXPECT_EQ(native::percent_encode_path(k.in), k.out) << k.in;
}

TEST(Downloader, MayBeReleasedInsideItsOwnDelegate) {
  CdnFixture cdn;
  NativeClient c;
  cdn.put("a.txt", "a");
  Host& host = c.host();
  Value object = host.call_method(host.global("PAssetsManager"), "new");
  host.call_method(object, "retain");
  // A weak pointer watches the lifetime without extending it.
  std::weak_ptr<native::Downloader> weak = object.object_as<native::Downloader>();
  int calls = 0;
  // The delegate gives up the retain and the test's own handle while the downloader is still
  // calling it. The object must last until that call returns, so the service has to hold it for
  // the duration.
  host.call_method(object, "setDelegateCall", {script::function("delegate", [&](Host& h, std::span<const Value>) {
                     ++calls;
                     h.call_method(object, "release");
                     object = Value();  // the script forgets it, as the start-up does
                     return Value();
                   })});
  host.call_method(object, "DownloadFile", {Value(cdn.url("a.txt")), Value((c.writable / "a.txt").string())});
  ASSERT_TRUE(c.wait([&] { return calls == 1; }));
  // Runs what is still queued on the main thread, so that references held by pending tasks are
  // gone before the lifetime is checked.
  c.runtime->run_pending();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(c.runtime->service<native::Downloaders>()->retained(), 0u);
}

TEST(Downloader, LivesWhileItsTransfersRunAfterTheLastRelease) {
  CdnFixture cdn;
  NativeClient c;
  cdn.put("slow.bin", bytes_of(2000));
  cdn.fault("slow.bin", CdnFault::slow(std::chrono::milliseconds(100), 500));
  ScriptDownloader d(c);
  std::weak_ptr<native::Downloader> weak = d.object.object_as<native::Downloader>();
  d.download(cdn.url("slow.bin"), (c.writable / "slow.bin").string());
  c.host().call_method(d.object, "release");
  d.object = Value();
  // No script reference is left, so the running transfer itself keeps the downloader alive. The
  // slow body makes sure that it is still running here.
  EXPECT_FALSE(weak.expired());
  ASSERT_TRUE(d.wait_for(1));
  EXPECT_EQ(d.reports->at(0).state, native::kDownloadComplete);
  c.runtime->run_pending();
  EXPECT_TRUE(weak.expired());
}

TEST(Downloader, ADelegateHoldingItsDownloaderDoesNotOutliveTheRuntime) {
  std::weak_ptr<native::Downloader> weak;
  {
    NativeClient c;
    Host& host = c.host();
    Value object = host.call_method(host.global("PAssetsManager"), "new");
    host.call_method(object, "retain");
    weak = object.object_as<native::Downloader>();
    // The capture by value makes a circle: the downloader holds the delegate and the delegate
    // holds the downloader. It is also retained and not released, so reference counts alone would
    // not free it; ending the runtime has to break the circle.
    host.call_method(object, "setDelegateCall",
                     {script::function("delegate", [object](Host&, std::span<const Value>) { return object; })});
  }
  EXPECT_TRUE(weak.expired());
}

TEST(Downloader, RefusesBadCallsWithAClearError) {
  NativeClient c;
  Host& host = c.host();
  Value object = host.call_method(host.global("PAssetsManager"), "new");
  // Runs the body as a protected call and returns its error text. A call that wrongly succeeds
  // gives "no error", which contains none of the expected words, so the check fails.
  auto error_of = [&](const std::function<void()>& body) {
    Host::CallResult r = host.pcall(body, Value());
    return r.ok ? std::string("no error") : r.error.to_text();
  };
  // A new object starts without a retain, so a release with no retain before it is an error and
  // not a silent no-op.
  EXPECT_NE(error_of([&] { host.call_method(object, "release"); }).find("not retained"), std::string::npos);
  EXPECT_NE(error_of([&] { host.call_method(object, "DownloadFile", {Value()}); }).find("bad argument #1 to 'DownloadFile'"),
            std::string::npos);
  EXPECT_NE(error_of([&] { host.call_method(object, "setConnectionTimeout", {Value(-1)}); }).find("time-out"),
            std::string::npos);
  EXPECT_NE(error_of([&] { host.call_method(object, "setDelegateCall", {Value(3)}); }).find("function expected"),
            std::string::npos);
}

TEST(Downloader, ShuttingDownStopsRunningTransfersWithoutCallbacks) {
  CdnFixture cdn;
  cdn.put("stall.bin", bytes_of(100000));
  cdn.fail("stall.bin", CdnFault::Stall);
  fs::path writable;
  auto reports = std::make_shared<std::vector<Report>>();
  {
    NativeClient c;
    writable = c.writable;
    ScriptDownloader d(c);
    // The list is shared, so it can be examined after the client and the downloader are gone.
    reports = d.reports;
    d.download(cdn.url("stall.bin"), (c.writable / "stall.bin").string());
    // The request must have reached the server first; otherwise the shutdown could come before
    // there is a transfer to stop. The short sleep then gives the first bytes time to arrive.
    ASSERT_TRUE(c.wait([&] { return cdn.requests("stall.bin") == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.runtime.reset();  // joins the worker while the transfer is stalled
    // Stopping a transfer also removes its temporary file, which is checked while the client still
    // exists.
    EXPECT_TRUE(leftovers(c.writable).empty());
  }
  // A stopped transfer is not reported as failed: its delegate belongs to a script that is being
  // taken down.
  EXPECT_TRUE(reports->empty());
}

}  // namespace
}  // namespace startline::test_native
