// The script host: globals, the module cache and its loaders, the two print
// sinks, protected calls with tracebacks, collector settings, the random
// generator. Code modules are native C++ registered by path; data modules are
// files read (never executed) by the data-module reader.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script/error.h"
#include "platform/script/value.h"

namespace startline::script {

class Host {
 public:
  // Each write of a print goes to its sink as one text; the sink ends it with a
  // line break of its own.
  using Sink = std::function<void(std::string_view)>;
  using NativeModule = std::function<Value(Host&)>;
  // A searcher tries to load `name`; it returns nothing when it does not know
  // the module, or the module's result.
  using Searcher = std::function<std::optional<Value>(Host&, const std::string& name)>;
  // Finds a file by relative name through the search paths: its full path.
  using FileFinder = std::function<std::optional<std::string>(const std::string& relative)>;

  // The global the host calls for script errors that escape a callback.
  static constexpr const char* kErrorHandlerGlobal = "__ERROR_HANDLER__";
  // Extension of data-module files.
  static constexpr const char* kModuleExtension = ".lua";

  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // ---- globals
  Table& globals() { return *globals_; }
  const TablePtr& globals_ptr() const { return globals_; }
  Value global(std::string_view name) const { return globals_->get(name); }
  void set_global(std::string_view name, Value v) { globals_->set(name, std::move(v)); }

  // ---- modules
  // Loads a module once: the cache is keyed by the exact string given. Tries
  // native modules (the name as given, then with "." read as "/"), then the
  // searchers added, then data-module files through the file finder. A module
  // that returns nil is cached as true. Unknown module: a script error.
  Value require(const std::string& name);
  bool is_loaded(const std::string& name) const { return loaded_.count(name) != 0; }
  // Whether require would read `name` from a data-module file: no native
  // module and no searcher stands before the file.
  bool reads_from_file(const std::string& name) const;

  // A module kept in the cache in a compact form of its own (typed tables read
  // by their own reader) until a script asks for its value: the first require
  // makes the value and keeps it in the form's place, so the cache never holds
  // both.
  class CompactModule {
   public:
    virtual ~CompactModule() = default;
    virtual Value make_value() const = 0;
  };
  // Puts a module loaded by other means in the cache, as require would have.
  void cache_module(const std::string& name, Value value);
  void cache_module(const std::string& name, std::shared_ptr<const CompactModule> compact);
  // The compact form cached under `name`; null when the module is not cached
  // or the cache holds its value.
  std::shared_ptr<const CompactModule> compact_module(const std::string& name) const;
  // The next require of `name` runs the module afresh.
  void drop_module(const std::string& name) { loaded_.erase(name); }
  std::vector<std::string> loaded_modules() const;

  void register_native_module(std::string path, NativeModule body);
  bool has_native_module(const std::string& path) const;
  // Searchers run in the order added, after the native modules. Adding one
  // under a name that is already there replaces it.
  void add_searcher(std::string name, Searcher searcher);
  bool has_searcher(const std::string& name) const;
  void set_file_finder(FileFinder finder) { finder_ = std::move(finder); }
  const FileFinder& file_finder() const { return finder_; }
  // The module file for a name ("a.b" and "a/b" give "a/b.lua"), found through
  // the file finder.
  std::optional<std::string> find_module_file(const std::string& name) const;
  // Reads a data module from a file; errors name the file and line.
  Value load_data_file(const std::string& path);

  // ---- prints
  void set_print_sink(Sink s) { print_sink_ = std::move(s); }
  void set_release_print_sink(Sink s) { release_sink_ = std::move(s); }
  void print(std::string_view text) const;
  void release_print(std::string_view text) const;

  // ---- calls and errors
  // Calls a function value (a script error when it is not one).
  Value call(const Value& fn, std::span<const Value> args);
  Value call(const Value& fn, std::initializer_list<Value> args) {
    return call(fn, std::span<const Value>(args.begin(), args.size()));
  }
  // obj:name(args...): the field `name` of obj, called with obj first.
  Value call_method(const Value& obj, std::string_view name, std::initializer_list<Value> args = {});

  [[noreturn]] void raise(Value error) const;
  [[noreturn]] void raise_text(std::string message) const { raise(Value(std::move(message))); }

  struct CallResult {
    bool ok = true;
    Value error;  // what the message handler returned
  };
  // Runs body; a script error (or any other exception, as its message text) is
  // passed to `handler` with the stack of the point where it was raised, and
  // the handler's result becomes the error. A handler that is not a function
  // leaves the error as it is.
  CallResult pcall(const std::function<void()>& body, const Value& handler);
  // Runs a native service's callback under the global error handler in force.
  // Returns false when the callback failed.
  bool run_callback(std::string_view what, const std::function<void()>& body);
  // How many callbacks have failed so far.
  int callback_failures() const { return callback_failures_; }

  // The host's own stack of frames, innermost first after the heading
  // "stack traceback:". Inside a message handler it is the stack of the point
  // where the error was raised.
  std::string traceback() const;
  class Frame {
   public:
    Frame(Host& host, std::string name) : host_(host) { host_.frames_.push_back(std::move(name)); }
    ~Frame() { host_.frames_.pop_back(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    Host& host_;
  };

  // ---- collector control (kept and reported; memory is managed by C++)
  struct Collector {
    int full_collections = 0;
    int pause = 200;
    int step_multiplier = 100;
  };
  void collect_garbage() { ++collector_.full_collections; }
  int set_collector_pause(int pause);
  int set_collector_step_multiplier(int mul);
  const Collector& collector() const { return collector_; }

  // ---- random generator
  void seed_random(std::uint64_t seed);
  std::optional<std::uint64_t> random_seed() const { return seed_; }
  // A number in [0, 1).
  double random();

 private:
  TablePtr globals_;
  struct Loaded {
    Value value;
    std::shared_ptr<const CompactModule> compact;  // while set, stands for value
  };
  std::unordered_map<std::string, Loaded> loaded_;
  std::vector<std::string> loading_;  // modules whose load is under way
  std::unordered_map<std::string, NativeModule> natives_;
  std::vector<std::pair<std::string, Searcher>> searchers_;
  FileFinder finder_;
  Sink print_sink_;
  Sink release_sink_;
  std::vector<std::string> frames_;
  Collector collector_;
  int callback_failures_ = 0;
  std::optional<std::uint64_t> seed_;
  std::mt19937_64 rng_;
};

}  // namespace startline::script
