// Hands results of a worker thread back to the main thread. The main thread
// registers what to do when job `id` ends; the worker delivers the result
// through the runtime's task queue. Once the owner is gone, results that are
// still queued are dropped, so nothing runs after a service is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/engine/runtime_fwd.h"

namespace startline::native {

// Runs `task` on the runtime's main thread (its task queue); any thread.
void post_to_main_thread(engine::Runtime& runtime, std::function<void()> task);

template <class Result>
class Completions {
  struct State;

 public:
  using Done = std::function<void(const Result&)>;

  // Main thread.
  std::uint64_t add(Done done) {
    std::uint64_t id = state_->next_id++;
    state_->pending.emplace(id, std::move(done));
    return id;
  }
  std::size_t pending() const { return state_->pending.size(); }

  // A handle the worker thread keeps; `deliver` may be called from any thread.
  class Sink {
   public:
    Sink() = default;
    void deliver(engine::Runtime& runtime, std::uint64_t id, Result result) const {
      post_to_main_thread(runtime, [weak = state_, id, result = std::move(result)] {
        if (auto state = weak.lock()) state->finish(id, result);
      });
    }

   private:
    friend class Completions;
    explicit Sink(std::weak_ptr<State> s) : state_(std::move(s)) {}
    std::weak_ptr<State> state_;
  };
  Sink sink() const { return Sink(state_); }

 private:
  struct State {
    std::uint64_t next_id = 1;
    std::unordered_map<std::uint64_t, Done> pending;
    void finish(std::uint64_t id, const Result& result) {
      auto it = pending.find(id);
      if (it == pending.end()) return;
      // Out of the map before it runs: `done` may start new jobs.
      Done done = std::move(it->second);
      pending.erase(it);
      done(result);
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace startline::native
