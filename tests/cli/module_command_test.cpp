// startline module show, run as a program on fixture modules: the value and
// the globals as JSON, the download directory ahead of the packaged files, and
// a module that does not read reported on stderr with a failing exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out, err;
};

CliRun run_cli(std::vector<std::string> args) {
  fs::path err_file = fs::temp_directory_path() / ("startline-module-err-" + std::to_string(::getpid()));
  int out_pipe[2];
  if (pipe(out_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
    if (!freopen(err_file.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    std::string cli = STARTLINE_CLI;
    argv.push_back(cli.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(cli.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  CliRun r;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err_file);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err_file);
  return r;
}

class ModuleCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("startline-module-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "res" / "cfg");
    fs::create_directories(root_ / "data" / "cfg");
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  CliRun show(const std::string& name, bool json = true) {
    std::vector<std::string> args{"module", "show", name, "--resources", (root_ / "res").string(), "--data",
                                  (root_ / "data").string()};
    if (json) args.push_back("--json");
    return run_cli(args);
  }

  fs::path root_;
};

TEST_F(ModuleCommand, ShowsValueAndGlobalsAsJson) {
  write(root_ / "res" / "cfg" / "game.lua", R"(
    Settings = { url = "http://x/", port = 9000, scale = 1.5, list = { 1, 2, 3 }, sparse = { [1] = true, [3] = false } }
    WIDTH = 1334.0
    return { 1, "two", 3.0 }
  )");
  CliRun r = show("cfg.game");
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["value"], nlohmann::json::parse(R"([1, "two", 3.0])"));
  EXPECT_TRUE(j["value"][0].is_number_integer());
  EXPECT_TRUE(j["value"][2].is_number_float());
  const auto& s = j["globals"]["Settings"];
  EXPECT_EQ(s["url"], "http://x/");
  EXPECT_TRUE(s["port"].is_number_integer());
  EXPECT_EQ(s["scale"], 1.5);
  EXPECT_EQ(s["list"], nlohmann::json::parse("[1, 2, 3]"));
  EXPECT_EQ(s["sparse"], nlohmann::json::parse(R"({"1": true, "3": false})")) << "not 1..N: an object";
  EXPECT_TRUE(j["globals"]["WIDTH"].is_number_float());
  EXPECT_EQ(j["globals"].size(), 2u) << "only the globals the module set";
  EXPECT_NE(r.out.find("\"port\": 9000,"), std::string::npos) << "integers without a point";
}

TEST_F(ModuleCommand, DownloadDirectoryComesFirstAndTextFormReads) {
  write(root_ / "res" / "cfg" / "version.lua", "return { from = 'packaged' }");
  write(root_ / "data" / "cfg" / "version.lua", "return { from = 'download', ['two words'] = 2 }");
  CliRun r = show("cfg.version", false);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "value = {\n  from = \"download\",\n  [\"two words\"] = 2,\n}\nglobals: none\n");
}

TEST_F(ModuleCommand, ModuleThatDoesNotReadFails) {
  write(root_ / "res" / "cfg" / "bad.lua", "A = 1\nB = os.exit(0)\n");
  CliRun r = show("cfg.bad");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("bad.lua:2: calls are not allowed in a data module"), std::string::npos) << r.err;
  CliRun missing = show("cfg.none");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("module 'cfg.none' not found"), std::string::npos) << missing.err;
}

}  // namespace
