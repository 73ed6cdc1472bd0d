// Runs a program without a shell and collects what it writes.
#pragma once

#include <string>
#include <vector>

namespace startline::testing_support {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProgramRun run_program(const std::string& path, const std::vector<std::string>& args, const std::string& input = "");

// The built `startline`.
inline ProgramRun run_startline(const std::vector<std::string>& args, const std::string& input = "") {
  return run_program(STARTLINE_CLI, args, input);
}

}  // namespace startline::testing_support
