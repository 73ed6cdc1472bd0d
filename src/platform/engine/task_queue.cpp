/*
 * Passes tasks between threads under one mutex, which is released before a task runs.
 */
#include "platform/engine/task_queue.h"

namespace startline::engine {

void TaskQueue::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

std::size_t TaskQueue::run_pending() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue at once lets a task call post without deadlock; what it posts waits
    // for the next run.
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  return batch.size();
}

std::size_t TaskQueue::wait_and_run(std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and tasks posted before the wait began.
    ready_.wait_for(lock, limit, [&] { return !tasks_.empty(); });
  }
  return run_pending();
}

bool TaskQueue::empty() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty();
}

}  // namespace startline::engine
