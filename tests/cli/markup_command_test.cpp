// startline markup parse, run as a program: JSON lines in record order with
// the parser's error lines where they fell, from an argument, a file or stdin.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct CliRun {
  int status = -1;
  std::string out;
};

// Runs the CLI with these arguments and this standard input, without a shell.
CliRun run_cli(std::vector<std::string> args, const std::string& input = "") {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[1]);
    close(out_pipe[0]);
    std::vector<char*> argv;
    std::string cli = STARTLINE_CLI;
    argv.push_back(cli.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(cli.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  // Inputs here are small enough for the pipe's buffer.
  if (!input.empty() && write(in_pipe[1], input.data(), input.size()) < 0) {}
  close(in_pipe[1]);
  CliRun r;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const char* kMarkup = "a<FONT SIZE=24 A=TRUE B=0.5 C=\"007\">b</COLOR>kept<COLOR><HREF VALUE=u>\xe9\x93\xbe</HREF>";
const char* kExpected =
    "{\"labelname\":\"color\",\"content\":\"a\"}\n"
    "labelparser # error: label can not match(<FONT SIZE=24 A=TRUE B=0.5 C=\"007\">, </COLOR>)\n"
    "{\"labelname\":\"color\",\"content\":\"kept\"}\n"
    "{\"labelname\":\"color\",\"url\":\"u\",\"content\":\"\xe9\x93\xbe\"}\n";

TEST(MarkupParseCommand, PrintsRecordsAsJsonLinesWithErrorLinesInPlace) {
  CliRun r = run_cli({"markup", "parse", kMarkup});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kExpected);

  CliRun typed = run_cli({"markup", "parse", "<FONT SIZE=24 A=TRUE B=0.5 C=\"007\">b</FONT>"});
  EXPECT_EQ(typed.out, "{\"size\":24,\"a\":true,\"b\":0.5,\"c\":\"007\",\"labelname\":\"font\",\"content\":\"b\"}\n");
}

TEST(MarkupParseCommand, ReadsAFileOrStandardInput) {
  auto path = std::filesystem::temp_directory_path() / ("markup_command_test_" + std::to_string(getpid()));
  std::ofstream(path, std::ios::binary) << kMarkup;
  EXPECT_EQ(run_cli({"markup", "parse", "--file", path.string()}).out, kExpected);
  std::filesystem::remove(path);
  EXPECT_EQ(run_cli({"markup", "parse", "-"}, kMarkup).out, kExpected);
  EXPECT_EQ(run_cli({"markup", "parse", "--file", "-"}, kMarkup).out, kExpected);
}

TEST(MarkupParseCommand, EmptyTextGivesNothingAndBadInputFails) {
  CliRun empty = run_cli({"markup", "parse", ""});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(run_cli({"markup", "parse", "--file", "/nonexistent/markup.txt"}).status, 0);
  EXPECT_NE(run_cli({"markup", "parse"}).status, 0);
}

}  // namespace
