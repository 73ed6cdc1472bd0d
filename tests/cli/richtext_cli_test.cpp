#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct CliRun {
  int status = -1;
  std::vector<std::string> lines;
};

std::string quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the CLI with these arguments; stdout split into lines, stderr dropped.
CliRun run_cli(const std::vector<std::string>& args) {
  std::string cmd = quoted(STARTLINE_CLI);
  for (const auto& a : args) cmd += " " + quoted(a);
  cmd += " 2>/dev/null";
  CliRun r;
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return r;
  std::string all;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) all.append(buf, n);
  int status = pclose(out);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    r.lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

TEST(RichtextCommand, PrintsTheWidgetsElementsAsJsonLines) {
  CliRun r = run_cli({"richtext", "<COLOR VALUE=00FF00>go <HREF VALUE=http://a>here</HREF></COLOR><FACEGIF FRAME=2 />",
                   "--size", "24", "--outline", "000000:2", "--add", "x<RICHBTN IMG=UI/a.png />", "--add", "<BR>"});
  ASSERT_EQ(r.status, 0);
  EXPECT_THAT(
      r.lines,
      ElementsAre(
          R"({"kind":"text","tag":1,"color":[0,255,0],"opacity":255,"text":"go ","font":"UI/fonts1/simhei.ttf","size":24,"style":"outline","outline_color":[0,0,0],"outline_size":2})",
          R"({"kind":"text","tag":2,"color":[0,255,0],"opacity":255,"text":"here","font":"UI/fonts1/simhei.ttf","size":24,"style":"link","url":"http://a"})",
          R"({"kind":"custom","tag":3,"color":[255,255,255],"opacity":255,"armature":"Face","animation":"face2"})",
          R"({"kind":"text","tag":1,"color":[0,255,0],"opacity":255,"text":"x","font":"UI/fonts1/simhei.ttf","size":20,"style":"outline","outline_color":[0,0,0],"outline_size":2})",
          R"({"kind":"image","tag":2,"color":[255,255,255],"opacity":255,"image":"UI/a.png","url":"","texture_type":0})",
          R"({"kind":"newline","tag":1,"color":[255,255,255],"opacity":255})"));

  CliRun coloured = run_cli({"richtext", "plain", "--color", "102030", "--font", "UI/fonts1/kai.ttf"});
  ASSERT_EQ(coloured.status, 0);
  EXPECT_THAT(coloured.lines, ElementsAre(HasSubstr(R"("color":[16,32,48],"opacity":255,"text":"plain","font":"UI/fonts1/kai.ttf","size":20,"style":"plain")")));

  EXPECT_NE(run_cli({"richtext", "x", "--color", "red"}).status, 0);
  EXPECT_NE(run_cli({"richtext", "x", "--outline", "000000"}).status, 0);
}

}  // namespace
