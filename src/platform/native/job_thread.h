// One worker thread that runs jobs in the order given. Destroying it drops
// the jobs not started, tells the running one to stop (`stopping`) and joins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace startline::native {

class JobThread {
 public:
  JobThread() = default;
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  // Any thread; the thread starts with the first job.
  void post(std::function<void()> job);
  // Set once the owner is going away; long jobs look at it between steps.
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace startline::native
