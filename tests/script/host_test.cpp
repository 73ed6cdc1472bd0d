/*
 * Exercises a script host from two sides: how it finds, caches and drops modules, and how errors
 * travel through calls. The module tests share a fixture that resolves files in a scratch
 * directory and counts each lookup, so a cached answer can be told from a fresh read. The call
 * tests use a bare host with small native functions, and follow an error from where it is raised,
 * through a handler that runs while the stack still stands, to the result given back. Errors that
 * leave the host as exceptions are turned into text for comparison.
 */
#include "platform/script/host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/script/error.h"
#include "platform/script/reader.h"
#include "support/files.h"

namespace startline::script {
namespace {

namespace fs = std::filesystem;

// An empty result means nothing was thrown. Exceptions other than ScriptError pass through and
// fail the test.
std::string error_text(const std::function<void()>& body) {
  try {
    body();
  } catch (const ScriptError& e) {
    return e.value().to_text();
  }
  return "";
}

class HostModules : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.set_file_finder([this](const std::string& relative) -> std::optional<std::string> {
      // Counted before the existence check, so failed lookups count too, and a count of zero
      // proves that no file was sought.
      ++lookups_[relative];
      fs::path p = dir_.path() / relative;
      if (fs::exists(p)) return p.string();
      return std::nullopt;
    });
  }
  void write(const std::string& relative, const std::string& text) {
    testing_support::write_file(dir_.path() / relative, text);
  }

  // Declared before the host, so it is destroyed after it.
  testing_support::ScratchDir dir_{"host"};
  Host host_;
  std::map<std::string, int> lookups_;
};

TEST_F(HostModules, CachesByExactStringAndDropRereads) {
  write("config/Versions.lua", "Loads = (Loads or 0)");  // refused: parentheses
  write("config/Table.lua", "return { n = 1 }");
  Value first = host_.require("config.Table");
  EXPECT_EQ(first.get("n").as_number(), 1);
  EXPECT_TRUE(host_.require("config.Table") == first) << "cached";
  Value other = host_.require("config/Table");  // another string: loaded again
  // Both tables came from the same file with equal contents, so == on tables compares identity.
  EXPECT_FALSE(other == first);
  // One lookup for each spelling; the repeated require of "config.Table" added none.
  EXPECT_EQ(lookups_["config/Table.lua"], 2);
  write("config/Table.lua", "return { n = 2 }");
  // Drops only this spelling. "config/Table" keeps its old value and is still listed at the end of
  // the test.
  host_.drop_module("config.Table");
  EXPECT_FALSE(host_.is_loaded("config.Table"));
  EXPECT_EQ(host_.require("config.Table").get("n").as_number(), 2);
  // "config.Table" was loaded last yet stands first, so the list is not in load order.
  EXPECT_EQ(host_.loaded_modules(), (std::vector<std::string>{"config.Table", "config/Table"}));
}

TEST_F(HostModules, NativeBeforeSearchersBeforeFiles) {
  // The file exists so that the searcher's answer below shows precedence and not merely a missing
  // file.
  write("shared.lua", "return 'file'");
  write("nothing.lua", "X = 1");
  int runs = 0;
  host_.register_native_module("native/mod", [&](Host&) {
    ++runs;
    return Value("native");
  });
  host_.add_searcher("test", [](Host&, const std::string& name) -> std::optional<Value> {
    if (name == "shared" || name == "searched") return Value("searcher");
    // An empty optional passes the name on to the next stage, which is how "nothing" gets to its
    // file.
    return std::nullopt;
  });
  EXPECT_EQ(host_.require("native.mod").as_string(), "native") << "'.' read as '/'";
  EXPECT_EQ(host_.require("native.mod").as_string(), "native");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host_.require("shared").as_string(), "searcher");
  EXPECT_EQ(lookups_.count("shared.lua"), 0u);
  Value nothing = host_.require("nothing");
  EXPECT_TRUE(nothing.is_boolean() && nothing.as_boolean()) << "nil result cached as true";
  // The module returned nothing, but its assignment still reached the host's globals.
  EXPECT_EQ(host_.global("X").as_number(), 1);
  EXPECT_EQ(error_text([&] { host_.require("missing.mod"); }), "module 'missing.mod' not found");
  EXPECT_FALSE(host_.is_loaded("missing.mod"));
}

TEST_F(HostModules, CompactModuleBecomesItsValueAtTheFirstRequire) {
  struct Counted : Host::CompactModule {
    // Mutable because make_value() is const and still has to count its runs.
    mutable int made = 0;
    Value make_value() const override {
      ++made;
      auto t = Table::make();
      t->set("n", Value(1));
      return Value(t);
    }
  };
  auto compact = std::make_shared<Counted>();
  host_.cache_module("typed", compact);
  // A compact module counts as loaded before its value has been made.
  EXPECT_TRUE(host_.is_loaded("typed"));
  EXPECT_EQ(host_.compact_module("typed"), compact);
  Value first = host_.require("typed");
  EXPECT_EQ(first.get("n").as_number(), 1);
  EXPECT_TRUE(host_.require("typed") == first);
  EXPECT_EQ(compact->made, 1);
  EXPECT_EQ(host_.compact_module("typed"), nullptr);  // the value took its place
  EXPECT_EQ(lookups_.count("typed.lua"), 0u);
  // Caching over the finished value is allowed, and dropping then removes the entry even though it
  // was never required in this form.
  host_.cache_module("typed", compact);
  host_.drop_module("typed");
  EXPECT_FALSE(host_.is_loaded("typed"));

  // No file named a/b.lua exists: the answer depends on what is registered, not on the disk.
  EXPECT_TRUE(host_.reads_from_file("a.b"));
  host_.register_native_module("a/b", [](Host&) { return Value(); });
  EXPECT_FALSE(host_.reads_from_file("a.b"));
  EXPECT_TRUE(host_.reads_from_file("c"));
  // This searcher finds nothing, yet its presence is enough to make the answer for "c" false.
  host_.add_searcher("any", [](Host&, const std::string&) -> std::optional<Value> { return std::nullopt; });
  EXPECT_FALSE(host_.reads_from_file("c"));
}

TEST_F(HostModules, FailingDataModuleIsNotCachedAndNamesItsFile) {
  write("bad.lua", "A = 1\nB = f()");
  std::string err = error_text([&] { host_.require("bad"); });
  EXPECT_EQ(err, (dir_.path() / "bad.lua").string() + ":2: calls are not allowed in a data module");
  EXPECT_FALSE(host_.is_loaded("bad"));
  EXPECT_TRUE(host_.global("A").is_nil());
  // A file too big for a data module is refused by its size, unread.
  write("huge.lua", "A = 1 --" + std::string(kMaxDataModuleBytes, '-'));
  // The 8 is the length of "A = 1 --", which stands before the kMaxDataModuleBytes dashes.
  EXPECT_EQ(error_text([&] { host_.require("huge"); }),
            (dir_.path() / "huge.lua").string() + ":1: a data module may have at most 16 MB (this one has " +
                std::to_string(kMaxDataModuleBytes + 8) + " bytes)");
  EXPECT_TRUE(host_.global("A").is_nil());
}

TEST_F(HostModules, ModuleThatRequiresItselfIsAnError) {
  // The inner require arrives while the outer one is still running, so without a check it would
  // recurse without end. The error leaves through both, and the name must not stay marked as
  // loaded.
  host_.register_native_module("loop", [](Host& h) { return h.require("loop"); });
  EXPECT_EQ(error_text([&] { host_.require("loop"); }), "loop or previous error loading module 'loop'");
  EXPECT_FALSE(host_.is_loaded("loop"));
  // A later require of another module still works.
  host_.register_native_module("fine", [](Host&) { return Value(1); });
  EXPECT_EQ(host_.require("fine").as_number(), 1);
}

TEST(HostCalls, HandlerSeesTheStackWhereTheErrorWasRaised) {
  Host host;
  std::string seen;
  Value handler = Value(make_function("handler", [&](Host& h, std::span<const Value> args) {
    // Taken inside the handler, because the frames are gone once pcall returns.
    seen = h.traceback();
    return Value("handled: " + args[0].to_text());
  }));
  // The return type is written out because the body has no return statement to deduce it from.
  Value inner = Value(make_function("inner", [](Host& h, std::span<const Value>) -> Value { h.raise_text("boom"); }));
  Value outer = Value(make_function("outer", [&](Host& h, std::span<const Value>) { return h.call(inner, {}); }));
  Host::CallResult r = host.pcall([&] { host.call(outer, {}); }, handler);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.as_string(), "handled: boom");
  // Innermost frame first, with its caller directly after it.
  EXPECT_NE(seen.find("in function 'inner'\n\tin function 'outer'"), std::string::npos) << seen;
  EXPECT_EQ(host.traceback(), "stack traceback:\n\t[host]: in ?") << "frames are gone afterwards";

  // A table error stays a table; a handler that is not a function leaves it as it is.
  auto t = Table::make();
  // The nil Value stands for no handler. The error must come back as the very same table, not a
  // copy or its text.
  Host::CallResult raw = host.pcall([&] { host.raise(Value(t)); }, Value());
  EXPECT_TRUE(raw.error.is_table() && raw.error.table_ptr() == t);
  // Other exceptions arrive as their message.
  Host::CallResult other = host.pcall([] { throw std::runtime_error("plain"); }, Value());
  EXPECT_EQ(other.error.as_string(), "plain");
  EXPECT_TRUE(host.pcall([] {}, handler).ok);
}

TEST(HostCalls, RunCallbackUsesTheGlobalHandlerInForce) {
  Host host;
  std::vector<std::string> handled;
  // The handler is found through this global at the time of each failure, so replacing it below
  // affects the next callback without further setup.
  host.set_global(Host::kErrorHandlerGlobal, Value(make_function("h1", [&](Host& h, std::span<const Value> args) {
                    handled.push_back("h1:" + args[0].to_text() + "|" + h.traceback());
                    return Value();
                  })));
  // The failure is reported by the return value; nothing is thrown to the caller.
  EXPECT_FALSE(host.run_callback("download", [&] { host.raise_text("failed"); }));
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].rfind("h1:failed|", 0), 0u);
  EXPECT_NE(handled[0].find("in callback 'download'"), std::string::npos);
  host.set_global(Host::kErrorHandlerGlobal, Value(make_function("h2", [&](Host&, std::span<const Value> args) {
                    handled.push_back("h2:" + args[0].to_text());
                    return Value();
                  })));
  EXPECT_FALSE(host.run_callback("unzip", [&] { host.raise_text("again"); }));
  EXPECT_EQ(handled.back(), "h2:again");
  EXPECT_TRUE(host.run_callback("ok", [] {}));
  // Still two, so the callback that succeeded called no handler.
  EXPECT_EQ(handled.size(), 2u);
}

TEST(HostCalls, CallingWhatIsNotAFunction) {
  Host host;
  EXPECT_EQ(error_text([&] { host.call(Value(3), {}); }), "attempt to call a number value");
  auto obj = Table::make();
  // Calling by method name adds that name to the message, which a plain call can't do.
  EXPECT_EQ(error_text([&] { host.call_method(Value(obj), "go"); }), "attempt to call a nil value (method 'go')");
  obj->set("go", Value(make_function("go", [](Host&, std::span<const Value> args) { return args[0]; })));
  EXPECT_TRUE(host.call_method(Value(obj), "go") == Value(obj)) << "the object comes first";
}

TEST(HostCalls, AWrongTypeIsAScriptErrorNamingBothTypes) {
  Host host;
  struct Case {
    const char* function;
    std::function<void(const Value&)> use;
    Value given;
    const char* message;
  } cases[] = {
      {"width", [](const Value& v) { (void)v.as_number(); }, Value("12"), "number expected, got string"},
      {"name", [](const Value& v) { (void)v.as_string(); }, Value(12), "string expected, got number"},
      {"rows", [](const Value& v) { (void)v.as_table(); }, Value(), "table expected, got nil"},
      {"flag", [](const Value& v) { (void)v.as_boolean(); }, Value(Table::make()), "boolean expected, got table"},
  };
  for (const auto& c : cases) {
    Value fn = Value(make_function(c.function, [&](Host&, std::span<const Value> args) {
      c.use(args[0]);
      return Value();
    }));
    std::string trace;
    Value handler = Value(make_function("handler", [&](Host& h, std::span<const Value> args) {
      trace = h.traceback();
      // Hands the error back unchanged, so the result still carries the original message while the
      // trace is recorded on the side.
      return args[0];
    }));
    Host::CallResult r = host.pcall([&] { host.call(fn, {c.given}); }, handler);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.to_text(), c.message) << c.function;
    // Finding the function's name shows that the wrong type was raised while its frame was still
    // on the stack.
    EXPECT_NE(trace.find(std::string("in function '") + c.function + "'"), std::string::npos) << trace;
  }
  // A native module's body is as much at the boundary as a function.
  host.register_native_module("sized", [](Host& h) { return Value(h.global("WIDTH").as_number()); });
  // Set after the registration on purpose: the module's body reads WIDTH only when it is required.
  host.set_global("WIDTH", Value("wide"));
  EXPECT_EQ(error_text([&] { host.require("sized"); }), "number expected, got string");
}

}  // namespace
}  // namespace startline::script
