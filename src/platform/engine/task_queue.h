// The main thread's task queue: worker threads post, the main thread runs the
// tasks in the order posted, one at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace startline::engine {

class TaskQueue {
 public:
  using Task = std::function<void()>;

  // Any thread.
  void post(Task task);

  // Main thread: runs the tasks posted so far (not those they post) and
  // returns how many ran.
  std::size_t run_pending();
  // Main thread: waits up to `limit` for a task, then runs what is there.
  std::size_t wait_and_run(std::chrono::milliseconds limit);
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
};

}  // namespace startline::engine
