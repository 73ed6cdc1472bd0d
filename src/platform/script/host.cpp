/*
 * Loads modules, calls functions and reports script errors around one shared stack of frames.
 * require, call and run_callback each push a Frame for as long as their work lasts, so frames_
 * follows the nesting of that work. raise copies the stack into the error it throws, and pcall
 * puts that copy in force while the handler runs, which is how a traceback taken there shows the
 * point of the error. Results of require go to loaded_, which cache_module fills directly and
 * drop_module empties name by name.
 */
#include "platform/script/host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/script/reader.h"

namespace startline::script {

Host::Host() : globals_(Table::make()) {}

namespace {
std::string dots_to_slashes(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

// Runs native code that a script reached (a function, a module's body); a
// value of the wrong type met there becomes a script error raised with the
// frames of that point.
template <class Body>
auto at_boundary(const Host& host, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const TypeMismatch& e) {
    // A ScriptError is not caught here and keeps the frames it already carries. raise_text does
    // not return, so this path needs no value.
    host.raise_text(e.what());
  }
}

}  // namespace

Value Host::require(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) {
    Loaded& cached = it->second;
    if (cached.compact) {
      // The value is made before the compact form is dropped: if make_value throws, the form is
      // still there for the next require.
      cached.value = cached.compact->make_value();
      cached.compact.reset();
    }
    return cached.value;
  }

  // A module that requires itself, directly or not, would recurse without end.
  if (std::find(loading_.begin(), loading_.end(), name) != loading_.end())
    raise_text("loop or previous error loading module '" + name + "'");
  loading_.push_back(name);
  // Takes the name off on a throw too, so a module that failed can be required again; only a load
  // still under way counts as a loop.
  struct Done {
    std::vector<std::string>& loading;
    ~Done() { loading.pop_back(); }
  } done{loading_};
  Frame frame(*this, "in module '" + name + "'");
  std::optional<Value> result;
  auto native = natives_.find(name);
  if (native == natives_.end()) native = natives_.find(dots_to_slashes(name));
  if (native != natives_.end()) {
    NativeModule body = native->second;  // the body may register modules itself
    result = at_boundary(*this, [&] { return body(*this); });
  }
  for (std::size_t i = 0; !result && i < searchers_.size(); ++i) {
    // Copied, and reached by index, because the searcher gets the host and may call add_searcher,
    // which can move the vector or replace this very entry.
    Searcher searcher = searchers_[i].second;
    result = at_boundary(*this, [&] { return searcher(*this, name); });
  }
  if (!result) {
    if (auto file = find_module_file(name)) result = load_data_file(*file);
  }
  if (!result) raise_text("module '" + name + "' not found");
  // An empty `result` meant that no loader knew the module and was refused above; a nil inside it
  // means the module loaded but returned nothing. The store below replaces whatever the module
  // cached under its own name while it ran.
  Value value = result->is_nil() ? Value(true) : *result;
  loaded_[name] = {value, nullptr};
  return value;
}

// Looks only at what would come before the file, so it is also true for a name that has no file. A
// single searcher makes it false for every name, since no searcher is asked here.
bool Host::reads_from_file(const std::string& name) const {
  return searchers_.empty() && !natives_.count(name) && !natives_.count(dots_to_slashes(name));
}

void Host::cache_module(const std::string& name, Value value) { loaded_[name] = {std::move(value), nullptr}; }

void Host::cache_module(const std::string& name, std::shared_ptr<const CompactModule> compact) {
  // The Value() is a placeholder. is_loaded is true from here on, though the value is made only by
  // the first require.
  loaded_[name] = {Value(), std::move(compact)};
}

std::shared_ptr<const Host::CompactModule> Host::compact_module(const std::string& name) const {
  auto it = loaded_.find(name);
  return it == loaded_.end() ? nullptr : it->second.compact;
}

std::vector<std::string> Host::loaded_modules() const {
  std::vector<std::string> names;
  for (const auto& [name, _] : loaded_) names.push_back(name);
  // The map has no order of its own; sorting gives the same list for the same set of modules.
  std::sort(names.begin(), names.end());
  return names;
}

void Host::register_native_module(std::string path, NativeModule body) { natives_[std::move(path)] = std::move(body); }

bool Host::has_native_module(const std::string& path) const { return natives_.count(path) != 0; }

void Host::add_searcher(std::string name, Searcher searcher) {
  for (auto& [n, s] : searchers_) {
    if (n == name) {
      // Replaced in place, so the new searcher keeps the old one's turn.
      s = std::move(searcher);
      return;
    }
  }
  searchers_.emplace_back(std::move(name), std::move(searcher));
}

bool Host::has_searcher(const std::string& name) const {
  return std::any_of(searchers_.begin(), searchers_.end(), [&](const auto& s) { return s.first == name; });
}

std::optional<std::string> Host::find_module_file(const std::string& name) const {
  if (!finder_) return std::nullopt;
  return finder_(dots_to_slashes(name) + kModuleExtension);
}

Value Host::load_data_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) raise_text("cannot open " + path);
  try {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) check_data_module_size(size, path);  // before reading it all into memory
    std::ostringstream buf;
    buf << in.rdbuf();
    std::string source = std::move(buf).str();
    return read_data_module(source, path, *globals_);
  } catch (const ScriptError& e) {
    raise(e.value());  // again, with this host's frames
  }
}

void Host::print(std::string_view text) const {
  if (print_sink_) {
    print_sink_(text);
  } else {
    // Written by length, since a string_view need not end in a zero byte and may hold one.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
}

void Host::release_print(std::string_view text) const {
  if (release_sink_) {
    release_sink_(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
}

Value Host::call(const Value& fn, std::span<const Value> args) {
  if (!fn.is_function()) raise_text(std::string("attempt to call a ") + fn.type_name() + " value");
  const Function& f = fn.as_function();
  Frame frame(*this, "in function '" + f.name() + "'");
  FunctionPtr keep = fn.function_ptr();  // the call may drop the last other reference
  // Runs while `frame` is alive, so a type mismatch turned into a script error here still shows
  // this function on its stack.
  return at_boundary(*this, [&] { return keep->invoke(*this, args); });
}

Value Host::call_method(const Value& obj, std::string_view name, std::initializer_list<Value> args) {
  Value fn = obj.get(Value(name));
  if (!fn.is_function()) {
    raise_text("attempt to call a " + std::string(fn.type_name()) + " value (method '" + std::string(name) + "')");
  }
  std::vector<Value> all;
  all.reserve(args.size() + 1);
  all.push_back(obj);
  all.insert(all.end(), args.begin(), args.end());
  return call(fn, all);
}

// The frames are copied before unwinding starts; the Frame destructors then pop the live ones on
// the way out.
void Host::raise(Value error) const { throw ScriptError(std::move(error), frames_); }

Host::CallResult Host::pcall(const std::function<void()>& body, const Value& handler) {
  std::optional<ScriptError> caught;
  std::size_t depth = frames_.size();
  try {
    body();
    return {};
  } catch (const ScriptError& e) {
    caught = e;
  } catch (const std::exception& e) {
    // Unwinding has already popped the frames inside the body, so this error gets the stack of the
    // pcall itself; only a ScriptError brings the deeper frames along.
    caught = ScriptError(Value(std::string(e.what())), frames_);
  }
  frames_.resize(depth);
  if (!handler.is_function()) return {false, caught->value()};
  // The handler sees the stack of the point where the error was raised.
  std::vector<std::string> saved = std::move(frames_);
  // call pushes the handler's own frame on top of these, so a traceback taken in the handler
  // begins with the handler and goes on with the point of the error.
  frames_ = caught->frames();
  Value result;
  try {
    result = call(handler, {caught->value()});
  } catch (const std::exception& e) {
    // A failing handler must not throw past this point, or frames_ would be left holding the
    // error's stack instead of the saved one.
    result = Value(std::string("error in error handling: ") + e.what());
  }
  frames_ = std::move(saved);
  return {false, result};
}

bool Host::run_callback(std::string_view what, const std::function<void()>& body) {
  Frame frame(*this, "in callback '" + std::string(what) + "'");
  // Read before the body runs: a callback that sets a new handler changes it for later callbacks,
  // not for its own failure.
  Value handler = global(kErrorHandlerGlobal);
  CallResult r = pcall(body, handler);
  // With a handler in place, reporting is left to it and its result is not printed; stderr serves
  // when there is none.
  if (!r.ok && !handler.is_function()) {
    std::fprintf(stderr, "host: script error in %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                 r.error.to_text().c_str());
  }
  if (!r.ok) ++callback_failures_;
  return r.ok;
}

std::string Host::traceback() const {
  std::string out = "stack traceback:";
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    out += "\n\t";
    out += *it;
  }
  // Reached when no module, function or callback is under way, so the text has at least one line
  // after the heading.
  if (frames_.empty()) out += "\n\t[host]: in ?";
  return out;
}

int Host::set_collector_pause(int pause) {
  // The old value goes back to the caller, who can restore it later.
  int old = collector_.pause;
  collector_.pause = pause;
  return old;
}

int Host::set_collector_step_multiplier(int mul) {
  int old = collector_.step_multiplier;
  collector_.step_multiplier = mul;
  return old;
}

void Host::seed_random(std::uint64_t seed) {
  // Kept apart because the generator cannot tell its seed. Before the first call random_seed is
  // empty and rng_ runs from the library's fixed default seed, giving the same numbers on each
  // run.
  seed_ = seed;
  rng_.seed(seed);
}

// 53 random bits are as many as the mantissa of a double holds.
double Host::random() { return std::generate_canonical<double, 53>(rng_); }

}  // namespace startline::script
