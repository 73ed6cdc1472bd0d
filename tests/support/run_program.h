// Runs a program without a shell and collects what it writes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace startline::testing_support {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// `path` without a slash is looked up in PATH. Standard input is `input`, then its end.
ProgramRun run_program(const std::string& path, const std::vector<std::string>& args, const std::string& input = "");

// The built `startline`.
inline ProgramRun run_startline(const std::vector<std::string>& args, const std::string& input = "") {
  return run_program(STARTLINE_CLI, args, input);
}

// A program that runs beside the test (a server, say) until it is told to
// stop: what it writes is collected meanwhile. Standard input is empty. One
// still running at destruction is killed.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& path, const std::vector<std::string>& args);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits until `text` shows in what the program wrote to stderr; false if it
  // closed its outputs first or `limit` passed.
  bool wait_for_err(const std::string& text, std::chrono::milliseconds limit);
  // What it wrote to stderr so far.
  std::string err() const;
  void signal(int signal_number);
  // Waits for the program to end: how it ended and all it wrote.
  ProgramRun wait();

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ProgramRun run_;
  bool outputs_closed_ = false;
  bool reaped_ = false;
};

}  // namespace startline::testing_support
